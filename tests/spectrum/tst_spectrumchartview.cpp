#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrumwindow.h"

#include <QChart>
#include <QJsonArray>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QRegularExpression>
#include <QTest>
#include <QValueAxis>

#include <memory>

namespace {
QPoint labelCorner(const QWidget* view, const QLabel* label)
{
    // 10 pixels in from the bottom-right corner, never beyond the top-left.
    return QPoint(std::max(view->width() - label->width() - 10, 0),
                  std::max(view->height() - label->height() - 10, 0));
}
} // namespace

// The chart of a spectrum window: set-up, read-out and zoom.
class TestSpectrumChartView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chartSetUp();
    void readOutText_data();
    void readOutText();
    void readOutFollowsThePointer_data();
    void readOutFollowsThePointer();
    void labelStaysInTheCorner_data();
    void labelStaysInTheCorner();
    void rightClickResetsTheZoom();

private:
    QLabel* readOut(const SpectrumChartView* chartView) const
    {
        return chartView->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QPoint plotPoint(double fractionX, double fractionY) const
    {
        const QRectF area = view->chart()->plotArea();
        return QPointF(area.left() + fractionX * area.width(),
                       area.top() + fractionY * area.height())
            .toPoint();
    }
    QPair<double, double> xRange() const { return {axisX->min(), axisX->max()}; }
    QPair<double, double> yRange() const { return {axisY->min(), axisY->max()}; }

    std::unique_ptr<QWidget> parent;
    SpectrumChartView* view = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
};

void TestSpectrumChartView::init()
{
    parent = std::make_unique<QWidget>();
    auto* window = new SpectrumWindow(
        {{"E", QJsonArray{10, 11, 12}}, {"I", QJsonArray{0, 1000, 500}}}, parent.get());
    parent->resize(window->size());
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    view = window->findChild<SpectrumChartView*>("chartSpectrum");
    QVERIFY(view);
    axisX = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    axisY = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axisX && axisY);
}

void TestSpectrumChartView::cleanup()
{
    parent.reset();
    view = nullptr;
}

void TestSpectrumChartView::chartSetUp()
{
    QVERIFY(view->renderHints().testFlag(QPainter::Antialiasing));
    QCOMPARE(view->rubberBand(), QChartView::RectangleRubberBand);
    QVERIFY(view->hasMouseTracking());

    QChart* chart = view->chart();
    QCOMPARE(chart->title(), QString());
    QVERIFY(!chart->legend()->isVisible());
    QCOMPARE(chart->axes().size(), 2);
    QCOMPARE(axisX->alignment(), Qt::AlignBottom);
    QCOMPARE(axisX->titleText(), "hν / eV");
    QCOMPARE(axisX->labelFormat(), "%.2f");
    QCOMPARE(axisY->alignment(), Qt::AlignLeft);
    QCOMPARE(axisY->titleText(), "Intensity / arb. unit");
    QCOMPARE(axisY->labelFormat(), "%.2f");
    QCOMPARE(chart->series().size(), 1);
    auto* series = qobject_cast<QLineSeries*>(chart->series().first());
    QVERIFY(series);
    QCOMPARE(series->attachedAxes(), (QList<QAbstractAxis*>{axisX, axisY}));

    const QLabel* label = readOut(view);
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QString());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->styleSheet(), "background-color: rgba(255, 255, 255, 150); padding: 2px;");
}

void TestSpectrumChartView::readOutText_data()
{
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<QString>("text");

    QTest::addRow("rounded") << QPointF(1.23456, 7.891) << "hν: 1.2346, I: 7.89";
    QTest::addRow("whole numbers") << QPointF(1000, 0) << "hν: 1000.0000, I: 0.00";
    QTest::addRow("negative") << QPointF(-2.5, -0.126) << "hν: -2.5000, I: -0.13";
}

void TestSpectrumChartView::readOutText()
{
    QFETCH(QPointF, value);
    QFETCH(QString, text);

    view->updateMousePositionLabel(value);
    const QLabel* label = readOut(view);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->pos(), labelCorner(view, label));
}

void TestSpectrumChartView::readOutFollowsThePointer_data()
{
    QTest::addColumn<double>("fractionX");
    QTest::addColumn<double>("fractionY");

    QTest::addRow("centre") << 0.5 << 0.5;
    QTest::addRow("low energy, low intensity") << 0.1 << 0.9;
    QTest::addRow("high energy, high intensity") << 0.9 << 0.1;
}

void TestSpectrumChartView::readOutFollowsThePointer()
{
    QFETCH(double, fractionX);
    QFETCH(double, fractionY);

    const QPoint pointer = plotPoint(fractionX, fractionY);
    QTest::mouseMove(view->viewport(), pointer);

    const QLabel* label = readOut(view);
    const QRegularExpression format(
        QStringLiteral("^hν: (-?\\d+\\.\\d{4}), I: (-?\\d+\\.\\d{2})$"));
    const QRegularExpressionMatch match = format.match(label->text());
    QVERIFY2(match.hasMatch(), qPrintable(label->text()));
    // The value shown lies under the pointer, to the decimals shown.
    const QPointF shown(match.captured(1).toDouble(), match.captured(2).toDouble());
    const QPointF position = view->chart()->mapToPosition(shown);
    QVERIFY2(std::abs(position.x() - pointer.x()) < 0.5, qPrintable(label->text()));
    QVERIFY2(std::abs(position.y() - pointer.y()) < 0.5, qPrintable(label->text()));
    QCOMPARE(label->pos(), labelCorner(view, label));
}

void TestSpectrumChartView::labelStaysInTheCorner_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wider");

    // A chart view keeps at least the chart's minimum size, with its axes
    // about 80 pixels, so only the label's width can exceed the view's.
    QTest::addRow("larger than the label") << QSize(600, 300) << false;
    QTest::addRow("narrower than the label") << QSize(100, 200) << true;
}

void TestSpectrumChartView::labelStaysInTheCorner()
{
    QFETCH(QSize, size);
    QFETCH(bool, wider);

    // A child, so that no window manager limits its size.
    QWidget frame;
    frame.resize(700, 400);
    auto* chartView = new SpectrumChartView(&frame);
    chartView->resize(400, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    chartView->updateMousePositionLabel(QPointF(12.3456, 789.01));
    chartView->resize(size);
    QCOMPARE(chartView->size(), size);

    const QLabel* label = readOut(chartView);
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->width() + 10 > size.width(), wider);
    QCOMPARE(label->pos(), labelCorner(chartView, label));
}

void TestSpectrumChartView::rightClickResetsTheZoom()
{
    const auto fullX = xRange();
    const auto fullY = yRange();
    QCOMPARE(fullX, qMakePair(10.0, 12.0));
    QCOMPARE(fullY, qMakePair(0.0, 1000.0));

    // Without a zoom a right click changes nothing (the base would zoom out).
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, plotPoint(0.5, 0.5));
    QCOMPARE(xRange(), fullX);
    QCOMPARE(yRange(), fullY);

    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, plotPoint(0.25, 0.25));
    QTest::mouseMove(viewport, plotPoint(0.5, 0.5));
    QTest::mouseMove(viewport, plotPoint(0.75, 0.75));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, plotPoint(0.75, 0.75));
    // The dragged rectangle is the middle half of the plot in both directions.
    QVERIFY2(std::abs(axisX->min() - 10.5) < 0.02 && std::abs(axisX->max() - 11.5) < 0.02,
             qPrintable(QStringLiteral("%1 to %2").arg(axisX->min()).arg(axisX->max())));
    QVERIFY2(std::abs(axisY->min() - 250) < 10 && std::abs(axisY->max() - 750) < 10,
             qPrintable(QStringLiteral("%1 to %2").arg(axisY->min()).arg(axisY->max())));

    QTest::mouseClick(viewport, Qt::RightButton, {}, plotPoint(0.5, 0.5));
    QCOMPARE(xRange(), fullX);
    QCOMPARE(yRange(), fullY);
}

QTEST_MAIN(TestSpectrumChartView)
#include "tst_spectrumchartview.moc"
