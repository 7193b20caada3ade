#include "exchange/tablewriter.h"

#include "spectrum/numberformat.h"

#include <QString>

QByteArray TableWriter::csv(const QList<QPointF>& points)
{
    QString text = QStringLiteral("energy_eV,intensity\n");
    for (const QPointF& point : points)
        text += NumberFormat::shortest(point.x()) + QLatin1Char(',') +
                NumberFormat::shortest(point.y()) + QLatin1Char('\n');
    return text.toUtf8();
}
