#ifndef SPECTRUMENVELOPE_H
#define SPECTRUMENVELOPE_H

#include <QJsonDocument>
#include <QJsonObject>

// A spectrum file and spectrum clipboard text are one spectrum record with
// "Type" beside the record's own keys, not nested.
namespace SpectrumEnvelope {

// The document of a file or of the clipboard for this record.
QJsonDocument wrap(QJsonObject record);

// The record such a document holds: all of it but "Type", which belongs to
// the envelope and is set anew by wrap.
QJsonObject unwrap(QJsonObject object);

// True when the object's "Type" is exactly the spectrum type; only then is
// the object read as a record.
bool holdsSpectrum(const QJsonObject& object);

} // namespace SpectrumEnvelope

#endif // SPECTRUMENVELOPE_H
