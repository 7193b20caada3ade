#include "tests/support/jcampfile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {
// "##X FACTOR=" and "##XFACTOR=" name one label: case, blanks, dashes,
// slashes and underscores do not count.
QByteArray labelOf(const QByteArray& line, qsizetype equals)
{
    QByteArray label;
    for (const char c : line.mid(2, equals - 2)) {
        if (c != ' ' && c != '\t' && c != '-' && c != '/' && c != '_')
            label += c;
    }
    return label.toUpper();
}

QByteArray withoutComment(const QByteArray& line)
{
    const qsizetype comment = line.indexOf("$$");
    return (comment < 0 ? line : line.left(comment)).trimmed();
}

JcampFile::Points failed(QString* problem, const QString& why)
{
    if (problem)
        *problem = why;
    return {};
}
} // namespace

JcampFile::Points JcampFile::readXyTable(const QString& path, QString* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(problem, file.errorString());
    QMap<QByteArray, QByteArray> labels;
    Points points;
    bool inTable = false;
    const QByteArrayList lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = withoutComment(raw);
        if (line.startsWith("##")) {
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                return failed(problem, QStringLiteral("a label without =: ") + raw);
            const QByteArray label = labelOf(line, equals);
            labels.insert(label, line.mid(equals + 1).trimmed());
            inTable = label == "XYDATA";
            if (inTable && labels.value(label).simplified().replace(' ', "") != "(X++(Y..Y))")
                return failed(problem, QStringLiteral("the data are no XY table"));
            continue;
        }
        if (!inTable || line.isEmpty())
            continue;
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        const QStringList values = QString::fromLatin1(line).split(separators);
        bool xRead = false;
        bool yRead = false;
        const double x = values.value(0).toDouble(&xRead);
        const double y = values.value(1).toDouble(&yRead);
        if (values.size() != 2 || !xRead || !yRead)
            return failed(problem, QStringLiteral("not one pair of numbers: ") + raw);
        points.x.append(x);
        points.y.append(y);
    }
    bool xFactorRead = false;
    bool yFactorRead = false;
    const double xFactor = labels.value("XFACTOR", "1").toDouble(&xFactorRead);
    const double yFactor = labels.value("YFACTOR", "1").toDouble(&yFactorRead);
    if (!xFactorRead || !yFactorRead)
        return failed(problem, QStringLiteral("a factor is no number"));
    if (points.x.isEmpty() || labels.value("NPOINTS").toLongLong() != points.x.size())
        return failed(problem, QStringLiteral("%1 pairs, not NPOINTS").arg(points.x.size()));
    for (double& x : points.x)
        x *= xFactor;
    for (double& y : points.y)
        y *= yFactor;
    return points;
}
