#include "document/picturestep.h"

#include "document/speciesdocument.h"

#include <QImage>

namespace {
qint64 sizeOf(const SpeciesModel::Picture& picture)
{
    const qint64 image =
        picture.column.canConvert<QImage>() ? picture.column.value<QImage>().sizeInBytes() : 0;
    return image +
           qint64(picture.unreadText.size() + picture.unreadReason.size()) * qint64(sizeof(QChar));
}
} // namespace

PictureStep::PictureStep(SpeciesModel::Picture oldPicture, SpeciesModel::Picture newPicture,
                         QString text)
    : DocumentStep(std::move(text)), oldPicture(std::move(oldPicture)),
      newPicture(std::move(newPicture))
{
}

void PictureStep::undo(SpeciesDocument* document)
{
    document->species()->restorePicture(oldPicture);
}

void PictureStep::redo(SpeciesDocument* document)
{
    document->species()->restorePicture(newPicture);
}

qint64 PictureStep::size() const
{
    return sizeOf(oldPicture) + sizeOf(newPicture);
}
