#include "tests/support/scannerdifferential.h"

#include "species/jsontypescanner.h"

#include <QBuffer>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {
// Bytes that come at most pieceSize at a time, as from a pipe.
class PieceDevice : public QIODevice
{
public:
    PieceDevice(const QByteArray& bytes, qsizetype pieceSize) : bytes(bytes), pieceSize(pieceSize)
    {
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min({maxSize, qint64(pieceSize), qint64(bytes.size() - at)});
        std::memcpy(data, bytes.constData() + at, size_t(count));
        at += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray bytes;
    const qsizetype pieceSize;
    qsizetype at = 0;
};

QString shown(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}
} // namespace

QString ScannerDifferential::difference(const QByteArray& bytes, qsizetype pieceSize)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);

    QBuffer buffer;
    buffer.setData(bytes);
    PieceDevice pieces(bytes, pieceSize);
    QIODevice* const device = pieceSize > 0 ? static_cast<QIODevice*>(&pieces) : &buffer;
    device->open(QIODevice::ReadOnly);
    const JsonTypeScanner::Result found = JsonTypeScanner::scan(device);

    QStringList differences;
    if (found.stopped)
        differences << QStringLiteral("stopped");
    if (found.error != error.error || found.offset != error.offset)
        differences << QStringLiteral("error %1 at %2, the reader's %3 at %4")
                           .arg(int(found.error))
                           .arg(found.offset)
                           .arg(int(error.error))
                           .arg(error.offset);
    if (found.isEmpty != bytes.isEmpty())
        differences << QStringLiteral("empty: %1").arg(found.isEmpty);
    if (error.error == QJsonParseError::NoError) {
        if (found.isObject != document.isObject())
            differences << QStringLiteral("object: %1").arg(found.isObject);
        // A text is kept only so far; of arrays and objects the kind only.
        QJsonValue type = document.object().value(QStringLiteral("Type"));
        if (type.isString())
            type = type.toString().left(JsonTypeScanner::longestText);
        else if (type.isArray())
            type = QJsonArray();
        else if (type.isObject())
            type = QJsonObject();
        if (found.type != type)
            differences
                << QStringLiteral("Type %1, the reader's %2").arg(shown(found.type), shown(type));
    }
    return differences.join(QStringLiteral("; "));
}
