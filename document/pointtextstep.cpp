#include "document/pointtextstep.h"

#include "document/speciesdocument.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"

PointTextStep::PointTextStep(quint64 spectrum, QString oldText, QString newText, QString text,
                             bool typed)
    : DocumentStep(std::move(text)), spectrum(spectrum), oldText(std::move(oldText)),
      newText(std::move(newText)), typed(typed)
{
}

void PointTextStep::undo(SpeciesDocument* document)
{
    if (SpectrumWindow* window = document->spectrumWithId(spectrum))
        window->spectrumModel()->restorePointText(oldText);
}

void PointTextStep::redo(SpeciesDocument* document)
{
    if (SpectrumWindow* window = document->spectrumWithId(spectrum))
        window->spectrumModel()->restorePointText(newText);
}

qint64 PointTextStep::size() const
{
    return qint64(oldText.size() + newText.size()) * qint64(sizeof(QChar));
}

bool PointTextStep::absorb(const DocumentStep& later)
{
    const auto* points = dynamic_cast<const PointTextStep*>(&later);
    if (!typed || !points || !points->typed || points->spectrum != spectrum)
        return false;
    newText = points->newText;
    return true;
}
