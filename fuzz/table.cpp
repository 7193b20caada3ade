// Tables of numbers as imported from CSV, TSV and space-separated files: the
// layout the reader finds, the points of the columns asked for, and their
// conversion to eV.

#include "fuzzapplication.h"

#include "exchange/tablereader.h"
#include "spectrum/numberformat.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

using FuzzApplication::require;

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool samePoints(const QList<QPointF>& a, const QList<QPointF>& b, bool swapped)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const double x = swapped ? b[i].y() : b[i].x();
        const double y = swapped ? b[i].x() : b[i].y();
        if (!sameBits(a[i].x(), x) || !sameBits(a[i].y(), y))
            return false;
    }
    return true;
}

void checkLayout(const TableReader::Layout& layout)
{
    const bool data = layout.columnCount > 0;
    require(data == (layout.separator != TableReader::Separator::None),
            "a separator exactly when there is data");
    require(data == (layout.firstDataLine > 0), "a first data line exactly when there is data");
    require(!data || layout.columnCount >= 2, "a table of two columns at least");
    require(!data || layout.firstDataLine > layout.headerLines, "the header lines come first");
    require(layout.columnNames.isEmpty() || layout.columnNames.size() == layout.columnCount,
            "a name for every column, or none");
    require(!layout.decimalComma || layout.separator != TableReader::Separator::Comma,
            "a decimal comma never with commas between the fields");
}

// The points as the editor writes them, with the shortest text of each
// number, read back bit for bit.
void checkRoundTrip(const QList<QPointF>& points)
{
    QString text = QStringLiteral("x; y\n");
    for (const QPointF& point : points) {
        NumberFormat::appendShortestPair(&text, point.x(), point.y());
        text += u'\n';
    }
    const TableReader::Result back = TableReader(text.toUtf8()).read({1, 2, QStringLiteral("eV")});
    require(back.succeeded() && back.warnings.isEmpty(), "written points read back whole");
    require(samePoints(back.points, points, false), "written points read back bit for bit");
}

void checkWavelengths(const TableReader& reader, qsizetype read)
{
    const TableReader::Result converted = reader.read({1, 2, QStringLiteral("nm")});
    if (!converted.succeeded()) {
        require(converted.points.isEmpty(), "no point with an error");
        return;
    }
    require(converted.points.size() <= read, "no point added by converting");
    for (const QPointF& point : converted.points)
        require(point.x() > 0 && std::isfinite(point.x()), "a finite positive energy");
    require(std::is_sorted(converted.points.begin(), converted.points.end(),
                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }),
            "converted wavelengths in ascending energy");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TableReader reader(FuzzApplication::bytes(data, size));
    const TableReader::Layout& layout = reader.layout();
    checkLayout(layout);

    const TableReader::Result result = reader.read({1, 2, QString()});
    if (layout.columnCount == 0) {
        require(!result.succeeded() && result.points.isEmpty() && result.summary.isEmpty(),
                "no table, no point");
        return 0;
    }
    require(result.succeeded() && !result.points.isEmpty(), "a table has a point at least");
    require(result.warnings.size() <= TableReader::maxNamedLines + 1,
            "stray lines named up to the limit, then counted");
    for (const QPointF& point : result.points)
        require(std::isfinite(point.x()) && std::isfinite(point.y()), "finite points only");

    const TableReader::Result swapped = reader.read({2, 1, QString()});
    require(samePoints(swapped.points, result.points, true), "columns 2,1 swap columns 1,2");
    const TableReader::Result beyond = reader.read({1, layout.columnCount + 1, QString()});
    require(!beyond.succeeded() && beyond.points.isEmpty(), "no column beyond the table");

    checkRoundTrip(result.points);
    checkWavelengths(reader, result.points.size());
    return 0;
}
