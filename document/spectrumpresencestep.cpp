#include "document/spectrumpresencestep.h"

#include "document/speciesdocument.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {
// A number or a flag in a JSON array or object costs about this.
constexpr qint64 valueBytes = 16;

qint64 sizeOf(const QJsonValue& value)
{
    if (value.isString())
        return qint64(value.toString().size()) * qint64(sizeof(QChar)) + valueBytes;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        qint64 bytes = valueBytes;
        for (const QJsonValue& element : array)
            bytes += element.isArray() || element.isObject() || element.isString() ? sizeOf(element)
                                                                                   : valueBytes;
        return bytes;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        qint64 bytes = valueBytes;
        for (auto it = object.begin(); it != object.end(); ++it)
            bytes += qint64(it.key().size()) * qint64(sizeof(QChar)) + sizeOf(it.value());
        return bytes;
    }
    return valueBytes;
}
} // namespace

SpectrumPresenceStep::SpectrumPresenceStep(quint64 spectrum, int index, bool added,
                                           QJsonObject record, QString text)
    : DocumentStep(std::move(text)), spectrum(spectrum), index(index), added(added),
      record(std::move(record)), recordBytes(sizeOf(this->record))
{
}

void SpectrumPresenceStep::undo(SpeciesDocument* document)
{
    if (added)
        take(document);
    else
        put(document);
}

void SpectrumPresenceStep::redo(SpeciesDocument* document)
{
    if (added)
        put(document);
    else
        take(document);
}

qint64 SpectrumPresenceStep::size() const
{
    return recordBytes;
}

void SpectrumPresenceStep::take(SpeciesDocument* document)
{
    // Its record as it is now: fields typed since it came also come back.
    const int at = document->indexOf(document->spectrumWithId(spectrum));
    if (at >= 0) {
        record = document->takeSpectrum(at);
        recordBytes = sizeOf(record);
    }
}

void SpectrumPresenceStep::put(SpeciesDocument* document)
{
    document->putSpectrum(index, record, spectrum);
    record = QJsonObject();
    recordBytes = sizeOf(record);
}
