#include "species/jsonfilewriter.h"

#include "species/fileidentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {
bool fail(const QString& path, const QString& reason, QString* errorText,
          JsonFileWriter::Failure step, JsonFileWriter::Failure* failure)
{
    if (failure)
        *failure = step;
    if (errorText)
        *errorText = QCoreApplication::translate("JsonFileWriter", "Cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(path), reason);
    return false;
}

// A full disk may take part of a write without an error; writing the rest
// then fails with the system's reason.
bool writeAll(QIODevice& device, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 chunk = device.write(bytes.constData() + written, bytes.size() - written);
        if (chunk <= 0)
            return false;
        written += chunk;
    }
    return true;
}

// Empty when the file's text is on the disk, otherwise the system's reason.
QString sync(QFile& file)
{
    if (!file.flush())
        return file.errorString();
    return fsync(file.handle()) == 0 ? QString() : qt_error_string(errno);
}

// Makes the file `to` hold exactly the first size bytes of `from`, on the
// disk. Empty when it does, otherwise the system's reason.
QString copy(QFile& from, QFile& to, qint64 size)
{
    constexpr qint64 chunkSize = 1 << 20;
    if (!from.seek(0))
        return from.errorString();
    if (!to.seek(0))
        return to.errorString();
    for (qint64 copied = 0; copied < size;) {
        const QByteArray chunk = from.read(qMin(chunkSize, size - copied));
        if (chunk.isEmpty())
            return from.errorString();
        if (!writeAll(to, chunk))
            return to.errorString();
        copied += chunk.size();
    }
    if (!to.resize(size))
        return to.errorString();
    return sync(to);
}

// A whole copy of the open file on the disk, or null with *reason saying why
// none could be made. Beside the file where its folder allows, where it is
// found after a crash halfway; else in the temporary folder.
std::unique_ptr<QTemporaryFile> backUp(QFile& file, QString* reason)
{
    const QFileInfo target(QFileInfo(file.fileName()).canonicalFilePath());
    const QString name = target.fileName() + QStringLiteral(".backup-XXXXXX");
    for (const QString& folder : {target.path(), QDir::tempPath()}) {
        auto backup = std::make_unique<QTemporaryFile>(QDir(folder).filePath(name));
        // Asking for the name gives the file one, where the system would
        // otherwise keep it nameless and lose it in a crash.
        if (!backup->open() || backup->fileName().isEmpty()) {
            *reason = backup->errorString();
            continue;
        }
        *reason = copy(file, *backup, file.size());
        if (reason->isEmpty())
            return backup;
    }
    return nullptr;
}

// Gives a whole text to the sink piece by piece. False at the first piece
// not written, and with *cancelled set when the writer was told to stop.
using Producer = std::function<bool(const JsonFileWriter::Sink& sink, bool* cancelled)>;

// The text of the document in pieces, each piece written as soon as it is
// made: a top-level object member by member, so that a large document is
// never held whole as text. Together the pieces are exactly
// document.toJson(format). Stops at the first piece not written and, with
// *cancelled set, when progress says so.
bool writeDocumentText(const QJsonDocument& document, QJsonDocument::JsonFormat format,
                       const JsonFileWriter::Sink& writePiece,
                       const JsonFileWriter::Progress& progress, bool* cancelled)
{
    const QJsonObject object = document.object();
    if (!document.isObject() || object.isEmpty())
        return writePiece(document.toJson(format));
    const bool compact = format == QJsonDocument::Compact;
    // A member's text in a document of its own, less that document's braces,
    // is its text in the whole.
    const qsizetype opening = compact ? 1 : 2;
    const qsizetype closing = compact ? 1 : 3;
    if (!writePiece(compact ? "{" : "{\n"))
        return false;
    qsizetype done = 0;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it, ++done) {
        if (progress && !progress(done, object.size())) {
            *cancelled = true;
            return false;
        }
        if (it != object.constBegin() && !writePiece(compact ? "," : ",\n"))
            return false;
        const QByteArray alone = QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson(format);
        if (!writePiece(QByteArray::fromRawData(alone.constData() + opening,
                                                alone.size() - opening - closing)))
            return false;
    }
    return writePiece(compact ? "}" : "\n}\n");
}

QString cancelledText()
{
    return QCoreApplication::translate("JsonFileWriter", "cancelled");
}

// What writes every piece to the device whole, and into *hash (when given).
JsonFileWriter::Sink deviceSink(QIODevice& device, FileIdentity::Hash* hash)
{
    return [&device, hash](const QByteArray& piece) {
        if (!writeAll(device, piece))
            return false;
        if (hash)
            hash->add(piece);
        return true;
    };
}

// Writes over the file itself, which so keeps its inode, its other names, its
// owner and its group. Nothing is written before a whole backup of the old
// text is on the disk; a failure or a cancel puts it back. The file is cut to
// the new length only at the end: its old blocks stay allocated, so putting
// the old text back needs no room on a full disk.
bool writeInPlace(const QString& path, const Producer& text, QString* errorText,
                  JsonFileWriter::Failure* failure, FileIdentity::Hash* hash)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return fail(path, file.errorString(), errorText, JsonFileWriter::OpenFailure, failure);
    const qint64 oldSize = file.size();
    QString reason;
    const std::unique_ptr<QTemporaryFile> backup = backUp(file, &reason);
    if (!backup)
        return fail(path,
                    QCoreApplication::translate("JsonFileWriter",
                                                "no copy of the old file could be kept: %1")
                        .arg(reason),
                    errorText, JsonFileWriter::WriteFailure, failure);

    bool cancelled = false;
    const bool written =
        file.seek(0) && text(deviceSink(file, hash), &cancelled) && file.resize(file.pos());
    reason = written ? sync(file) : cancelled ? cancelledText() : file.errorString();
    if (reason.isEmpty())
        return true;
    if (!copy(*backup, file, oldSize).isEmpty()) {
        backup->setAutoRemove(false);
        reason = QCoreApplication::translate("JsonFileWriter", "%1; the old text is in %2")
                     .arg(reason, QDir::toNativeSeparators(backup->fileName()));
    }
    return fail(path, reason, errorText,
                cancelled ? JsonFileWriter::Cancelled : JsonFileWriter::WriteFailure, failure);
}

// Writes the text to the temporary file and puts it in the target's place
// once every byte is on the disk.
bool commitText(QSaveFile& file, const QString& path, const Producer& text, QString* errorText,
                JsonFileWriter::Failure* failure, FileIdentity::Hash* hash)
{
    bool cancelled = false;
    if (!text(deviceSink(file, hash), &cancelled)) {
        const QString reason = cancelled ? cancelledText() : file.errorString();
        file.cancelWriting();
        return fail(path, reason, errorText,
                    cancelled ? JsonFileWriter::Cancelled : JsonFileWriter::WriteFailure, failure);
    }
    if (!file.commit())
        return fail(path, file.errorString(), errorText, JsonFileWriter::WriteFailure, failure);
    return true;
}

// A new file belongs to the user who writes it, in that user's group: the
// replacement gets the old file's owner, group and mode (changing the owner
// may clear the set-id bits). False where the system refuses, as it does a
// user giving a file to someone else or to a group the user is not in.
bool keepOwner(const QSaveFile& file, const struct stat& old)
{
    return fchown(file.handle(), old.st_uid, old.st_gid) == 0 &&
           fchmod(file.handle(), old.st_mode & 07777) == 0;
}

// The writer's way to the file, chosen by what the file is; the text
// written goes into *hash (when given).
bool writeFile(const QString& path, const Producer& text, QString* errorText,
               JsonFileWriter::Failure* failure, FileIdentity::Hash* hash)
{
    // Followed through links, as the file that is written.
    struct stat old;
    const bool replaces =
        stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A replacement would leave the old text under the file's other names.
    if (replaces && old.st_nlink > 1)
        return writeInPlace(path, text, errorText, failure, hash);
    {
        QSaveFile file(path);
        // Unbuffered, so that every write reports what reached the disk: a
        // buffered one reports all of it, and a tail lost when commit()
        // flushes still replaces the old file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            // A folder that refuses the temporary file, where the file itself
            // may be written.
            if (replaces)
                return writeInPlace(path, text, errorText, failure, hash);
            return fail(path, file.errorString(), errorText, JsonFileWriter::OpenFailure, failure);
        }
        if (!replaces || keepOwner(file, old))
            return commitText(file, path, text, errorText, failure, hash);
    }
    // The replacement would change hands: written in place, the file stays
    // whose it was.
    return writeInPlace(path, text, errorText, failure, hash);
}

} // namespace

bool JsonFileWriter::write(const QString& path, const QJsonDocument& document,
                           QJsonDocument::JsonFormat format, QString* errorText, Failure* failure,
                           const Progress& progress, FileIdentity* written)
{
    if (failure)
        *failure = NoFailure;
    FileIdentity::Hash hash;
    const Producer text = [&](const Sink& sink, bool* cancelled) {
        return writeDocumentText(document, format, sink, progress, cancelled);
    };
    if (!writeFile(path, text, errorText, failure, written ? &hash : nullptr))
        return false;
    // Known from the bytes written, so the file is not read back.
    if (written) {
        *written = FileIdentity::ofPath(path);
        written->setHash(hash.result());
    }
    return true;
}

bool JsonFileWriter::writeText(const QString& path, const Text& text, QString* errorText,
                               Failure* failure)
{
    if (failure)
        *failure = NoFailure;
    return writeFile(
        path, [&text](const Sink& sink, bool*) { return text(sink); }, errorText, failure, nullptr);
}
