#include "tests/support/smalldisk.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SmallDisk::SmallDisk()
{
    if (!folder.isValid())
        why = QStringLiteral("no temporary folder");
    else if (geteuid() != 0)
        why = QStringLiteral("mounting a tmpfs needs root");
    else if (mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0, "size=64k") !=
             0)
        why = QStringLiteral("mounting a tmpfs is not allowed here: %1")
                  .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    if (why.isEmpty())
        umount(QFile::encodeName(folder.path()).constData());
}
