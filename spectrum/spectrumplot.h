#ifndef SPECTRUMPLOT_H
#define SPECTRUMPLOT_H

#include <QList>
#include <QObject>
#include <QPointF>

#include <optional>

class AxisTicks;
class QCategoryAxis;
class QChart;
class QLineSeries;

// What the chart of a spectrum shows: the spectrum's real points, the
// ranges in view, and the series and axes of the chart that draw them. The
// axes label round ticks, with a common power of ten in the title where the
// values are large or small; the series then holds the values over that
// power, and of many points only the extremes of each pixel column in view,
// which draw the same picture. The points stay as they were given, and
// every mapping between the chart's pixels and values goes through here.
class SpectrumPlot : public QObject
{
    Q_OBJECT

public:
    // An interval of one axis, low below high once the plot has points.
    struct Span
    {
        double low = 0;
        double high = 0;
        double width() const { return high - low; }
        bool operator==(const Span& other) const { return low == other.low && high == other.high; }
    };

    // Sets up the chart, which the plot draws into from now on.
    SpectrumPlot(QChart* chart, QObject* parent);

    // Shows the points, a line spectrum as sticks on the zero baseline, and
    // resets the view to all of them. Without points the ranges stay.
    void setPoints(const QList<QPointF>& points, bool lineSpectrum);
    const QList<QPointF>& points() const { return realPoints; }

    Span energyView() const { return energy; }
    Span intensityView() const { return intensity; }
    // The view that shows every point: for a line spectrum the sticks with
    // their baseline and a margin either side.
    Span fullEnergy() const { return fullEnergySpan; }
    Span fullIntensity() const { return fullIntensitySpan; }

    void setView(Span energyView, Span intensityView);
    void resetView();
    // Scales the range in view by factor (below 1 zooms in) about a value
    // that stays where it is.
    void zoomEnergy(double factor, double fixedEnergy);
    void zoomIntensity(double factor, double fixedIntensity);
    // Moves what is in view by a distance in pixels, as a drag moves it.
    void pan(const QPointF& pixels);
    // Takes up the ranges the chart's axes were given from outside, as by
    // the view's rubber band.
    void followAxes();

    // The value at a position of the chart and back.
    QPointF valueAt(const QPointF& position) const;
    QPointF positionOf(const QPointF& value) const;
    // The energy and the intensity one pixel of the plot spans.
    QPointF valuePerPixel() const;
    // The point of points() picked at a position of the chart: the one
    // nearest to it, when the curve (or for a line spectrum a stick) passes
    // within radius pixels; -1 when none does.
    qsizetype pointPickedAt(const QPointF& position, double radius) const;

private:
    // Sets the axes and the series for the view and the plot's size; again
    // where that changes the size.
    void showView();
    void drawView();
    void setTicks(QCategoryAxis* axis, const AxisTicks& ticks, Span span, const QString& quantity,
                  const QString& unit);
    QList<QPointF> scaled(const QList<QPointF>& points) const;
    qsizetype nearestStick(const QPointF& position, double radius) const;
    qsizetype nearestCurvePoint(const QPointF& position, double radius) const;

    QChart* chart;
    QCategoryAxis* axisX;
    QCategoryAxis* axisY;
    QLineSeries* series;
    QList<QPointF> realPoints;
    // What the series draws of them: the points or the sticks' polyline.
    QList<QPointF> drawnPoints;
    // The energy range and the count of pixel columns the drawn points were
    // last reduced for, and what that gave.
    struct Columns
    {
        double low;
        double high;
        int count;
        bool operator==(const Columns& other) const
        {
            return low == other.low && high == other.high && count == other.count;
        }
    };
    std::optional<Columns> decimated;
    QList<QPointF> decimatedPoints;
    // The powers of ten the axes show their values over; the series holds
    // the drawn points over them.
    int energyExponent = 0;
    int intensityExponent = 0;
    bool showing = false;
    bool showAgain = false;
    bool lineSpectrum = false;
    // The energies never decrease along the points, which lets a search
    // stop early and the series be reduced.
    bool ascending = true;
    Span energy;
    Span intensity;
    Span fullEnergySpan;
    Span fullIntensitySpan;
};

#endif // SPECTRUMPLOT_H
