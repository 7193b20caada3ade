#ifndef POINTTEXTSTEP_H
#define POINTTEXTSTEP_H

#include "document/documentstep.h"

#include <QString>

// A spectrum's point text replaced: by Normalize, Sparse, ", → ." or the
// typing taken up. Typing taken up again in the same spectrum right after is
// the same step.
class PointTextStep : public DocumentStep
{
public:
    PointTextStep(quint64 spectrum, QString oldText, QString newText, QString text, bool typed);

    void undo(SpeciesDocument* document) override;
    void redo(SpeciesDocument* document) override;
    qint64 size() const override;
    bool absorb(const DocumentStep& later) override;

private:
    quint64 spectrum;
    QString oldText;
    QString newText;
    bool typed;
};

#endif // POINTTEXTSTEP_H
