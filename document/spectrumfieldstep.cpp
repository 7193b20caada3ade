#include "document/spectrumfieldstep.h"

#include "document/speciesdocument.h"
#include "spectrum/spectrumwindow.h"

SpectrumFieldStep::SpectrumFieldStep(quint64 spectrum, Field field, int oldValue, int newValue,
                                     QString text)
    : DocumentStep(std::move(text)), spectrum(spectrum), field(field), oldValue(oldValue),
      newValue(newValue)
{
}

void SpectrumFieldStep::undo(SpeciesDocument* document)
{
    set(document, oldValue);
}

void SpectrumFieldStep::redo(SpeciesDocument* document)
{
    set(document, newValue);
}

void SpectrumFieldStep::set(SpeciesDocument* document, int value) const
{
    SpectrumWindow* window = document->spectrumWithId(spectrum);
    if (!window)
        return;
    if (field == Type)
        window->setSpectrumType(value);
    else
        window->setLineSpectrum(value != 0);
}
