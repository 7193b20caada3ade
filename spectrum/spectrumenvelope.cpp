/*
 * Adds a type tag to a JSON record, strips it and tests for it.
 */
#include "spectrum/spectrumenvelope.h"

#include "spectrum/spectrummodel.h"

namespace {
const QString typeKey = QStringLiteral("Type");
}

QJsonDocument SpectrumEnvelope::wrap(QJsonObject record)
{
    // insert overwrites any "Type" already in the record.
    record.insert(typeKey, SpectrumModel::envelopeType);
    return QJsonDocument(record);
}

QJsonObject SpectrumEnvelope::unwrap(QJsonObject object)
{
    object.remove(typeKey);
    return object;
}

bool SpectrumEnvelope::holdsSpectrum(const QJsonObject& object)
{
    // A missing key yields an undefined value, which compares unequal.
    return object.value(typeKey) == QJsonValue(SpectrumModel::envelopeType);
}
