#include "spectrum/spectrumplot.h"

#include "spectrum/axisticks.h"
#include "spectrum/pointdecimation.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLegend>
#include <QLineSeries>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Sticks at the very edge would merge with the frame.
constexpr double stickMargin = 0.02;
const QString energyQuantity = QStringLiteral("hν");
const QString energyUnit = QStringLiteral("eV");
const QString intensityQuantity = QStringLiteral("Intensity");
const QString intensityUnit = QStringLiteral("arb. unit");
// A range of one value is shown this much of the value either side (one
// either side of zero), so that the point stands in the middle.
constexpr double singleValueMargin = 0.05;
// Beyond these a zoom stops: narrower ranges come close to the resolution
// of the numbers, wider ones show nothing of the spectrum.
constexpr double narrowestZoom = 1e-8;
constexpr double widestZoom = 1e3;
// Setting the axes may change the size of the plot, and so their ticks, this
// many times at the most; the labels' sizes settle after one.
constexpr int layoutRounds = 3;
// The pixel columns drawn for before the chart is first laid out, as many as
// a wide screen has; the layout draws the plot's own.
constexpr int unlaidColumns = 2560;

// A line spectrum as sticks on the zero baseline: each point, then down to
// the baseline and along it to the next energy; 3n - 2 points for n >= 1.
QList<QPointF> stickPolyline(const QList<QPointF>& points)
{
    QList<QPointF> polyline;
    if (points.isEmpty())
        return polyline;
    polyline.reserve(3 * points.size() - 2);
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        polyline.append(points.at(i));
        polyline.append(QPointF(points.at(i).x(), 0));
        polyline.append(QPointF(points.at(i + 1).x(), 0));
    }
    polyline.append(points.last());
    return polyline;
}

SpectrumPlot::Span spanOf(double low, double high)
{
    if (high > low)
        return {low, high};
    const double margin = low == 0 ? 1 : std::abs(low) * singleValueMargin;
    return {low - margin, high + margin};
}

// The linear map from values to pixels of a plot area.
struct PixelMap
{
    PixelMap(const QRectF& area, SpectrumPlot::Span x, SpectrumPlot::Span y)
        : xScale(area.width() / x.width()), yScale(area.height() / y.width()),
          xOrigin(area.left() - x.low * xScale), yOrigin(area.bottom() + y.low * yScale)
    {
    }
    QPointF operator()(const QPointF& value) const
    {
        return {xOrigin + value.x() * xScale, yOrigin - value.y() * yScale};
    }
    double xScale;
    double yScale;
    double xOrigin;
    double yOrigin;
};

double squaredDistance(const QPointF& a, const QPointF& b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

double squaredDistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length = ab.x() * ab.x() + ab.y() * ab.y();
    if (length == 0)
        return squaredDistance(p, a);
    const QPointF ap = p - a;
    const double t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / length, 0.0, 1.0);
    return squaredDistance(p, a + t * ab);
}

SpectrumPlot::Span zoomed(SpectrumPlot::Span span, double factor, double fixed, double fullWidth)
{
    // Before the chart is laid out no value is under the pointer.
    if (!std::isfinite(fixed))
        return span;
    const double largest = std::max({std::abs(span.low), std::abs(span.high), fullWidth});
    const double narrowest = std::max(largest * narrowestZoom, std::numeric_limits<double>::min());
    const double width = span.width() * factor;
    if (factor < 1 && width < narrowest)
        factor = std::min(1.0, narrowest / span.width());
    else if (factor > 1 && fullWidth > 0 && width > fullWidth * widestZoom)
        factor = std::max(1.0, fullWidth * widestZoom / span.width());
    return {fixed - (fixed - span.low) * factor, fixed + (span.high - fixed) * factor};
}

bool lessEnergy(const QPointF& point, double energy)
{
    return point.x() < energy;
}
} // namespace

SpectrumPlot::SpectrumPlot(QChart* plotChart, QObject* parent)
    : QObject(parent), chart(plotChart), axisX(new QCategoryAxis()), axisY(new QCategoryAxis()),
      series(new QLineSeries())
{
    chart->legend()->hide();
    // The view is often no taller than its minimum of 200 pixels: the chart
    // fills it to the edges, so that the plot keeps room for the axis titles.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    // Each tick is a category's end with its label there: the labels are
    // exactly the texts of the ticks, where a value axis would add up its
    // interval and could show "-0.0" or drop the last tick.
    for (QCategoryAxis* axis : {axisX, axisY})
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX->setTitleText(AxisTicks::scaledTitle(energyQuantity, energyUnit, 0));
    axisY->setTitleText(AxisTicks::scaledTitle(intensityQuantity, intensityUnit, 0));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    // A new size of the plot may want other ticks.
    connect(chart, &QChart::plotAreaChanged, this, &SpectrumPlot::showView);
}

void SpectrumPlot::setPoints(const QList<QPointF>& points, bool isLine)
{
    realPoints = points;
    lineSpectrum = isLine;
    drawnPoints = lineSpectrum ? stickPolyline(points) : points;
    decimated = {};
    // The chart maps and outlines all points of the series again on every
    // change of its points and of each range. The old points go before the
    // ranges change, so that only the new ones are mapped, once.
    series->clear();
    ascending = true;
    if (points.isEmpty())
        return;
    // One pass for the ranges and the order, as PointDecimation::isAscending
    // judges it: millions of points take a few milliseconds a pass.
    QPointF low = points.first();
    QPointF high = low;
    double previous = low.x();
    for (const QPointF& point : points) {
        ascending &= !(point.x() < previous);
        previous = point.x();
        low = QPointF(std::min(low.x(), point.x()), std::min(low.y(), point.y()));
        high = QPointF(std::max(high.x(), point.x()), std::max(high.y(), point.y()));
    }
    if (lineSpectrum) {
        // The sticks stand on the zero baseline, which is on the chart.
        const double margin = (high.x() - low.x()) * stickMargin;
        low = QPointF(low.x() - margin, std::min(low.y(), 0.0));
        high = QPointF(high.x() + margin, std::max(high.y(), 0.0));
    }
    fullEnergySpan = spanOf(low.x(), high.x());
    fullIntensitySpan = spanOf(low.y(), high.y());
    energy = fullEnergySpan;
    intensity = fullIntensitySpan;
    showView();
    chart->update();
}

void SpectrumPlot::setView(Span energyView, Span intensityView)
{
    if (energyView == energy && intensityView == intensity)
        return;
    energy = energyView;
    intensity = intensityView;
    showView();
}

void SpectrumPlot::resetView()
{
    setView(fullEnergySpan, fullIntensitySpan);
}

void SpectrumPlot::zoomEnergy(double factor, double fixedEnergy)
{
    setView(zoomed(energy, factor, fixedEnergy, fullEnergySpan.width()), intensity);
}

void SpectrumPlot::zoomIntensity(double factor, double fixedIntensity)
{
    setView(energy, zoomed(intensity, factor, fixedIntensity, fullIntensitySpan.width()));
}

void SpectrumPlot::pan(const QPointF& pixels)
{
    const QRectF area = chart->plotArea();
    if (area.isEmpty())
        return;
    const double dx = -pixels.x() / area.width() * energy.width();
    const double dy = pixels.y() / area.height() * intensity.width();
    setView({energy.low + dx, energy.high + dx}, {intensity.low + dy, intensity.high + dy});
}

void SpectrumPlot::followAxes()
{
    const double energyUnit = std::pow(10.0, energyExponent);
    const double intensityUnit = std::pow(10.0, intensityExponent);
    setView({axisX->min() * energyUnit, axisX->max() * energyUnit},
            {axisY->min() * intensityUnit, axisY->max() * intensityUnit});
}

void SpectrumPlot::showView()
{
    // Setting the axes lays the chart out again, which tells of a new plot
    // size from within; that is drawn once the axes are set.
    if (showing) {
        showAgain = true;
        return;
    }
    showing = true;
    for (int round = 0; round < layoutRounds; ++round) {
        showAgain = false;
        drawView();
        if (!showAgain)
            break;
    }
    showing = false;
}

void SpectrumPlot::drawView()
{
    if (realPoints.isEmpty())
        return;
    const QRectF area = chart->plotArea();
    const AxisTicks energyTicks = AxisTicks::choose(energy.low, energy.high, int(area.width()));
    const AxisTicks intensityTicks =
        AxisTicks::choose(intensity.low, intensity.high, int(area.height()));
    const bool rescaled =
        energyTicks.exponent() != energyExponent || intensityTicks.exponent() != intensityExponent;
    energyExponent = energyTicks.exponent();
    intensityExponent = intensityTicks.exponent();
    setTicks(axisX, energyTicks, energy, energyQuantity, energyUnit);
    setTicks(axisY, intensityTicks, intensity, intensityQuantity, intensityUnit);

    // The series draws the extremes of each column of device pixels the
    // plot covers, the columns the ones the painter fills: the range runs
    // from the left edge of the first to the right edge of the last.
    Columns columns{energy.low, energy.high, unlaidColumns};
    if (area.width() >= 1) {
        const QList<QGraphicsView*> views =
            chart->scene() ? chart->scene()->views() : QList<QGraphicsView*>();
        const double ratio = views.isEmpty() ? 1 : views.first()->devicePixelRatioF();
        const double left = std::floor(area.left() * ratio) / ratio;
        const double right = std::ceil(area.right() * ratio) / ratio;
        columns = {energy.low + (left - area.left()) / area.width() * energy.width(),
                   energy.low + (right - area.left()) / area.width() * energy.width(),
                   int(std::lround((right - left) * ratio))};
    }
    // Points out of order are all drawn, whatever the range.
    const bool redecimate = !decimated.has_value() || (ascending && !(*decimated == columns));
    if (redecimate) {
        decimatedPoints = PointDecimation::forColumns(drawnPoints, ascending, columns.low,
                                                      columns.high, columns.count);
        decimated = columns;
    }
    if (redecimate || rescaled)
        series->replace(scaled(decimatedPoints));
}

void SpectrumPlot::setTicks(QCategoryAxis* axis, const AxisTicks& ticks, Span span,
                            const QString& quantity, const QString& unit)
{
    const double power = std::pow(10.0, ticks.exponent());
    axis->setRange(span.low / power, span.high / power);
    axis->setStartValue(span.low / power);
    axis->setTitleText(AxisTicks::scaledTitle(quantity, unit, ticks.exponent()));
    // The labels tell the values, so the same labels stand where they stood.
    if (axis->categoriesLabels() == ticks.labels())
        return;
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    for (int i = 0; i < ticks.count(); ++i)
        axis->append(ticks.labels().at(i), ticks.tick(i) / power);
}

QList<QPointF> SpectrumPlot::scaled(const QList<QPointF>& points) const
{
    if (energyExponent == 0 && intensityExponent == 0)
        return points;
    const double energyPower = std::pow(10.0, energyExponent);
    const double intensityPower = std::pow(10.0, intensityExponent);
    QList<QPointF> values;
    values.reserve(points.size());
    for (const QPointF& point : points)
        values.append(QPointF(point.x() / energyPower, point.y() / intensityPower));
    return values;
}

QPointF SpectrumPlot::valueAt(const QPointF& position) const
{
    const QRectF area = chart->plotArea();
    return {energy.low + (position.x() - area.left()) / area.width() * energy.width(),
            intensity.low + (area.bottom() - position.y()) / area.height() * intensity.width()};
}

QPointF SpectrumPlot::positionOf(const QPointF& value) const
{
    return PixelMap(chart->plotArea(), energy, intensity)(value);
}

QPointF SpectrumPlot::valuePerPixel() const
{
    const QRectF area = chart->plotArea();
    return {energy.width() / area.width(), intensity.width() / area.height()};
}

qsizetype SpectrumPlot::pointPickedAt(const QPointF& position, double radius) const
{
    // The curve is cut off at the plot's edges.
    if (realPoints.isEmpty() ||
        !chart->plotArea().adjusted(-radius, -radius, radius, radius).contains(position))
        return -1;
    return lineSpectrum ? nearestStick(position, radius) : nearestCurvePoint(position, radius);
}

qsizetype SpectrumPlot::nearestStick(const QPointF& position, double radius) const
{
    const PixelMap map(chart->plotArea(), energy, intensity);
    qsizetype first = 0;
    qsizetype end = realPoints.size();
    if (ascending) {
        // Only sticks within radius of the position horizontally can be near it.
        first = std::lower_bound(realPoints.cbegin(), realPoints.cend(),
                                 valueAt(position - QPointF(radius, 0)).x(), lessEnergy) -
                realPoints.cbegin();
        end = std::lower_bound(realPoints.cbegin() + first, realPoints.cend(),
                               valueAt(position + QPointF(radius, 0)).x(), lessEnergy) -
              realPoints.cbegin();
        end = std::min(end + 1, realPoints.size());
    }
    const double baseline = map(QPointF(0, 0)).y();
    qsizetype nearest = -1;
    double best = radius * radius;
    for (qsizetype i = first; i < end; ++i) {
        const QPointF top = map(realPoints.at(i));
        const double distance = squaredDistanceToSegment(position, top, {top.x(), baseline});
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

qsizetype SpectrumPlot::nearestCurvePoint(const QPointF& position, double radius) const
{
    const PixelMap map(chart->plotArea(), energy, intensity);
    const qsizetype count = realPoints.size();

    // Is the curve near at all? For ascending points only the segments that
    // reach within radius horizontally can be.
    qsizetype first = 0;
    qsizetype last = count - 1;
    if (ascending) {
        const auto begin = realPoints.cbegin();
        first = std::lower_bound(begin, realPoints.cend(),
                                 valueAt(position - QPointF(radius, 0)).x(), lessEnergy) -
                begin;
        last = std::lower_bound(begin + first, realPoints.cend(),
                                valueAt(position + QPointF(radius, 0)).x(), lessEnergy) -
               begin;
        first = std::max<qsizetype>(first - 1, 0);
        last = std::min(last, count - 1);
    }
    double curve = squaredDistance(position, map(realPoints.at(first)));
    for (qsizetype i = first; i < last; ++i) {
        curve = std::min(curve, squaredDistanceToSegment(position, map(realPoints.at(i)),
                                                         map(realPoints.at(i + 1))));
    }
    if (curve > radius * radius)
        return -1;

    // The nearest point, searched outwards from the position's energy for
    // ascending points, where one farther off horizontally than the best so
    // far ends the search on its side.
    qsizetype nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    auto consider = [&](qsizetype i) {
        const double distance = squaredDistance(position, map(realPoints.at(i)));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    };
    if (!ascending) {
        for (qsizetype i = 0; i < count; ++i)
            consider(i);
        return nearest;
    }
    const qsizetype start = std::lower_bound(realPoints.cbegin(), realPoints.cend(),
                                             valueAt(position).x(), lessEnergy) -
                            realPoints.cbegin();
    for (qsizetype i = start; i < count; ++i) {
        const double dx = map(realPoints.at(i)).x() - position.x();
        if (dx * dx >= best)
            break;
        consider(i);
    }
    for (qsizetype i = start - 1; i >= 0; --i) {
        const double dx = position.x() - map(realPoints.at(i)).x();
        if (dx * dx >= best)
            break;
        consider(i);
    }
    return nearest;
}
