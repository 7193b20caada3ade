#ifndef UNPRIVILEGEDCHILD_H
#define UNPRIVILEGEDCHILD_H

#include <QList>
#include <QString>

#include <sys/types.h>

#include <functional>

// A piece of a test run by a user who is not root, for what root's disregard
// of folder and file permissions would hide: a child process drops to nobody,
// runs it and hands back a small number through its exit code.
class UnprivilegedChild
{
public:
    // Empty when this process may start a child that becomes nobody,
    // otherwise why not: a test skips with it before it sets anything up.
    static QString problem();

    // Makes nobody the owner of the file or folder, so that the child may
    // write it.
    static bool give(const QString& path);

    // Runs body as nobody in a child process and waits for it; nobody is
    // also a member of the groups given, as a user of a folder shared by a
    // group. Returns what body returned (0 to 99), 128 plus the signal when
    // the child was killed, or -1 with *problem (when given) saying why no
    // child could run as nobody after all: a test skips with it.
    static int run(const std::function<int()>& body, QString* problem = nullptr,
                   const QList<gid_t>& groups = {});
};

#endif // UNPRIVILEGEDCHILD_H
