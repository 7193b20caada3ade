#include "tests/support/unprivilegedchild.h"

#include <QFile>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
// The child's exit code when it cannot drop its privileges.
constexpr int cannotDrop = 100;

int refuse(const QString& why, QString* problem)
{
    if (problem)
        *problem = why;
    return -1;
}
} // namespace

QString UnprivilegedChild::problem()
{
    return geteuid() == 0 ? QString() : QStringLiteral("becoming nobody needs root");
}

bool UnprivilegedChild::give(const QString& path)
{
    return chown(QFile::encodeName(path).constData(), nobody, nogroup) == 0;
}

int UnprivilegedChild::run(const std::function<int()>& body, QString* problem,
                           const QList<gid_t>& groups)
{
    if (!UnprivilegedChild::problem().isEmpty())
        return refuse(UnprivilegedChild::problem(), problem);
    // What the test wrote so far must not be written again by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return refuse(QStringLiteral("no child process: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))),
                      problem);
    if (child == 0) {
        // Supplementary groups first, then the group, then the user: each
        // step needs the privileges the next one gives up.
        if (setgroups(size_t(groups.size()), groups.constData()) != 0 ||
            setresgid(nogroup, nogroup, nogroup) != 0 || setresuid(nobody, nobody, nobody) != 0)
            _exit(cannotDrop);
        // Without the parent's exit handlers, which belong to the test.
        _exit(body());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return refuse(QStringLiteral("the child got lost: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))),
                          problem);
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    if (WEXITSTATUS(status) == cannotDrop)
        return refuse(QStringLiteral("the child cannot drop to nobody"), problem);
    return WEXITSTATUS(status);
}
