#ifndef TABLEWRITER_H
#define TABLEWRITER_H

#include <QByteArray>
#include <QList>
#include <QPointF>

// Points as a CSV table that spreadsheets and TableReader read: the header
// line "energy_eV,intensity", then one line a point, each number as
// NumberFormat::shortest writes it, so that it reads back as the same double.
class TableWriter
{
public:
    static QByteArray csv(const QList<QPointF>& points);
};

#endif // TABLEWRITER_H
