/*
 * Checks StructurePicture::decode, which turns bytes into a QImage or gives a null image and the
 * reason. One table lists pictures that must decode exactly as Qt decodes them, up to the largest
 * size accepted; the other pairs bytes with the exact text of the refusal. Inputs come from sample
 * files or are built here, and pngDeclaring forges a header so that huge sizes can be tested
 * without huge images.
 */
#include "species/structurepicture.h"

#include "tests/support/picturefiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

namespace {
QByteArray pngOf(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The checksum of a PNG chunk (CRC-32 of its type and data).
quint32 chunkChecksum(const QByteArray& typeAndData)
{
    // The register starts with all bits set and is inverted at the end, as PNG requires. In the
    // loop 0u - (crc & 1u) is a mask: all ones if the lowest bit is set, otherwise zero, so the
    // polynomial is applied without a branch.
    quint32 crc = 0xffffffffu;
    for (const char byte : typeAndData) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares the size but whose pixel data is that of one
// pixel: what a refusal looks at is the header alone.
QByteArray pngDeclaring(const QSize& size)
{
    QByteArray png = pngOf(QSize(1, 1));
    // The header chunk follows the 8-byte signature: length at 8, type at 12, width at 16, height
    // at 20, all numbers big-endian.
    qToBigEndian(quint32(size.width()), png.data() + 16);
    qToBigEndian(quint32(size.height()), png.data() + 20);
    // Must come after both sizes are written, as it covers them: 4 bytes of type and 13 of data
    // from offset 12, with the checksum itself at 29. A wrong checksum would make the header
    // invalid, and the size would not be what is refused.
    qToBigEndian(chunkChecksum(png.mid(12, 17)), png.data() + 29);
    return png;
}

QString formatRefusal(const char* format)
{
    return QStringLiteral("%1 is not one of the picture formats read (PNG, JPEG, GIF, BMP, WebP)")
        .arg(QLatin1String(format));
}

QString sizeRefusal(int width, int height)
{
    return QStringLiteral("%1 × %2 pixels is more than a picture may have "
                          "(8192 × 8192 and 64 MB decoded)")
        .arg(width)
        .arg(height);
}
} // namespace

// Structure pictures decoded from bytes: the formats they come in, and
// nothing else and nothing larger.
class TestStructurePicture : public QObject
{
    Q_OBJECT

private slots:
    void readFormats_data();
    void readFormats();
    void refused_data();
    void refused();
};

void TestStructurePicture::readFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    QTest::newRow("PNG") << PictureFiles::read("png") << QSize(24, 16);
    QTest::newRow("JPEG") << PictureFiles::read("jpeg") << QSize(24, 16);
    QTest::newRow("GIF") << PictureFiles::read("gif") << QSize(90, 60);
    QTest::newRow("BMP") << PictureFiles::read("bmp") << QSize(24, 16);
    QTest::newRow("WebP") << PictureFiles::read("webp") << QSize(24, 16);
    QTest::newRow("8192 wide") << pngOf(QSize(8192, 1)) << QSize(8192, 1);
    QTest::newRow("8192 high") << pngOf(QSize(1, 8192)) << QSize(1, 8192);
    // 4096 × 4096 pixels of 4 bytes are exactly 64 MB, so the limit itself is still accepted.
    QTest::newRow("64 MB decoded") << pngOf(QSize(4096, 4096)) << QSize(4096, 4096);
}

void TestStructurePicture::readFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // A text is put in beforehand to see that success clears it.
    QString fault = QStringLiteral("left from before");

    const QImage image = StructurePicture::decode(bytes, &fault);

    QCOMPARE(image.size(), size);
    QCOMPARE(image, QImage::fromData(bytes));
    QCOMPARE(fault, QString());
}

void TestStructurePicture::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");

    QTest::newRow("ICNS") << PictureFiles::read("icns-16-by-16") << formatRefusal("ICNS");
    QTest::newRow("ICNS declaring a 4 GB icon")
        << PictureFiles::read("icns-4-gb-icon") << formatRefusal("ICNS");
    QTest::newRow("TIFF") << PictureFiles::read("tiff") << formatRefusal("TIFF");
    QTest::newRow("SVG") << PictureFiles::read("svg-100000-by-100000") << formatRefusal("SVG");
    QTest::newRow("20000 wide") << PictureFiles::read("png-20000-by-1") << sizeRefusal(20000, 1);
    QTest::newRow("8193 wide") << pngOf(QSize(8193, 1)) << sizeRefusal(8193, 1);
    QTest::newRow("8193 high") << pngOf(QSize(1, 8193)) << sizeRefusal(1, 8193);
    // One line of pixels too many, 16384 bytes over 64 MB, with both sides well under 8192.
    QTest::newRow("more than 64 MB decoded")
        << pngDeclaring(QSize(4096, 4097)) << sizeRefusal(4096, 4097);
    // Its header gives a height of -196592, which means stored top down.
    QTest::newRow("BMP declaring a negative height")
        << PictureFiles::read("bmp-declaring-a-negative-height") << sizeRefusal(24, 196592);
    QTest::newRow("65535 square") << pngDeclaring(QSize(65535, 65535)) << sizeRefusal(65535, 65535);
    // The first 60 bytes still hold the signature and the whole header, which end at byte 33, so
    // the format is recognized and it is the pixel data that fails.
    QTest::newRow("PNG cut off") << PictureFiles::read("png").left(60) << "not a decodable image";
    QTest::newRow("text") << QByteArray("not a picture") << "not a decodable image";
    QTest::newRow("nothing") << QByteArray() << "not a decodable image";
}

void TestStructurePicture::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QString found;

    QVERIFY(StructurePicture::decode(bytes, &found).isNull());
    QCOMPARE(found, fault);
    // Qt's allocation limit is one setting for the whole process, and after a decode it has to be
    // the module's own maximum.
    QCOMPARE(QImageReader::allocationLimit(), StructurePicture::maximumMegabytes);
    // Without a place for the reason the result is the same.
    QVERIFY(StructurePicture::decode(bytes).isNull());
}

QTEST_MAIN(TestStructurePicture)
#include "tst_structurepicture.moc"
