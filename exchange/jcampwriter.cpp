#include "exchange/jcampwriter.h"

#include "spectrum/numberformat.h"

#include <algorithm>
#include <cmath>

namespace {
// Lines of the XY table stay within the 80 characters the format asks for.
constexpr qsizetype maxLineLength = 80;

QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value.trimmed();
}

void appendLabel(QString* text, const char* label, const QString& value)
{
    *text += QLatin1String("##") + QLatin1String(label) + QLatin1Char('=');
    const QString line = oneLine(value);
    if (!line.isEmpty())
        *text += QLatin1Char(' ') + line;
    *text += QLatin1Char('\n');
}

// The step that FIRSTX, LASTX and NPOINTS give, as a reader works it out.
double deltaOf(const QList<QPointF>& points)
{
    return (points.last().x() - points.first().x()) / double(points.size() - 1);
}

void appendPairs(QString* text, const QList<QPointF>& points)
{
    for (const QPointF& point : points) {
        *text += NumberFormat::shortest(point.x()) + QLatin1String(", ") +
                 NumberFormat::shortest(point.y()) + QLatin1Char('\n');
    }
}

void appendXyData(QString* text, const QList<QPointF>& points)
{
    QString line;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QString y = NumberFormat::shortest(points[i].y());
        if (!line.isEmpty() && line.size() + 1 + y.size() > maxLineLength) {
            *text += line + QLatin1Char('\n');
            line.clear();
        }
        if (line.isEmpty())
            line = NumberFormat::shortest(points[i].x());
        line += QLatin1Char(' ') + y;
    }
    *text += line + QLatin1Char('\n');
}
} // namespace

bool JcampWriter::isEvenlySpaced(const QList<QPointF>& points)
{
    if (points.size() < 2)
        return false;
    const double first = points[1].x() - points[0].x();
    if (first == 0 || !std::isfinite(first))
        return false;
    for (qsizetype i = 2; i < points.size(); ++i) {
        if (std::abs(points[i].x() - points[i - 1].x() - first) >
            spacingTolerance * std::abs(first))
            return false;
    }
    const double delta = deltaOf(points);
    const double scale = std::max(std::abs(points.first().x()), std::abs(points.last().x()));
    const double firstX = points.first().x();
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (std::abs(firstX + double(i) * delta - points[i].x()) > spacingTolerance * scale)
            return false;
    }
    return true;
}

JcampWriter::Table JcampWriter::tableFor(const QList<QPointF>& points, bool lineSpectrum)
{
    if (lineSpectrum)
        return Table::PeakTable;
    return isEvenlySpaced(points) ? Table::XyData : Table::XyPoints;
}

QByteArray JcampWriter::write(const Header& header, const QList<QPointF>& points, bool lineSpectrum)
{
    const Table table = tableFor(points, lineSpectrum);
    QString text;
    appendLabel(&text, "TITLE", header.title);
    appendLabel(&text, "JCAMP-DX", QStringLiteral("5.01"));
    appendLabel(&text, "DATA TYPE", header.dataType);
    appendLabel(&text, "ORIGIN", header.origin);
    appendLabel(&text, "OWNER", header.owner);
    appendLabel(&text, "DATE", header.date);
    appendLabel(&text, "XUNITS", QStringLiteral("EV"));
    appendLabel(&text, "YUNITS", header.yUnits);
    appendLabel(&text, "XFACTOR", QStringLiteral("1"));
    appendLabel(&text, "YFACTOR", QStringLiteral("1"));
    if (!points.isEmpty()) {
        appendLabel(&text, "FIRSTX", NumberFormat::shortest(points.first().x()));
        appendLabel(&text, "LASTX", NumberFormat::shortest(points.last().x()));
        if (table == Table::XyData)
            appendLabel(&text, "DELTAX", NumberFormat::shortest(deltaOf(points)));
        appendLabel(&text, "FIRSTY", NumberFormat::shortest(points.first().y()));
    }
    appendLabel(&text, "NPOINTS", QString::number(points.size()));
    switch (table) {
    case Table::XyData:
        appendLabel(&text, "XYDATA", QStringLiteral("(X++(Y..Y))"));
        appendXyData(&text, points);
        break;
    case Table::XyPoints:
        appendLabel(&text, "XYPOINTS", QStringLiteral("(XY..XY)"));
        appendPairs(&text, points);
        break;
    case Table::PeakTable:
        appendLabel(&text, "PEAK TABLE", QStringLiteral("(XY..XY)"));
        appendPairs(&text, points);
        break;
    }
    appendLabel(&text, "END", QString());
    return text.toUtf8();
}
