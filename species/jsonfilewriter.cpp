#include "species/jsonfilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QSaveFile>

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

} // namespace

bool JsonFileWriter::write(const QString& path, const QJsonDocument& document,
                           QJsonDocument::JsonFormat format, QString* errorText, Failure* failure,
                           const Progress& progress)
{
    if (failure)
        *failure = NoFailure;
    QSaveFile file(path);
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
    bool cancelled = false;
    if (!writeText(document, format, writePiece, progress, &cancelled)) {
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
