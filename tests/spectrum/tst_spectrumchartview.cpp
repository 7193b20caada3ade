#include "spectrum/axisticks.h"
#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrumplot.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/menuanswerer.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QJsonArray>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QValueAxis>
#include <QWheelEvent>

#include <memory>

namespace {
// With a view of 600 x 300 and a label of 150 x 20 this gives (440, 270). With a view 80 wide and
// a label 120 wide, 80 - 120 - 10 is -50, so x becomes 0 and the start of the text stays visible.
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
    // Qt Test runs init and cleanup around every test function and every data row, so no zoom or
    // label text carries over.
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
    void wheelZoomsAboutThePointer_data();
    void wheelZoomsAboutThePointer();
    void dragPans_data();
    void dragPans();
    void keysZoomAndPan_data();
    void keysZoomAndPan();
    void keysTypedElsewhereStayThere();
    void axisLabelsAreRoundAndDistinct_data();
    void axisLabelsAreRoundAndDistinct();
    void rightClickOnTheCurvePicksAnEnergy_data();
    void rightClickOnTheCurvePicksAnEnergy();
    void rightClickAwayFromTheCurveResetsTheZoom_data();
    void rightClickAwayFromTheCurveResetsTheZoom();

private:
    void showWindow(const QJsonObject& record);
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
    // The value at a pixel of the plot, from the ranges in view.
    QPointF valueAt(const QPointF& position) const
    {
        const QRectF area = view->chart()->plotArea();
        const SpectrumPlot::Span energy = view->plot()->energyView();
        const SpectrumPlot::Span intensity = view->plot()->intensityView();
        return {energy.low + (position.x() - area.left()) / area.width() * energy.width(),
                intensity.low + (area.bottom() - position.y()) / area.height() * intensity.width()};
    }
    QPointF exactPositionOf(const QPointF& value) const
    {
        const QRectF area = view->chart()->plotArea();
        const SpectrumPlot::Span energy = view->plot()->energyView();
        const SpectrumPlot::Span intensity = view->plot()->intensityView();
        return {area.left() + (value.x() - energy.low) / energy.width() * area.width(),
                area.bottom() - (value.y() - intensity.low) / intensity.width() * area.height()};
    }
    QPoint positionOf(const QPointF& value) const { return exactPositionOf(value).toPoint(); }
    QPointF energyView() const
    {
        return {view->plot()->energyView().low, view->plot()->energyView().high};
    }
    QPointF intensityView() const
    {
        return {view->plot()->intensityView().low, view->plot()->intensityView().high};
    }
    void wheel(const QPoint& position, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(position, view->viewport()->mapToGlobal(position), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    QPair<double, double> xRange() const { return {axisX->min(), axisX->max()}; }
    QPair<double, double> yRange() const { return {axisY->min(), axisY->max()}; }

    std::unique_ptr<QWidget> parent;
    SpectrumWindow* window = nullptr;
    SpectrumChartView* view = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
};

void TestSpectrumChartView::init()
{
    showWindow({{"E", QJsonArray{10, 11, 12}}, {"I", QJsonArray{0, 1000, 500}}});
}

void TestSpectrumChartView::showWindow(const QJsonObject& record)
{
    parent = std::make_unique<QWidget>();
    window = new SpectrumWindow(record, parent.get());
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
    window = nullptr;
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
    // Each tick a category ending at its value, labelled there.
    for (QValueAxis* axis : {axisX, axisY}) {
        auto* categories = qobject_cast<QCategoryAxis*>(axis);
        QVERIFY(categories);
        QCOMPARE(categories->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
    }
    QCOMPARE(axisY->alignment(), Qt::AlignLeft);
    QCOMPARE(axisY->titleText(), "Intensity / arb. unit");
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

    // Energies show four decimals and intensities two, both rounded: 1.23456 becomes 1.2346 and
    // 7.891 becomes 7.89.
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
    // The label must be refitted to each new text before it is placed, since its corner position
    // depends on its width.
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->pos(), labelCorner(view, label));
}

void TestSpectrumChartView::readOutFollowsThePointer_data()
{
    QTest::addColumn<double>("fractionX");
    QTest::addColumn<double>("fractionY");
    // Wheel notches into both ranges first.
    QTest::addColumn<int>("notches");

    QTest::addRow("centre") << 0.5 << 0.5 << 0;
    QTest::addRow("low energy, low intensity") << 0.1 << 0.9 << 0;
    QTest::addRow("high energy, high intensity") << 0.9 << 0.1 << 0;
    QTest::addRow("zoomed far in") << 0.3 << 0.6 << 40;
}

void TestSpectrumChartView::readOutFollowsThePointer()
{
    QFETCH(double, fractionX);
    QFETCH(double, fractionY);
    QFETCH(int, notches);

    const QPoint pointer = plotPoint(fractionX, fractionY);
    if (notches > 0) {
        wheel(pointer, notches * 120, {});
        wheel(pointer, notches * 120, Qt::ControlModifier);
    }
    QTest::mouseMove(view->viewport(), pointer);

    // At least four decimals of the energy and two of the intensity, more
    // where a pixel spans less.
    const QLabel* label = readOut(view);
    const QRegularExpression format(
        QStringLiteral("^hν: (-?\\d+\\.(\\d{4,})), I: (-?\\d+\\.(\\d{2,}))$"));
    const QRegularExpressionMatch match = format.match(label->text());
    QVERIFY2(match.hasMatch(), qPrintable(label->text()));
    QCOMPARE(match.captured(2).size() > 4, notches > 0);
    QCOMPARE(match.captured(4).size() > 2, notches > 0);
    // The value shown lies under the pointer, to the decimals shown.
    const QPointF shown(match.captured(1).toDouble(), match.captured(3).toDouble());
    const QPointF position = exactPositionOf(shown);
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
    // The text is set before the resize, so the resize alone has to move the label.
    chartView->updateMousePositionLabel(QPointF(12.3456, 789.01));
    chartView->resize(size);
    QCOMPARE(chartView->size(), size);

    const QLabel* label = readOut(chartView);
    QCOMPARE(label->size(), label->sizeHint());
    // Confirms that the row really tests its case, as the label's width depends on the font.
    QCOMPARE(label->width() + 10 > size.width(), wider);
    QCOMPARE(label->pos(), labelCorner(chartView, label));
}

void TestSpectrumChartView::rightClickResetsTheZoom()
{
    const auto fullX = xRange();
    const auto fullY = yRange();
    // The axes span exactly the data, without a margin.
    QCOMPARE(fullX, qMakePair(10.0, 12.0));
    QCOMPARE(fullY, qMakePair(0.0, 1000.0));

    // Without a zoom a right click changes nothing (the base would zoom out).
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, plotPoint(0.5, 0.5));
    QCOMPARE(xRange(), fullX);
    QCOMPARE(yRange(), fullY);

    QWidget* viewport = view->viewport();
    // The rubber band starts at the press, grows with the moves and zooms at the release, so this
    // order matters.
    QTest::mousePress(viewport, Qt::LeftButton, {}, plotPoint(0.25, 0.25));
    QTest::mouseMove(viewport, plotPoint(0.5, 0.5));
    QTest::mouseMove(viewport, plotPoint(0.75, 0.75));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, plotPoint(0.75, 0.75));
    // The dragged rectangle is the middle half of the plot in both directions.
    QVERIFY2(std::abs(axisX->min() - 10.5) < 0.02 && std::abs(axisX->max() - 11.5) < 0.02,
             qPrintable(QStringLiteral("%1 to %2").arg(axisX->min()).arg(axisX->max())));
    // Pixels run downwards, so the top edge at fraction 0.25 is intensity 750 and the bottom edge
    // at 0.75 is 250. The tolerances absorb the rounding to whole pixels.
    QVERIFY2(std::abs(axisY->min() - 250) < 10 && std::abs(axisY->max() - 750) < 10,
             qPrintable(QStringLiteral("%1 to %2").arg(axisY->min()).arg(axisY->max())));

    QTest::mouseClick(viewport, Qt::RightButton, {}, plotPoint(0.5, 0.5));
    // Compared exactly: the reset must restore the original ranges, not just zoom out by about the
    // same factor.
    QCOMPARE(xRange(), fullX);
    QCOMPARE(yRange(), fullY);
}

void TestSpectrumChartView::wheelZoomsAboutThePointer_data()
{
    QTest::addColumn<QPointF>("fraction");
    QTest::addColumn<int>("delta");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<double>("factor");

    // One notch shows a range 1.25 times smaller or larger.
    QTest::addRow("in, left of the centre")
        << QPointF(0.2, 0.3) << 120 << Qt::KeyboardModifiers() << 0.8;
    QTest::addRow("out, right of the centre")
        << QPointF(0.9, 0.6) << -120 << Qt::KeyboardModifiers() << 1.25;
    QTest::addRow("two notches in") << QPointF(0.5, 0.5) << 240 << Qt::KeyboardModifiers() << 0.64;
    QTest::addRow("half a notch of a fine wheel")
        << QPointF(0.7, 0.5) << 60 << Qt::KeyboardModifiers() << 1 / std::sqrt(1.25);
    QTest::addRow("intensity with Ctrl")
        << QPointF(0.3, 0.25) << 120 << Qt::KeyboardModifiers(Qt::ControlModifier) << 0.8;
    QTest::addRow("intensity out with Ctrl")
        << QPointF(0.6, 0.8) << -120 << Qt::KeyboardModifiers(Qt::ControlModifier) << 1.25;
}

// The value under the pointer stays there; the other axis keeps its range.
void TestSpectrumChartView::wheelZoomsAboutThePointer()
{
    QFETCH(QPointF, fraction);
    QFETCH(int, delta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(double, factor);

    const QPoint pointer = plotPoint(fraction.x(), fraction.y());
    const QPointF before = valueAt(pointer);
    const QPointF energy = energyView();
    const QPointF intensity = intensityView();
    wheel(pointer, delta, modifiers);

    const QPointF after = valueAt(pointer);
    const bool onIntensity = modifiers.testFlag(Qt::ControlModifier);
    const QPointF zoomed = onIntensity ? intensityView() : energyView();
    const QPointF unzoomed = onIntensity ? energyView() : intensityView();
    const QPointF original = onIntensity ? intensity : energy;
    QCOMPARE(unzoomed, onIntensity ? energy : intensity);
    QCOMPARE(zoomed.y() - zoomed.x(), (original.y() - original.x()) * factor);
    QCOMPARE(onIntensity ? after.y() : after.x(), onIntensity ? before.y() : before.x());
    // The axes show the ranges in view.
    QCOMPARE(QPointF(axisX->min(), axisX->max()), energyView());
    QCOMPARE(QPointF(axisY->min(), axisY->max()), intensityView());
}

void TestSpectrumChartView::dragPans_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("distance");

    QTest::addRow("middle button, right and up")
        << Qt::MiddleButton << Qt::KeyboardModifiers() << QPoint(60, -30);
    QTest::addRow("middle button, left and down")
        << Qt::MiddleButton << Qt::KeyboardModifiers() << QPoint(-45, 20);
    QTest::addRow("Shift and left button")
        << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(80, 25);
}

// The curve follows the pointer by the distance dragged, and no rubber band
// zooms. The axis labels may change their width on the way and move the
// plot's edge, and with it the curve, by a pixel.
void TestSpectrumChartView::dragPans()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, distance);

    QWidget* viewport = view->viewport();
    const QPoint start = plotPoint(0.5, 0.5);
    const QRectF area = view->chart()->plotArea();
    const QPointF energy = energyView();
    const QPointF intensity = intensityView();
    const QPointF perPixel((energy.y() - energy.x()) / area.width(),
                           (intensity.y() - intensity.x()) / area.height());
    QTest::mousePress(viewport, button, modifiers, start);
    QTest::mouseMove(viewport, start + distance / 2);
    QTest::mouseMove(viewport, start + distance);
    QTest::mouseRelease(viewport, button, modifiers, start + distance);

    const QPointF expected = QPointF(-distance.x() * perPixel.x(), distance.y() * perPixel.y());
    const QPointF shift(energyView().x() - energy.x(), intensityView().x() - intensity.x());
    const QString shown = QStringLiteral("%1, %2 for %3, %4")
                              .arg(shift.x())
                              .arg(shift.y())
                              .arg(expected.x())
                              .arg(expected.y());
    QVERIFY2(std::abs(shift.x() - expected.x()) <= 1.5 * perPixel.x(), qPrintable(shown));
    QVERIFY2(std::abs(shift.y() - expected.y()) <= 1.5 * perPixel.y(), qPrintable(shown));
    QCOMPARE(energyView().y() - energyView().x(), energy.y() - energy.x());
    QCOMPARE(intensityView().y() - intensityView().x(), intensity.y() - intensity.x());

    // The pan is over: moving on moves nothing.
    const QPointF panned = energyView();
    QTest::mouseMove(viewport, start);
    QCOMPARE(energyView(), panned);
}

void TestSpectrumChartView::keysZoomAndPan_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPointF>("energy");
    QTest::addColumn<QPointF>("intensity");

    // From the full view, 10 to 12 eV and 0 to 1000: a zoom by 1.25 about
    // the middle, a pan by a tenth of the range.
    const auto none = Qt::KeyboardModifiers();
    const QPointF energy(10, 12);
    const QPointF intensity(0, 1000);
    QTest::addRow("+") << QList<int>{Qt::Key_Plus} << none << QPointF(10.2, 11.8) << intensity;
    QTest::addRow("= beside it") << QList<int>{Qt::Key_Equal} << none << QPointF(10.2, 11.8)
                                 << intensity;
    QTest::addRow("-") << QList<int>{Qt::Key_Minus} << none << QPointF(9.75, 12.25) << intensity;
    QTest::addRow("Ctrl and +") << QList<int>{Qt::Key_Plus}
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << energy
                                << QPointF(100, 900);
    QTest::addRow("Ctrl and -") << QList<int>{Qt::Key_Minus}
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << energy
                                << QPointF(-125, 1125);
    QTest::addRow("left") << QList<int>{Qt::Key_Left} << none << QPointF(9.8, 11.8) << intensity;
    QTest::addRow("right") << QList<int>{Qt::Key_Right} << none << QPointF(10.2, 12.2) << intensity;
    QTest::addRow("up") << QList<int>{Qt::Key_Up} << none << energy << QPointF(100, 1100);
    QTest::addRow("down") << QList<int>{Qt::Key_Down} << none << energy << QPointF(-100, 900);
    QTest::addRow("0 after zooms and pans")
        << QList<int>{Qt::Key_Plus, Qt::Key_Left, Qt::Key_Up, Qt::Key_0} << none << energy
        << intensity;
}

// The chart takes the focus from a click, and then its keys.
void TestSpectrumChartView::keysZoomAndPan()
{
    QFETCH(QList<int>, keys);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPointF, energy);
    QFETCH(QPointF, intensity);

    QCOMPARE(energyView(), QPointF(10, 12));
    QCOMPARE(intensityView(), QPointF(0, 1000));
    QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, plotPoint(0.5, 0.5));
    QTRY_VERIFY(view->hasFocus());
    for (int key : keys)
        QTest::keyClick(view, Qt::Key(key), modifiers);
    QCOMPARE(energyView(), energy);
    QCOMPARE(intensityView(), intensity);
}

// The chart's keys typed into a field of the window go into the field.
void TestSpectrumChartView::keysTypedElsewhereStayThere()
{
    wheel(plotPoint(0.3, 0.5), 120, {});
    const QPointF energy = energyView();
    const QPointF intensity = intensityView();
    auto* title = parent->findChild<QTextEdit*>("lineEditTitle");
    title->setFocus();
    QTRY_VERIFY(title->hasFocus());
    QTest::keyClicks(title, "0+-=");
    QTest::keyClick(title, Qt::Key_Left);
    QCOMPARE(title->toPlainText(), "0+-=");
    QCOMPARE(energyView(), energy);
    QCOMPARE(intensityView(), intensity);
}

namespace {
QJsonObject spectrumRecord(const QJsonArray& energies, const QJsonArray& intensities,
                           bool lineSpectrum = false)
{
    return {{"E", energies}, {"I", intensities}, {"LineSpectrum", lineSpectrum}};
}

// 200 ascending points, some pixels apart, on a slow wave.
QJsonObject wavePoints()
{
    QJsonArray energies;
    QJsonArray intensities;
    for (int i = 0; i < 200; ++i) {
        energies.append(9 + i * 0.005);
        intensities.append(500 + 400 * std::sin(i / 15.0));
    }
    return spectrumRecord(energies, intensities);
}
} // namespace

namespace {
// What is wrong with the labels of an axis, empty when nothing is: 4 to 8
// distinct labels at their values inside the range, the same count of
// decimals in each, as many as the step between them needs, the step 1, 2
// or 5 times a power of ten, each label a multiple of it, and no "-0".
// Checked on the digits of the labels, which floating point cannot blur.
QString labelFault(QValueAxis* axis)
{
    auto* categories = qobject_cast<QCategoryAxis*>(axis);
    const QStringList labels = categories->categoriesLabels();
    const QString shown = axis->titleText() + ": " + labels.join(", ");
    if (labels.size() < 4 || labels.size() > 8)
        return "count: " + shown;
    if (QSet<QString>(labels.cbegin(), labels.cend()).size() != labels.size())
        return "equal labels: " + shown;
    const QRegularExpression number("^-?(\\d+)(\\.(\\d+))?$");
    const int decimals = int(number.match(labels.first()).captured(3).size());
    QList<qint64> multiples;
    for (const QString& label : labels) {
        const QRegularExpressionMatch match = number.match(label);
        if (!match.hasMatch() || match.captured(3).size() != decimals)
            return "decimals: " + shown;
        if (QRegularExpression("^-0(\\.0*)?$").match(label).hasMatch())
            return "negative zero: " + shown;
        const double value = categories->endValue(label);
        if (value < axis->min() || value > axis->max())
            return "outside " + QString::number(axis->min()) + ".." + QString::number(axis->max()) +
                   ": " + shown;
        if (std::abs(value - label.toDouble()) > 1e-12 * std::max(1.0, std::abs(value)))
            return "away from its value: " + shown;
        multiples.append(QString(label).remove(u'.').toLongLong());
    }
    const qint64 step = multiples.at(1) - multiples.at(0);
    qint64 mantissa = step;
    while (mantissa % 10 == 0)
        mantissa /= 10;
    if (!QList<qint64>{1, 2, 5}.contains(mantissa) || (decimals > 0 && step % 10 == 0))
        return "step: " + shown;
    for (int i = 0; i < multiples.size(); ++i) {
        if (multiples.at(i) % step != 0 || multiples.at(i) - multiples.first() != i * step)
            return "not on the step: " + shown;
    }
    return QString();
}
} // namespace

void TestSpectrumChartView::axisLabelsAreRoundAndDistinct_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("energyTitle");
    QTest::addColumn<QString>("intensityTitle");

    const QString eV = "hν / eV";
    const QString unit = "Intensity / arb. unit";
    QTest::addRow("0 to 1000") << spectrumRecord({4.50922, 5.3}, {0, 1000}) << eV << unit;
    QTest::addRow("narrow energies, small intensities")
        << spectrumRecord({12.34561, 12.34565}, {1e-5, 0.05}) << eV << "Intensity / 10⁻³ arb. unit";
    QTest::addRow("about zero") << spectrumRecord({10, 20}, {-0.002, 0.003}) << eV
                                << "Intensity / 10⁻³ arb. unit";
    QTest::addRow("millions") << spectrumRecord({435.36, 576.52}, {0, 5e6}) << eV
                              << "Intensity / 10⁶ arb. unit";
    QTest::addRow("sticks") << spectrumRecord({4.51, 4.71, 4.91}, {1, 3, 2}, true) << eV << unit;
}

// The ticks are laid anew for every range and size, for the plot's length.
void TestSpectrumChartView::axisLabelsAreRoundAndDistinct()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, energyTitle);
    QFETCH(QString, intensityTitle);

    auto* energyAxis = qobject_cast<QCategoryAxis*>(axisX);
    auto* intensityAxis = qobject_cast<QCategoryAxis*>(axisY);
    auto check = [&] {
        for (QValueAxis* axis : {axisX, axisY})
            QVERIFY2(labelFault(axis).isEmpty(), qPrintable(labelFault(axis)));
        const QRectF area = view->chart()->plotArea();
        const SpectrumPlot::Span energy = view->plot()->energyView();
        const SpectrumPlot::Span intensity = view->plot()->intensityView();
        QCOMPARE(energyAxis->categoriesLabels(),
                 AxisTicks::choose(energy.low, energy.high, int(area.width())).labels());
        QCOMPARE(intensityAxis->categoriesLabels(),
                 AxisTicks::choose(intensity.low, intensity.high, int(area.height())).labels());
    };

    showWindow(record);
    energyAxis = qobject_cast<QCategoryAxis*>(axisX);
    intensityAxis = qobject_cast<QCategoryAxis*>(axisY);
    QCOMPARE(axisX->titleText(), energyTitle);
    QCOMPARE(axisY->titleText(), intensityTitle);
    check();

    const QStringList full = energyAxis->categoriesLabels();
    wheel(plotPoint(0.3, 0.5), 3 * 120, {});
    wheel(plotPoint(0.3, 0.5), 120, Qt::ControlModifier);
    QVERIFY(energyAxis->categoriesLabels() != full);
    check();

    const double wide = view->chart()->plotArea().width();
    window->resize(window->minimumSizeHint().width(), window->height());
    QTRY_VERIFY(view->chart()->plotArea().width() < wide - 100);
    check();
}

void TestSpectrumChartView::rightClickOnTheCurvePicksAnEnergy_data()
{
    QTest::addColumn<QJsonObject>("record");
    // Where the click goes: a value, then pixels off it.
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("energy");
    QTest::addColumn<bool>("vertical");

    const QJsonObject peak = spectrumRecord({10, 11, 12}, {0, 1000, 500});
    QTest::addRow("at a point, AIE")
        << peak << QPointF(11, 1000) << QPoint(2, 2) << "Set AIE to 11 eV"
        << "11" << 11.0 << false;
    QTest::addRow("at a point, VIE")
        << peak << QPointF(12, 500) << QPoint(-3, 0) << "Set VIE to 12 eV"
        << "12" << 12.0 << true;
    // On the line a third of the way from 10 eV: that point is the nearer.
    QTest::addRow("on a segment") << peak << QPointF(10 + 1 / 3.0, 1000 / 3.0) << QPoint(0, 1)
                                  << "Set AIE to 10 eV"
                                  << "10" << 10.0 << false;
    QTest::addRow("shortest text of the energy")
        << spectrumRecord({12.6, 12.621, 12.65}, {1, 5, 2}) << QPointF(12.621, 5) << QPoint(1, -2)
        << "Set AIE to 12.621 eV"
        << "12.621" << 12.621 << false;
    QTest::addRow("every digit of the energy")
        << spectrumRecord({0.1, 0.1 + 0.2, 0.5}, {1, 5, 2}) << QPointF(0.1 + 0.2, 5) << QPoint()
        << "Set VIE to 0.30000000000000004 eV"
        << "0.30000000000000004" << 0.1 + 0.2 << true;
    // Text order: the line runs 2, 1, 3.
    QTest::addRow("unsorted points") << spectrumRecord({2, 1, 3}, {5, 7, 6}) << QPointF(1, 7)
                                     << QPoint(3, 1) << "Set AIE to 1 eV"
                                     << "1" << 1.0 << false;
    QTest::addRow("many ascending points")
        << wavePoints() << QPointF(9.5, 500 + 400 * std::sin(100 / 15.0)) << QPoint(0, -2)
        << "Set VIE to 9.5 eV"
        << "9.5" << 9.5 << true;
    // Anywhere along a stick, not only at its top.
    const QJsonObject sticks = spectrumRecord({10, 10.5, 11}, {3, 8, 5}, true);
    QTest::addRow("halfway up a stick")
        << sticks << QPointF(10.5, 4) << QPoint(3, 0) << "Set AIE to 10.5 eV"
        << "10.5" << 10.5 << false;
    QTest::addRow("above a stick")
        << sticks << QPointF(11, 5) << QPoint(-1, -4) << "Set VIE to 11 eV"
        << "11" << 11.0 << true;
    QTest::addRow("Reset Zoom") << peak << QPointF(11, 1000) << QPoint(0, 2) << "Reset Zoom"
                                << "11" << 0.0 << false;
    QTest::addRow("dismissed") << peak << QPointF(11, 1000) << QPoint(0, 2) << QString() << "11"
                               << 0.0 << false;
}

// The menu offers the energy of the real point nearest to the click; an
// energy chosen is told by the window and leaves the zoom as it is.
void TestSpectrumChartView::rightClickOnTheCurvePicksAnEnergy()
{
    QFETCH(QJsonObject, record);
    QFETCH(QPointF, value);
    QFETCH(QPoint, offset);
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(double, energy);
    QFETCH(bool, vertical);

    showWindow(record);
    const QPointF fullEnergy = energyView();
    const QPointF fullIntensity = intensityView();
    wheel(positionOf(value), 120, {});
    const QPointF zoomedEnergy = energyView();
    QVERIFY(zoomedEnergy != fullEnergy);

    const QSignalSpy picked(window, &SpectrumWindow::energyPicked);
    const MenuAnswerer answerer =
        entry.isEmpty() ? MenuAnswerer(MenuAnswerer::Dismiss) : MenuAnswerer(entry);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, positionOf(value) + offset);
    QCOMPARE(answerer.menus().size(), 1);
    QCOMPARE(answerer.menus().first().entries,
             (QStringList{"Set AIE to " + shown + " eV", "Set VIE to " + shown + " eV", QString(),
                          "Reset Zoom"}));
    if (entry.startsWith("Set")) {
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first(), (QVariantList{energy, vertical}));
        QCOMPARE(picked.first().first().toDouble(), energy); // to the bit
    } else {
        QCOMPARE(picked.count(), 0);
    }
    if (entry == "Reset Zoom") {
        QCOMPARE(energyView(), fullEnergy);
        QCOMPARE(intensityView(), fullIntensity);
    } else {
        QCOMPARE(energyView(), zoomedEnergy);
    }
}

void TestSpectrumChartView::rightClickAwayFromTheCurveResetsTheZoom_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<QPoint>("offset");

    const QJsonObject peak = spectrumRecord({10, 11, 12}, {0, 1000, 500});
    QTest::addRow("below the peak") << peak << QPointF(11, 300) << QPoint();
    QTest::addRow("just beyond the pick distance") << peak << QPointF(12, 500) << QPoint(0, -8);
    // The baseline joins the sticks but is no stick.
    QTest::addRow("on the baseline between sticks")
        << spectrumRecord({10, 10.5, 11}, {3, 8, 5}, true) << QPointF(10.25, 0) << QPoint();
    QTest::addRow("beside the last stick")
        << spectrumRecord({10, 10.5, 11}, {3, 8, 5}, true) << QPointF(11, 3) << QPoint(8, 0);
}

void TestSpectrumChartView::rightClickAwayFromTheCurveResetsTheZoom()
{
    QFETCH(QJsonObject, record);
    QFETCH(QPointF, value);
    QFETCH(QPoint, offset);

    showWindow(record);
    const QPointF fullEnergy = energyView();
    const QPointF fullIntensity = intensityView();
    wheel(positionOf(value), 120, {});
    wheel(positionOf(value), 120, {Qt::ControlModifier});
    QVERIFY(energyView() != fullEnergy && intensityView() != fullIntensity);

    const QSignalSpy picked(window, &SpectrumWindow::energyPicked);
    const MenuAnswerer answerer(MenuAnswerer::Dismiss);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, positionOf(value) + offset);
    QVERIFY(answerer.menus().isEmpty());
    QCOMPARE(picked.count(), 0);
    QCOMPARE(energyView(), fullEnergy);
    QCOMPARE(intensityView(), fullIntensity);
}

QTEST_MAIN(TestSpectrumChartView)
#include "tst_spectrumchartview.moc"
