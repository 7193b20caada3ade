#ifndef POINTVALUES_H
#define POINTVALUES_H

#include <QList>
#include <QPointF>

#include <cstring>

// The values of points, for exact comparison: QPointF compares fuzzily.
namespace PointValues {

inline quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline QList<double> xOf(const QList<QPointF>& points)
{
    QList<double> values;
    for (const QPointF& point : points)
        values.append(point.x());
    return values;
}

inline QList<double> yOf(const QList<QPointF>& points)
{
    QList<double> values;
    for (const QPointF& point : points)
        values.append(point.y());
    return values;
}

// x and y of every point in turn.
inline QList<double> coordinates(const QList<QPointF>& points)
{
    QList<double> values;
    for (const QPointF& point : points)
        values << point.x() << point.y();
    return values;
}

} // namespace PointValues

#endif // POINTVALUES_H
