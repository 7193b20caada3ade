#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class QFile;

// What a file held when this program last read or wrote it: its size, its
// times of modification and of status change, and a hash of its bytes. It
// tells whether the file still holds that, so that a save does not write over
// another program's change unasked. The hash holds within one run of the
// program only and is never stored.
class FileIdentity
{
public:
    enum Change
    {
        Unchanged,
        Changed,
        // No regular file is there any more: deleted, moved, or replaced by
        // something else.
        Missing
    };

    // The hash of bytes given in pieces cut anywhere: the same bytes give the
    // same hash, however they were cut. Cheap enough to go with every read
    // and write of a large file.
    class Hash
    {
    public:
        void add(QByteArrayView bytes);
        quint64 result() const;

        static quint64 of(QByteArrayView bytes);

    private:
        void addBlock(QByteArrayView block);

        quint64 chained = 0x9e3779b97f4a7c15;
        QByteArray pending;
    };

    // Nothing known of any file.
    FileIdentity() = default;
    // The open file as the system has it now, to be given the hash of its
    // bytes. Taken before they are read, so that a file written or replaced
    // while they are read counts as changed. Null for no regular file. path
    // is the name the file was opened by (a file opened from its descriptor
    // has none of its own).
    static FileIdentity ofOpenFile(const QFile& file, const QString& path);
    // The file at path, followed through links, as the system has it now;
    // null when no regular file is there.
    static FileIdentity ofPath(const QString& path);
    // The file at path as it is now, its bytes read for the hash: a file
    // this program takes over without having read or written it. Null when
    // no regular file is there or its bytes cannot all be read.
    static FileIdentity ofContent(const QString& path);

    void setHash(quint64 bytesHash) { hash = bytesHash; }

    bool isNull() const { return filePath.isEmpty(); }
    const QString& path() const { return filePath; }

    // Whether the file at path() still holds what it did. The same size and
    // times mean the same bytes. With the same size but other times only the
    // bytes tell a touch from a change, so the file is read; one that still
    // holds the same bytes is taken as it now is, to be read only once.
    Change recheck();

    // The same size and times: what the system tells without reading.
    bool hasSameStamp(const FileIdentity& other) const;

private:
    FileIdentity(const QString& path, qint64 bytes, qint64 modifiedAt, qint64 statusChangedAt);

    QString filePath;
    qint64 size = -1;
    // In nanoseconds: a change within the same second still shows.
    qint64 modified = 0;
    qint64 statusChanged = 0;
    quint64 hash = 0;
};

#endif // FILEIDENTITY_H
