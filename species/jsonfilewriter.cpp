#include "species/jsonfilewriter.h"

#include <QCoreApplication>
#include <QDir>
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
} // namespace

bool JsonFileWriter::write(const QString& path, const QJsonDocument& document,
                           QJsonDocument::JsonFormat format, QString* errorText, Failure* failure)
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
    const QByteArray bytes = document.toJson(format);
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 chunk = file.write(bytes.constData() + written, bytes.size() - written);
        if (chunk <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fail(path, reason, errorText, WriteFailure, failure);
        }
        written += chunk;
    }
    if (!file.commit())
        return fail(path, file.errorString(), errorText, WriteFailure, failure);
    return true;
}
