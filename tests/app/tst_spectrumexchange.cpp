// Spectra imported from other programs' files and exported to them through
// the window's actions and drops.

#include "app/mainwindow.h"
#include "exchange/jcampwriter.h"
#include "exchange/tablewriter.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <cstring>

namespace {
QList<quint64> bitsOf(const QList<QPointF>& points)
{
    QList<quint64> bits;
    for (const QPointF& point : points) {
        for (const double value : {point.x(), point.y()}) {
            quint64 word = 0;
            std::memcpy(&word, &value, sizeof word);
            bits.append(word);
        }
    }
    return bits;
}

// No negative zero: a record's numbers do not keep its sign.
const QList<QPointF> unevenPoints = {{9.25, -0.25}, {9.5, 1.5e-3}, {10.125, 6.5}, {13.7, 0.3}};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSpectrumExchange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importIsOneStep_data();
    void importIsOneStep();
    void realFileConvertsToElectronVolts();
    void droppedTableImports();
    void exportedPointsReadBack_data();
    void exportedPointsReadBack();
    void exportedPictureHasTheAskedSize();

private:
    // Imports the file through the menu, the summary box answered with
    // answer; the boxes seen.
    QList<MessageBoxCatcher::Box> import(const QString& path, const QString& answer);
    SpectrumWindow* onlySpectrum() const;

    MainWindowFixture fixture;
};

void TestSpectrumExchange::init()
{
    QVERIFY(fixture.start());
}

void TestSpectrumExchange::cleanup()
{
    fixture.stop();
}

QList<MessageBoxCatcher::Box> TestSpectrumExchange::import(const QString& path,
                                                           const QString& answer)
{
    const FileDialogAnswerer dialog(path);
    const MessageBoxCatcher boxes(QStringList{answer});
    fixture.trigger("actionImportSpectrum");
    return boxes.boxes();
}

SpectrumWindow* TestSpectrumExchange::onlySpectrum() const
{
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    return windows.size() == 1 ? windows.first() : nullptr;
}

void TestSpectrumExchange::importIsOneStep_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("uploader");
    QTest::addColumn<bool>("lineSpectrum");
    QTest::addColumn<QString>("summaryPart");

    JcampWriter::Header header;
    header.title = QStringLiteral("Ethene TPES");
    header.origin = QStringLiteral("A. Curator");
    QTest::newRow("table, summary kept") << "ethene.csv" << TableWriter::csv(unevenPoints) << true
                                         << "ethene" << QString() << false << "4 points";
    QTest::newRow("XYPOINTS, summary not kept")
        << "ethene.jdx" << JcampWriter::write(header, unevenPoints, false) << false << "Ethene TPES"
        << "A. Curator" << false << "4 points read from ethene.jdx (Ethene TPES)";
    header.origin.clear();
    header.owner = QStringLiteral("Owner Lab");
    QTest::newRow("peak table, owner for the uploader")
        << "lines.dx" << JcampWriter::write(header, unevenPoints, true) << true << "Ethene TPES"
        << "Owner Lab" << true << "line spectrum";
}

void TestSpectrumExchange::importIsOneStep()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, keep);
    QFETCH(QString, title);
    QFETCH(QString, uploader);
    QFETCH(bool, lineSpectrum);
    QFETCH(QString, summaryPart);

    const QString path = fixture.filePath(name);
    QVERIFY(TestFiles::write(path, content));
    const QList<MessageBoxCatcher::Box> boxes =
        import(path, keep ? QStringLiteral("Keep in Comments") : QStringLiteral("OK"));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().informativeText.contains(summaryPart),
             qPrintable(boxes.first().informativeText));

    SpectrumWindow* spectrum = onlySpectrum();
    QVERIFY(spectrum);
    QCOMPARE(bitsOf(spectrum->spectrumModel()->getXYVectors()), bitsOf(unevenPoints));
    QCOMPARE(spectrum->isLineSpectrum(), lineSpectrum);
    const QJsonObject record = spectrum->toJson();
    QCOMPARE(record.value("Title").toString(), title);
    QCOMPARE(record.value("Uploader").toString(), uploader);
    QCOMPARE(record.value("CreatedDate").toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(record.value("FurtherComments").toString(),
             keep ? boxes.first().informativeText : QString());

    auto* undo = fixture.window()->findChild<QAction*>("actionUndo");
    QVERIFY(undo);
    QCOMPARE(undo->text(), QStringLiteral("Undo Import Spectrum"));
    undo->trigger();
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QVERIFY(!fixture.window()->document()->undoStack()->canUndo());
}

void TestSpectrumExchange::realFileConvertsToElectronVolts()
{
    const QString path = fixture.filePath("xyinc1.jdx");
    QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/xyinc1.jdx"), path));
    const QList<MessageBoxCatcher::Box> boxes = import(path, QStringLiteral("OK"));
    QCOMPARE(boxes.size(), 1);
    const QString summary = boxes.first().informativeText;
    QVERIFY2(summary.contains("3,601 points") && summary.contains("converted to eV"),
             qPrintable(summary));
    SpectrumWindow* spectrum = onlySpectrum();
    QVERIFY(spectrum);
    const QList<QPointF> points = spectrum->spectrumModel()->getXYVectors();
    QCOMPARE(points.size(), 3601);
    // 400 to 4000 1/cm.
    QCOMPARE(points.first().x(), 400 * 1.239841984332002622e-4);
    QCOMPARE(points.last().x(), 4000 * 1.239841984332002622e-4);
    QCOMPARE(points.first().y(), 4480 * 0.0001);
    QCOMPARE(spectrum->toJson().value("Uploader").toString().left(24),
             QStringLiteral("JCAMP-DX Test Disk 1.04 "));
}

void TestSpectrumExchange::droppedTableImports()
{
    const QString path = fixture.filePath("dropped.csv");
    QVERIFY(TestFiles::write(path, TableWriter::csv(unevenPoints)));
    fixture.editName(QStringLiteral("Methane"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(fixture.window())->event(&enter);
    QVERIFY(enter.isAccepted());
    const MessageBoxCatcher boxes;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    static_cast<QObject*>(fixture.window())->event(&drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // The summary only: no save prompt, the species stays.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane"));
    SpectrumWindow* spectrum = onlySpectrum();
    QVERIFY(spectrum);
    QCOMPARE(bitsOf(spectrum->spectrumModel()->getXYVectors()), bitsOf(unevenPoints));
}

void TestSpectrumExchange::exportedPointsReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lineSpectrum");
    QTest::newRow("CSV") << "out.csv" << false;
    QTest::newRow("JCAMP-DX XYPOINTS") << "out.jdx" << false;
    QTest::newRow("JCAMP-DX PEAK TABLE") << "lines.jdx" << true;
    QTest::newRow("no extension typed: CSV, the first filter") << "plain" << false;
}

void TestSpectrumExchange::exportedPointsReadBack()
{
    QFETCH(QString, name);
    QFETCH(bool, lineSpectrum);
    JcampWriter::Header header;
    header.title = QStringLiteral("Round trip");
    header.origin = QStringLiteral("A. Curator");
    const QString source = fixture.filePath("source.jdx");
    QVERIFY(TestFiles::write(source, JcampWriter::write(header, unevenPoints, lineSpectrum)));
    import(source, QStringLiteral("OK"));
    QVERIFY(onlySpectrum());

    const QString path = fixture.filePath(name);
    {
        const FileDialogAnswerer dialog(path);
        const MessageBoxCatcher boxes;
        fixture.trigger("actionExportPoints");
        QCOMPARE(boxes.boxes().size(), 0);
    }
    const QString written = name.contains('.') ? path : path + QStringLiteral(".csv");
    const QByteArray bytes = readAll(written);
    QVERIFY(!bytes.isEmpty());
    if (written.endsWith(".csv"))
        QCOMPARE(bytes, TableWriter::csv(unevenPoints));
    else
        QVERIFY(bytes.contains(lineSpectrum ? "##PEAK TABLE=" : "##XYPOINTS="));

    // Imported again, the same points.
    fixture.window()->document()->deleteSpectrum(0);
    import(written, QStringLiteral("OK"));
    SpectrumWindow* again = onlySpectrum();
    QVERIFY(again);
    QCOMPARE(bitsOf(again->spectrumModel()->getXYVectors()), bitsOf(unevenPoints));
    QCOMPARE(again->isLineSpectrum(), lineSpectrum);
    if (!written.endsWith(".csv")) {
        QCOMPARE(again->toJson().value("Title").toString(), header.title);
        QCOMPARE(again->toJson().value("Uploader").toString(), header.origin);
    }
}

void TestSpectrumExchange::exportedPictureHasTheAskedSize()
{
    const QString source = fixture.filePath("source.csv");
    QVERIFY(TestFiles::write(source, TableWriter::csv(unevenPoints)));
    import(source, QStringLiteral("OK"));
    QVERIFY(onlySpectrum());

    const QString path = fixture.filePath("chart.png");
    QSize offered;
    // The size dialog answered as a user would, within a bound.
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* width = dialog ? dialog->findChild<QSpinBox*>("width") : nullptr;
        auto* height = dialog ? dialog->findChild<QSpinBox*>("height") : nullptr;
        if (width && height) {
            offered = QSize(width->value(), height->value());
            width->setValue(640);
            height->setValue(480);
            dialog->accept();
        } else if (dialog && !qobject_cast<QFileDialog*>(dialog)) {
            dialog->reject();
        }
        if (++polls > 500)
            poll.stop();
    });
    poll.start(10);
    {
        const FileDialogAnswerer dialog(path);
        fixture.trigger("actionExportChart");
    }
    poll.stop();
    QCOMPARE(offered, onlySpectrum()->findChild<QWidget*>("chartSpectrum")->size() * 2);
    QImageReader reader(path);
    QCOMPARE(reader.read().size(), QSize(640, 480));
}

QTEST_MAIN(TestSpectrumExchange)
#include "tst_spectrumexchange.moc"
