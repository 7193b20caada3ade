#include "spectrum/spectrumplot.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Sticks at the very edge would merge with the frame.
constexpr double stickMargin = 0.02;
// A range of one value is shown this much of the value either side (one
// either side of zero), so that the point stands in the middle.
constexpr double singleValueMargin = 0.05;
// Beyond these a zoom stops: narrower ranges come close to the resolution
// of the numbers, wider ones show nothing of the spectrum.
constexpr double narrowestZoom = 1e-10;
constexpr double widestZoom = 1e3;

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
} // namespace

SpectrumPlot::SpectrumPlot(QChart* plotChart, QObject* parent)
    : QObject(parent), chart(plotChart), axisX(new QValueAxis()), axisY(new QValueAxis()),
      series(new QLineSeries())
{
    chart->legend()->hide();
    // The view is often no taller than its minimum of 200 pixels: the chart
    // fills it to the edges, so that the plot keeps room for the axis titles.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    axisX->setTitleText(QStringLiteral("hν / eV"));
    axisX->setLabelFormat(QStringLiteral("%.2f"));
    axisY->setTitleText(QStringLiteral("Intensity / arb. unit"));
    axisY->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
}

void SpectrumPlot::setPoints(const QList<QPointF>& points, bool isLine)
{
    realPoints = points;
    lineSpectrum = isLine;
    // The chart maps and outlines all points of the series again on every
    // change of its points and of each range. The old points go before the
    // ranges change, so that only the new ones are mapped, once.
    series->clear();
    if (!points.isEmpty()) {
        QPointF low = points.first();
        QPointF high = low;
        for (const QPointF& point : points) {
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
    }
    series->replace(lineSpectrum ? stickPolyline(points) : points);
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
    setView({axisX->min(), axisX->max()}, {axisY->min(), axisY->max()});
}

void SpectrumPlot::showView()
{
    axisX->setRange(energy.low, energy.high);
    axisY->setRange(intensity.low, intensity.high);
}

QPointF SpectrumPlot::valueAt(const QPointF& position) const
{
    const QRectF area = chart->plotArea();
    return {energy.low + (position.x() - area.left()) / area.width() * energy.width(),
            intensity.low + (area.bottom() - position.y()) / area.height() * intensity.width()};
}
