#ifndef PICTURESTEP_H
#define PICTURESTEP_H

#include "document/documentstep.h"
#include "species/speciesmodel.h"

// The structure picture pasted, downloaded or cleared.
class PictureStep : public DocumentStep
{
public:
    PictureStep(SpeciesModel::Picture oldPicture, SpeciesModel::Picture newPicture, QString text);

    void undo(SpeciesDocument* document) override;
    void redo(SpeciesDocument* document) override;
    qint64 size() const override;

private:
    SpeciesModel::Picture oldPicture;
    SpeciesModel::Picture newPicture;
};

#endif // PICTURESTEP_H
