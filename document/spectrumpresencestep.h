#ifndef SPECTRUMPRESENCESTEP_H
#define SPECTRUMPRESENCESTEP_H

#include "document/documentstep.h"

#include <QJsonObject>

// A spectrum added (new, from a file, pasted) or deleted. Deleted, it is
// kept as its record and comes back at its index, under the number the
// steps know it by.
class SpectrumPresenceStep : public DocumentStep
{
public:
    SpectrumPresenceStep(quint64 spectrum, int index, bool added, QJsonObject record, QString text);

    void undo(SpeciesDocument* document) override;
    void redo(SpeciesDocument* document) override;
    qint64 size() const override;

private:
    void take(SpeciesDocument* document);
    void put(SpeciesDocument* document);

    quint64 spectrum;
    int index;
    bool added;
    // Held only while the spectrum is out of the document.
    QJsonObject record;
    // What record holds, counted once when it is taken: the history asks
    // after every step, and a record may hold millions of points.
    qint64 recordBytes;
};

#endif // SPECTRUMPRESENCESTEP_H
