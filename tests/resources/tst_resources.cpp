#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTest>

namespace {

const QStringList actionIconNames = {
    "application-exit.svg", "document-new.svg",          "document-open.svg",
    "document-save-as.svg", "document-save.svg",         "edit-clear-history.svg",
    "edit-copy.svg",        "edit-delete.svg",           "edit-paste.svg",
    "folder-new.svg",       "format-text-subscript.svg", "format-text-superscript.svg",
    "go-next.svg",          "go-previous.svg",           "edit-undo.svg",
    "edit-redo.svg",
};

const QStringList appIconNames = {"quorvel.icns", "quorvel_entry.ico", "quorvel_entry_128.png"};

// Whether the image has both drawn and transparent pixels: an icon that drew nothing,
// or one drawn on an opaque background, fails.
bool hasDrawingOnTransparency(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    bool drawn = false;
    bool transparent = false;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(argb.pixel(x, y));
            drawn = drawn || alpha > 0;
            transparent = transparent || alpha == 0;
        }
    }
    return drawn && transparent;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void actionIcon_data();
    void actionIcon();
    void appIcon_data();
    void appIcon();
};

void TestResources::layout()
{
    QStringList expected = actionIconNames;
    expected << "icons";
    expected.sort();
    QCOMPARE(QDir(":/icons/resources").entryList(QDir::NoFilter, QDir::Name), expected);

    QStringList expectedApp = appIconNames;
    expectedApp.sort();
    QCOMPARE(QDir(":/icons/resources/icons").entryList(QDir::NoFilter, QDir::Name), expectedApp);
}

void TestResources::actionIcon_data()
{
    QTest::addColumn<QString>("path");
    for (const QString& name : actionIconNames)
        QTest::addRow("%s", qPrintable(name)) << ":/icons/resources/" + name;
}

// The SVG icon engine draws at any requested size; without it a 22 px request
// comes back at the drawing's own 16 px or not at all.
void TestResources::actionIcon()
{
    QFETCH(QString, path);
    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    for (const int side : {16, 22}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        QCOMPARE(pixmap.size(), QSize(side, side));
        QVERIFY2(hasDrawingOnTransparency(pixmap.toImage()), qPrintable(QString::number(side)));
    }
}

void TestResources::appIcon_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("largest");
    QTest::addRow("icns") << ":/icons/resources/icons/quorvel.icns" << 256;
    QTest::addRow("ico") << ":/icons/resources/icons/quorvel_entry.ico" << 256;
    QTest::addRow("png") << ":/icons/resources/icons/quorvel_entry_128.png" << 128;
}

// Every picture in the file must decode: a window icon is picked by size, so one
// unreadable entry (e.g. a compression the image plugin lacks) shows up on some screens only.
void TestResources::appIcon()
{
    QFETCH(QString, path);
    QFETCH(int, largest);

    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    int widest = 0;
    int index = 0;
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(),
                 qPrintable(QStringLiteral("picture %1: %2").arg(index).arg(reader.errorString())));
        QCOMPARE(image.width(), image.height());
        QVERIFY(hasDrawingOnTransparency(image));
        widest = qMax(widest, image.width());
        ++index;
    } while (reader.jumpToNextImage());
    QCOMPARE(widest, largest);

    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
