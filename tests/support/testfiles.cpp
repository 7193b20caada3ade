#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {
bool setModificationTime(const QString& path, const struct timespec& time)
{
    // The time of last access stays.
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool modificationTime(const QString& path, struct timespec* time)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    *time = status.st_mtim;
    return true;
}
} // namespace

QByteArray TestFiles::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool TestFiles::writeByName(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return false;
    const bool written =
        ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(descriptor) == 0 && written;
}

QStringList TestFiles::unreadKinds()
{
    return {QStringLiteral("link to /dev/zero"), QStringLiteral("FIFO"),
            QStringLiteral("link to a FIFO"), QStringLiteral("above 2 GB")};
}

bool TestFiles::makeUnread(const QString& path, const QString& kind)
{
    const auto fifo = [](const QString& name) {
        return ::mkfifo(QFile::encodeName(name).constData(), 0644) == 0;
    };
    if (kind == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("FIFO"))
        return fifo(path);
    if (kind == QLatin1String("link to a FIFO"))
        return fifo(path + QStringLiteral(".fifo")) && QFile::link(path + ".fifo", path);
    if (kind == QLatin1String("above 2 GB")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(2000) * 1000 * 1000 + 1);
    }
    return false;
}

QMap<QString, QByteArray> TestFiles::tree(const QString& path)
{
    QMap<QString, QByteArray> entries;
    const QDir root(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        entries.insert(root.relativeFilePath(entry),
                       it.fileInfo().isDir() ? QByteArray() : read(entry));
    }
    return entries;
}

QStringList TestFiles::entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool TestFiles::touch(const QString& path)
{
    struct timespec time;
    if (!modificationTime(path, &time))
        return false;
    time.tv_sec += 3600;
    return setModificationTime(path, time);
}

bool TestFiles::replace(const QString& path, const QByteArray& bytes)
{
    const QString written = path + QStringLiteral(".new");
    return write(written, bytes) && std::rename(QFile::encodeName(written).constData(),
                                                QFile::encodeName(path).constData()) == 0;
}

bool TestFiles::rewriteKeepingTime(const QString& path, const QByteArray& bytes)
{
    struct timespec time;
    if (!modificationTime(path, &time))
        return false;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size() ||
            !file.resize(bytes.size()))
            return false;
    }
    // Only once the file is closed: nothing written later moves the time again.
    return setModificationTime(path, time);
}
