#ifndef STRUCTUREPICTURE_H
#define STRUCTUREPICTURE_H

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>

// The picture of a structural formula decoded from the bytes of an image
// file: a species file's picture, a download and the checker all decode it
// here. Only the formats such pictures come in are read, and only up to a
// size the editor can hold, because the decoders of other formats allocate
// from header fields before the toolkit's allocation limit can act.
class StructurePicture
{
    Q_DECLARE_TR_FUNCTIONS(StructurePicture)

public:
    // The longest side a picture may have, and the memory it may take
    // decoded (at four bytes per pixel).
    static constexpr int maximumSide = 8192;
    static constexpr int maximumMegabytes = 64;

    // The picture, or a null image with *fault (when given) saying why the
    // bytes were not read.
    static QImage decode(const QByteArray& bytes, QString* fault = nullptr);
};

#endif // STRUCTUREPICTURE_H
