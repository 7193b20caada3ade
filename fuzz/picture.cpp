// A picture's bytes as a species file, a download and the checker decode
// them: refused with a reason, or a picture within the editor's limits that
// the species record writes as a PNG reading back with the same pixels.

#include "fuzzapplication.h"

#include "species/speciesmodel.h"
#include "species/structurepicture.h"

#include <QImage>
#include <QJsonObject>

using FuzzApplication::require;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString fault;
    const QImage image = StructurePicture::decode(FuzzApplication::bytes(data, size), &fault);
    if (image.isNull()) {
        require(!fault.isEmpty(), "a picture not read says why");
        return 0;
    }
    require(fault.isEmpty(), "a picture read has no fault");
    require(image.width() <= StructurePicture::maximumSide &&
                image.height() <= StructurePicture::maximumSide,
            "a picture read is no larger than the longest side");
    require(qint64(image.width()) * image.height() * 4 <=
                qint64(StructurePicture::maximumMegabytes) * 1024 * 1024,
            "a picture read fits in its memory");

    SpeciesModel species;
    species.setData(species.index(0, SpeciesModel::ImageColumn), QVariant::fromValue(image));
    const QByteArray png = QByteArray::fromBase64(
        species.toJson().value(QStringLiteral("StructuralFormula")).toString().toLatin1());
    require(png.startsWith("\x89PNG"), "a picture read is written as PNG");
    const QImage reread = StructurePicture::decode(png, &fault);
    require(!reread.isNull(), "the PNG written is read back");
    require(reread.convertToFormat(QImage::Format_ARGB32) ==
                image.convertToFormat(QImage::Format_ARGB32),
            "the PNG written holds the same pixels");
    return 0;
}
