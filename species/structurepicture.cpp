#include "species/structurepicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>

namespace {
// The formats structure pictures come in, as the reader names them.
const QByteArray acceptedFormats[] = {"png", "jpeg", "gif", "bmp", "webp"};

bool isAccepted(const QByteArray& format)
{
    for (const QByteArray& accepted : acceptedFormats) {
        if (format == accepted)
            return true;
    }
    return false;
}

bool isTooLarge(const QSize& size)
{
    constexpr qint64 bytesPerPixel = 4;
    return size.width() > StructurePicture::maximumSide ||
           size.height() > StructurePicture::maximumSide ||
           qint64(size.width()) * size.height() * bytesPerPixel >
               qint64(StructurePicture::maximumMegabytes) * 1024 * 1024;
}

QString tooLarge(const QSize& size)
{
    return StructurePicture::tr("%1 × %2 pixels is more than a picture may have "
                                "(%3 × %3 and %4 MB decoded)")
        .arg(size.width())
        .arg(size.height())
        .arg(StructurePicture::maximumSide)
        .arg(StructurePicture::maximumMegabytes);
}

QImage refused(QString* fault, const QString& reason)
{
    if (fault)
        *fault = reason;
    return QImage();
}
} // namespace

QImage StructurePicture::decode(const QByteArray& bytes, QString* fault)
{
    // The limit holds for the whole process; every picture the program reads
    // from bytes comes through here, so it is set where they are read.
    QImageReader::setAllocationLimit(maximumMegabytes);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return refused(fault, tr("not a decodable image"));
    if (!isAccepted(format)) {
        return refused(fault, tr("%1 is not one of the picture formats read "
                                 "(PNG, JPEG, GIF, BMP, WebP)")
                                  .arg(QString::fromLatin1(format.toUpper())));
    }
    // Each of these formats tells its size before decoding, but not every
    // header is honest about it: a BMP's negative height, for one, means a
    // picture stored top down. What was decoded is checked again.
    const QSize declared = reader.size();
    if (isTooLarge(declared))
        return refused(fault, tooLarge(declared));
    const QImage image = reader.read();
    if (image.isNull())
        return refused(fault, tr("not a decodable image"));
    if (isTooLarge(image.size()))
        return refused(fault, tooLarge(image.size()));
    if (fault)
        fault->clear();
    return image;
}
