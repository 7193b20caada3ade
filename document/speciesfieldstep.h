#ifndef SPECIESFIELDSTEP_H
#define SPECIESFIELDSTEP_H

#include "document/documentstep.h"

#include <QString>

// A text field of the species record set by the editor itself, as an energy
// picked from a chart sets the AIE or the VIE.
class SpeciesFieldStep : public DocumentStep
{
public:
    SpeciesFieldStep(int column, QString oldText, QString newText, QString text);

    void undo(SpeciesDocument* document) override;
    void redo(SpeciesDocument* document) override;
    qint64 size() const override;

private:
    void set(SpeciesDocument* document, const QString& value) const;

    int column;
    QString oldText;
    QString newText;
};

#endif // SPECIESFIELDSTEP_H
