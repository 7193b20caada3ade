// A picture's bytes as a species file, a download and the checker decode
// them: refused with a reason, or a picture within the editor's limits whose
// PNG, as a save writes it, reads back with the same pixels.

#include "fuzzapplication.h"

#include "species/structurepicture.h"

#include <QBuffer>
#include <QImage>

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

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    require(image.save(&buffer, "PNG"), "a picture read is written as PNG");
    const QImage reread = StructurePicture::decode(png, &fault);
    require(!reread.isNull(), "the PNG written is read back");
    require(reread.convertToFormat(QImage::Format_ARGB32) ==
                image.convertToFormat(QImage::Format_ARGB32),
            "the PNG written holds the same pixels");
    return 0;
}
