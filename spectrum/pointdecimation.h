#ifndef POINTDECIMATION_H
#define POINTDECIMATION_H

#include <QList>
#include <QPointF>

// The points a line series draws for a visible energy range so that it looks
// exactly as if every point were drawn, at a cost that follows the pixel
// columns rather than the points. Only what is drawn is reduced: the read-out
// and exports keep the real points.
class PointDecimation
{
public:
    // True when no point's x lies below the one before it (equal x, as in the
    // polyline of a stick spectrum, are in order). One pass over all points:
    // a caller drawing the same points at many ranges keeps the answer.
    static bool isAscending(const QList<QPointF>& points);

    // The real points a line series should hold to draw the range [xLow, xHigh]
    // (given either way round) across the given count of pixel columns; a count
    // below 1, or a range of no width, is taken as one column.
    //
    // Points not in ascending x (isAscending, checked on each call) are returned
    // unchanged: the series draws them in the order typed, and dropping any
    // would change that line.
    //
    // For ascending points: the points in the range with the one neighbour
    // outside each end, so that the line runs to the frame. Where the range
    // holds more than 4 points a column, of each column (index
    // floor((x - xLow) / (xHigh - xLow) * columns), the last column taking
    // xHigh) only its first, lowest, highest and last point, in x order: every
    // column's drawn minimum and maximum are those of its real points, and
    // the line joins the columns as the full line does.
    static QList<QPointF> forColumns(const QList<QPointF>& points, double xLow, double xHigh,
                                     int columns);

    // forColumns for points whose order is known: ascending must be
    // isAscending(points).
    static QList<QPointF> forColumns(const QList<QPointF>& points, bool ascending, double xLow,
                                     double xHigh, int columns);
};

#endif // POINTDECIMATION_H
