// The chart of a spectrum as a PNG picture, an SVG drawing and a PDF page.

#include "spectrum/chartexport.h"
#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/jcampfile.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {
// Whether any pixel of the columns is dark.
bool inkIn(const QImage& image, int fromColumn, int toColumn)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromColumn; x < toColumn; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

QStringList tickLabels(QChart* chart, Qt::Orientation orientation)
{
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(orientation).value(0));
    return axis ? axis->categoriesLabels() : QStringList();
}
} // namespace

class TestChartExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formatsByExtension();
    void pictureHasTheAskedSize_data();
    void pictureHasTheAskedSize();
    void svgDrawsPathsAndText();
    void pdfIsAPageOfTheChart();
    void unwritablePathKeepsNothing();

private:
    std::unique_ptr<QWidget> parent;
    SpectrumChartView* view = nullptr;
    QTemporaryDir folder;
};

void TestChartExport::init()
{
    QString problem;
    const JcampFile::Points read =
        JcampFile::readXyTable(QStringLiteral(FIXTURES "/xyinc1.jdx"), &problem);
    QVERIFY2(!read.x.isEmpty(), qPrintable(problem));
    QJsonArray energies;
    QJsonArray intensities;
    for (qsizetype i = 0; i < read.x.size(); ++i) {
        energies.append(read.x[i]);
        intensities.append(read.y[i]);
    }
    parent = std::make_unique<QWidget>();
    auto* window = new SpectrumWindow({{"E", energies}, {"I", intensities}}, parent.get());
    parent->resize(800, 600);
    window->resize(parent->size());
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    view = window->chartView();
    QVERIFY(view && view->width() > 100);
}

void TestChartExport::cleanup()
{
    parent.reset();
    view = nullptr;
}

void TestChartExport::formatsByExtension()
{
    QCOMPARE(ChartExport::formatOf("a/b.PNG"), ChartExport::Format::Png);
    QCOMPARE(ChartExport::formatOf("b.svg"), ChartExport::Format::Svg);
    QCOMPARE(ChartExport::formatOf("b.Pdf"), ChartExport::Format::Pdf);
    QCOMPARE(ChartExport::formatOf("b.jpg"), std::nullopt);
    QCOMPARE(ChartExport::formatOf("png"), std::nullopt);
}

void TestChartExport::pictureHasTheAskedSize_data()
{
    QTest::addColumn<QSize>("asked"); // empty: the default
    QTest::newRow("twice the view") << QSize();
    QTest::newRow("wide") << QSize(2400, 500);
    QTest::newRow("tall and small") << QSize(300, 900);
}

void TestChartExport::pictureHasTheAskedSize()
{
    QFETCH(QSize, asked);
    const QSize pixels = asked.isEmpty() ? ChartExport::defaultPixels(view) : asked;
    if (asked.isEmpty())
        QCOMPARE(pixels, view->chart()->size().toSize() * 2);
    const QRectF plotBefore = view->chart()->plotArea();
    const QStringList labelsBefore = tickLabels(view->chart(), Qt::Horizontal);

    const QString path = folder.filePath(QStringLiteral("chart.png"));
    QString errorText;
    QVERIFY2(ChartExport::write(view, path, ChartExport::Format::Png, pixels, &errorText),
             qPrintable(errorText));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), pixels);
    // The curve and the axes reach across the picture.
    QVERIFY(inkIn(image, 0, image.width() / 4));
    QVERIFY(inkIn(image, image.width() * 3 / 4, image.width()));
    // The view is left as it was.
    QCOMPARE(view->chart()->plotArea(), plotBefore);
    QCOMPARE(tickLabels(view->chart(), Qt::Horizontal), labelsBefore);
}

void TestChartExport::svgDrawsPathsAndText()
{
    const QString path = folder.filePath(QStringLiteral("chart.svg"));
    QString errorText;
    QVERIFY2(ChartExport::write(view, path, ChartExport::Format::Svg, {}, &errorText),
             qPrintable(errorText));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int paths = 0;
    qsizetype longestPath = 0;
    QStringList texts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("path")) {
            ++paths;
            longestPath = std::max(longestPath, xml.attributes().value("d").size());
        } else if (xml.name() == QLatin1String("text")) {
            texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(paths > 0);
    // The curve is one long path, not a picture.
    QVERIFY2(longestPath > 1000, qPrintable(QString::number(longestPath)));
    const QString allText = texts.join(QLatin1Char(' '));
    QVERIFY2(allText.contains(QStringLiteral("eV")), qPrintable(allText));
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const QStringList labels = tickLabels(view->chart(), orientation);
        QVERIFY(!labels.isEmpty());
        for (const QString& label : labels)
            QVERIFY2(texts.contains(label), qPrintable(label + " not in: " + allText));
    }
}

void TestChartExport::pdfIsAPageOfTheChart()
{
    const QString path = folder.filePath(QStringLiteral("chart.pdf"));
    QString errorText;
    QVERIFY2(ChartExport::write(view, path, ChartExport::Format::Pdf, {}, &errorText),
             qPrintable(errorText));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    file.close();

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QProcess process;
    process.start(pdfinfo, {path});
    QVERIFY(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QString::fromUtf8(process.readAllStandardError())));
    QVERIFY2(output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
             qPrintable(output));
    const QSize size = view->chart()->size().toSize();
    QVERIFY2(output.contains(QRegularExpression(
                 QStringLiteral("Page size:\\s+%1 x %2 pts").arg(size.width()).arg(size.height()))),
             qPrintable(output));
}

void TestChartExport::unwritablePathKeepsNothing()
{
    // A folder that is a file stops root too.
    const QString blocker = folder.filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    file.close();
    const QString path = blocker + QStringLiteral("/chart.svg");
    QString errorText;
    QVERIFY(!ChartExport::write(view, path, ChartExport::Format::Svg, {}, &errorText));
    QVERIFY2(errorText.contains(path), qPrintable(errorText));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
}

QTEST_MAIN(TestChartExport)
#include "tst_chartexport.moc"
