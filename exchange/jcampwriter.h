#ifndef JCAMPWRITER_H
#define JCAMPWRITER_H

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

// A spectrum as a JCAMP-DX 5.01 file of one block, x in eV, every number in
// free format (AFFN) as NumberFormat::shortest writes it, so that y and each
// x written reads back as the same double. Which table holds the points:
//
// - a line spectrum: ##PEAK TABLE= (XY..XY), one pair a line;
// - evenly spaced points: ##XYDATA= (X++(Y..Y)), each line's x followed by
//   the y values, with FIRSTX, LASTX, DELTAX and NPOINTS of the points and
//   both factors 1. A reader takes the x of point i as FIRSTX + i·DELTAX;
//   isEvenlySpaced() says when that gives every x back;
// - any other points: ##XYPOINTS= (XY..XY), one pair a line.
//
// Header values are single lines: a line break in one becomes a space, as a
// line starting with ## would be read as a label of its own.
class JcampWriter
{
public:
    struct Header
    {
        QString title;
        QString dataType;
        QString origin;
        QString owner;
        QString date;
        QString yUnits;
    };

    enum class Table
    {
        XyData,
        XyPoints,
        PeakTable
    };

    // How close FIRSTX + i·DELTAX must come to each x for XYDATA, relative
    // to the largest magnitude of the energy axis; also the most by which
    // a step may differ from the first.
    static constexpr double spacingTolerance = 1e-12;

    // True for at least two points, ascending or descending, whose steps all
    // equal the first within spacingTolerance relative to it, and whose x
    // are each FIRSTX + i·DELTAX within spacingTolerance of the axis.
    static bool isEvenlySpaced(const QList<QPointF>& points);
    static Table tableFor(const QList<QPointF>& points, bool lineSpectrum);

    static QByteArray write(const Header& header, const QList<QPointF>& points, bool lineSpectrum);
};

#endif // JCAMPWRITER_H
