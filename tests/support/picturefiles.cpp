#include "tests/support/picturefiles.h"

#include "tests/support/testfiles.h"

QByteArray PictureFiles::read(const QString& name)
{
    return TestFiles::read(QStringLiteral(PICTURE_SEEDS "/") + name);
}

QString PictureFiles::base64(const QString& name)
{
    return QString::fromLatin1(read(name).toBase64());
}
