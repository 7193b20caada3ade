#ifndef SPECTRUMFIELDSTEP_H
#define SPECTRUMFIELDSTEP_H

#include "document/documentstep.h"

// A spectrum's type chosen, or its line-spectrum box ticked or cleared.
class SpectrumFieldStep : public DocumentStep
{
public:
    enum Field
    {
        Type,
        LineSpectrum
    };

    SpectrumFieldStep(quint64 spectrum, Field field, int oldValue, int newValue, QString text);

    void undo(SpeciesDocument* document) override;
    void redo(SpeciesDocument* document) override;
    qint64 size() const override { return sizeof(*this); }

private:
    void set(SpeciesDocument* document, int value) const;

    quint64 spectrum;
    Field field;
    int oldValue;
    int newValue;
};

#endif // SPECTRUMFIELDSTEP_H
