#include "species/fileidentity.h"

#include <QFile>
#include <QHashFunctions>

#include <sys/stat.h>

#include <optional>

namespace {
// The bytes are hashed a block at a time, each block's hash seeding the next,
// so that the pieces a writer or a reader happens to have do not count.
constexpr qsizetype blockSize = 1 << 20;

qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The hash of the file's bytes from where it stands; none when they cannot
// all be read.
std::optional<quint64> hashRest(QFile& file)
{
    FileIdentity::Hash hash;
    while (!file.atEnd()) {
        const QByteArray block = file.read(blockSize);
        if (block.isEmpty())
            return std::nullopt;
        hash.add(block);
    }
    return hash.result();
}
} // namespace

void FileIdentity::Hash::add(QByteArrayView bytes)
{
    if (!pending.isEmpty()) {
        const qsizetype taken = qMin(blockSize - pending.size(), bytes.size());
        pending.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (pending.size() < blockSize)
            return;
        addBlock(pending);
        pending.clear();
    }
    // Whole blocks straight from the bytes given, without a copy.
    while (bytes.size() >= blockSize) {
        addBlock(bytes.first(blockSize));
        bytes = bytes.sliced(blockSize);
    }
    pending.append(bytes);
}

quint64 FileIdentity::Hash::result() const
{
    return qHashBits(pending.constData(), size_t(pending.size()), size_t(chained));
}

quint64 FileIdentity::Hash::of(QByteArrayView bytes)
{
    Hash hash;
    hash.add(bytes);
    return hash.result();
}

void FileIdentity::Hash::addBlock(QByteArrayView block)
{
    chained = qHashBits(block.data(), size_t(block.size()), size_t(chained));
}

FileIdentity::FileIdentity(const QString& path, qint64 bytes, qint64 modifiedAt,
                           qint64 statusChangedAt)
    : filePath(path), size(bytes), modified(modifiedAt), statusChanged(statusChangedAt)
{
}

FileIdentity FileIdentity::ofOpenFile(const QFile& file, const QString& path)
{
    struct stat status;
    if (fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileIdentity();
    return FileIdentity(path, status.st_size, nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim));
}

FileIdentity FileIdentity::ofPath(const QString& path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileIdentity();
    return FileIdentity(path, status.st_size, nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim));
}

FileIdentity FileIdentity::ofContent(const QString& path)
{
    // Looked at first, as recheck() does: opening a FIFO would wait.
    if (ofPath(path).isNull())
        return FileIdentity();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileIdentity();
    FileIdentity identity = ofOpenFile(file, path);
    const std::optional<quint64> bytesHash = hashRest(file);
    if (identity.isNull() || !bytesHash)
        return FileIdentity();
    identity.hash = *bytesHash;
    return identity;
}

FileIdentity::Change FileIdentity::recheck()
{
    const FileIdentity now = ofPath(filePath);
    if (now.isNull())
        return Missing;
    if (now.size != size)
        return Changed;
    if (now.hasSameStamp(*this))
        return Unchanged;
    // Looked at again once open, as the bytes that are read are that file's.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Changed;
    FileIdentity opened = ofOpenFile(file, filePath);
    if (opened.isNull() || opened.size != size)
        return Changed;
    const std::optional<quint64> bytesHash = hashRest(file);
    if (!bytesHash || *bytesHash != hash)
        return Changed;
    opened.hash = hash;
    *this = opened;
    return Unchanged;
}

bool FileIdentity::hasSameStamp(const FileIdentity& other) const
{
    return size == other.size && modified == other.modified && statusChanged == other.statusChanged;
}
