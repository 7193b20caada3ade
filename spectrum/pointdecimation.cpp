#include "spectrum/pointdecimation.h"

#include <algorithm>
#include <utility>

namespace {
// What a column keeps at the most. Up to that many points a column the real
// points cost no more to draw than their reduction could.
constexpr qsizetype pointsPerColumn = 4;

// The first, lowest, highest and last point of a column, each once, in x order.
void appendColumn(QList<QPointF>* drawn, const QPointF* points, qsizetype first, qsizetype low,
                  qsizetype high, qsizetype last)
{
    if (high < low)
        std::swap(low, high);
    drawn->append(points[first]);
    if (low != first)
        drawn->append(points[low]);
    if (high != low)
        drawn->append(points[high]);
    if (last != high)
        drawn->append(points[last]);
}
} // namespace

bool PointDecimation::isAscending(const QList<QPointF>& points)
{
    return std::is_sorted(points.cbegin(), points.cend(),
                          [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
}

QList<QPointF> PointDecimation::forColumns(const QList<QPointF>& points, double xLow, double xHigh,
                                           int columns)
{
    return forColumns(points, isAscending(points), xLow, xHigh, columns);
}

QList<QPointF> PointDecimation::forColumns(const QList<QPointF>& points, bool ascending,
                                           double xLow, double xHigh, int columns)
{
    if (!ascending)
        return points;
    if (xHigh < xLow)
        std::swap(xLow, xHigh);
    // A range of no width holds only points at xLow: one column.
    columns = xHigh > xLow ? std::max(columns, 1) : 1;
    const double width = xHigh > xLow ? xHigh - xLow : 1;
    const QPointF* const p = points.constData();
    const qsizetype n = points.size();
    const auto pointBelow = [](const QPointF& a, double x) { return a.x() < x; };
    const auto pointAbove = [](double x, const QPointF& a) { return x < a.x(); };
    const qsizetype inBegin = std::lower_bound(p, p + n, xLow, pointBelow) - p;
    const qsizetype inEnd = std::upper_bound(p + inBegin, p + n, xHigh, pointAbove) - p;
    const qsizetype begin = std::max<qsizetype>(inBegin - 1, 0);
    const qsizetype end = std::min(inEnd + 1, n);
    if (inEnd - inBegin <= pointsPerColumn * columns)
        return points.mid(begin, end - begin);

    const auto columnOf = [&](double x) {
        return std::min(int((x - xLow) / width * columns), columns - 1);
    };
    QList<QPointF> drawn;
    drawn.reserve(pointsPerColumn * columns + 2);
    if (begin < inBegin)
        drawn.append(p[begin]);
    for (qsizetype first = inBegin; first < inEnd;) {
        // The column's end is searched (galloping, then bisecting) rather
        // than every point's column computed: a division a point would cost
        // several times the pass over the intensities.
        const int column = columnOf(p[first].x());
        const auto inColumn = [&](const QPointF& a) { return columnOf(a.x()) == column; };
        qsizetype known = first;
        qsizetype step = 1;
        while (known + step < inEnd && inColumn(p[known + step])) {
            known += step;
            step *= 2;
        }
        const qsizetype next =
            std::partition_point(p + known + 1, p + std::min(known + step, inEnd), inColumn) - p;
        qsizetype low = first;
        qsizetype high = first;
        double lowY = p[first].y();
        double highY = lowY;
        for (qsizetype i = first + 1; i < next; ++i) {
            const double y = p[i].y();
            if (y < lowY) {
                low = i;
                lowY = y;
            } else if (y > highY) {
                high = i;
                highY = y;
            }
        }
        appendColumn(&drawn, p, first, low, high, next - 1);
        first = next;
    }
    if (inEnd < end)
        drawn.append(p[inEnd]);
    return drawn;
}
