#ifndef SMALLDISK_H
#define SMALLDISK_H

#include <QString>
#include <QTemporaryDir>

// A real disk of 64 KiB, the one way to make a write fail for root: a tmpfs
// mounted on a temporary folder while this lives, unmounted again before the
// folder goes.
class SmallDisk
{
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path() const { return folder.path(); }
    // Empty when the disk is mounted, otherwise why not: a test skips with it.
    QString problem() const { return why; }

private:
    QTemporaryDir folder;
    QString why;
};

#endif // SMALLDISK_H
