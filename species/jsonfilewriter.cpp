#include "species/jsonfilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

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

// The text of the document in pieces, each piece written as soon as it is
// made: a top-level object member by member, so that a large document is
// never held whole as text. Together the pieces are exactly
// document.toJson(format). Stops at the first piece not written and, with
// *cancelled set, when progress says so.
bool writeText(const QJsonDocument& document, QJsonDocument::JsonFormat format,
               const std::function<bool(const QByteArray&)>& writePiece,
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

// True when the open file is the target itself, not a temporary file beside
// it: the two are then one file on the disk.
bool writesInPlace(const QSaveFile& file)
{
    struct stat opened;
    struct stat target;
    return fstat(file.handle(), &opened) == 0 &&
           stat(QFile::encodeName(file.fileName()).constData(), &target) == 0 &&
           opened.st_dev == target.st_dev && opened.st_ino == target.st_ino;
}

} // namespace

bool JsonFileWriter::write(const QString& path, const QJsonDocument& document,
                           QJsonDocument::JsonFormat format, QString* errorText, Failure* failure,
                           const Progress& progress)
{
    if (failure)
        *failure = NoFailure;
    QSaveFile file(path);
    // A folder that refuses the temporary file, where the file itself may be
    // written, gets the file written in place.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that every write reports what reached the disk: a
    // buffered one reports all of it, and a tail lost when commit() flushes
    // still replaces the old file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(path, file.errorString(), errorText, OpenFailure, failure);

    // A full disk may take part of a write without an error; writing the rest
    // then fails with the system's reason.
    const auto writePiece = [&file](const QByteArray& bytes) {
        qint64 written = 0;
        while (written < bytes.size()) {
            const qint64 chunk = file.write(bytes.constData() + written, bytes.size() - written);
            if (chunk <= 0)
                return false;
            written += chunk;
        }
        return true;
    };
    // In place, the old text is gone once the file is open: a cancel could only
    // leave part of the new one, so the write goes on to the end.
    const Progress asked = progress && writesInPlace(file)
                               ? Progress([&progress](qsizetype done, qsizetype total) {
                                     progress(done, total);
                                     return true;
                                 })
                               : progress;
    bool cancelled = false;
    if (!writeText(document, format, writePiece, asked, &cancelled)) {
        const QString reason = cancelled
                                   ? QCoreApplication::translate("JsonFileWriter", "cancelled")
                                   : file.errorString();
        file.cancelWriting();
        return fail(path, reason, errorText, cancelled ? Cancelled : WriteFailure, failure);
    }
    if (!file.commit())
        return fail(path, file.errorString(), errorText, WriteFailure, failure);
    return true;
}
