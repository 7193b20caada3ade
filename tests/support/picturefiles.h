#ifndef PICTUREFILES_H
#define PICTUREFILES_H

#include <QByteArray>
#include <QString>

// Picture files of the kinds a species file, a download or a paste can bring:
// the seeds of the picture fuzz target (fuzz/corpus/picture), so that the
// tests and the fuzz target start from the same files. Among them a small
// picture in each format the editor reads ("png", "jpeg", "gif", "bmp",
// "webp"), pictures in formats it does not read ("tiff", "icns-16-by-16",
// "svg-100000-by-100000", and "icns-4-gb-icon", 482 bytes whose header
// declares an icon of 65520 × 65520 pixels), a valid PNG of 20000 × 1
// pixels ("png-20000-by-1") and a BMP that declares 24 × -196592 pixels and
// decodes as 24 × 196592 ("bmp-declaring-a-negative-height").
namespace PictureFiles {

// The file's bytes; empty when there is no such seed.
QByteArray read(const QString& name);
// The same in Base64, as a species file holds a picture.
QString base64(const QString& name);

} // namespace PictureFiles

#endif // PICTUREFILES_H
