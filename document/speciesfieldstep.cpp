#include "document/speciesfieldstep.h"

#include "document/speciesdocument.h"
#include "species/speciesmodel.h"

SpeciesFieldStep::SpeciesFieldStep(int column, QString oldText, QString newText, QString text)
    : DocumentStep(std::move(text)), column(column), oldText(std::move(oldText)),
      newText(std::move(newText))
{
}

void SpeciesFieldStep::undo(SpeciesDocument* document)
{
    set(document, oldText);
}

void SpeciesFieldStep::redo(SpeciesDocument* document)
{
    set(document, newText);
}

void SpeciesFieldStep::set(SpeciesDocument* document, const QString& value) const
{
    SpeciesModel* species = document->species();
    species->setData(species->index(0, column), value, Qt::EditRole);
}

qint64 SpeciesFieldStep::size() const
{
    return qint64(oldText.size() + newText.size()) * qint64(sizeof(QChar));
}
