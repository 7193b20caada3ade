// Point text as typed or pasted: the line parser, the take-up the spectrum
// model keeps its lines with, the text a record's points are shown with, and
// normalization and resampling of the result.

#include "fuzzapplication.h"

#include "spectrum/numberformat.h"
#include "spectrum/pointtext.h"
#include "spectrum/spectrummath.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using FuzzApplication::require;

namespace {
// Resampling builds a text of one line per millielectronvolt; wider inputs
// are cut short here only to keep the search fast. The limit itself is
// still reached through the grid count.
constexpr double searchedRangeLimit = 2.0;

// Compares the bytes of the two doubles, so 0.0 and -0.0 differ here although == calls them equal.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Formats each point as one line and parses that line again. The optional is tested before it is
// dereferenced, so a line that fails to parse stops the run with the message.
void checkShortestText(const QList<QPointF>& points)
{
    for (const QPointF& point : points) {
        QString line;
        NumberFormat::appendShortestPair(&line, point.x(), point.y());
        const std::optional<QPointF> back = PointText::parseLine(line);
        require(back && sameBits(back->x(), point.x()) && sameBits(back->y(), point.y()),
                "the shortest text reads back as the same doubles");
    }
}

// Only energies are compared, since normalizing is meant to change the intensities. The count is
// checked first because the loop indexes both lists with the same i.
void checkNormalization(const QList<QPointF>& points)
{
    QString text;
    if (SpectrumMath::normalizedText(points, &text) != SpectrumMath::NormalizeStatus::Done)
        return;
    const QList<QPointF> normalized = PointText::parseText(text);
    require(normalized.size() == points.size(), "every normalized point is a line that parses");
    for (qsizetype i = 0; i < points.size(); ++i)
        require(sameBits(normalized[i].x(), points[i].x()), "normalizing keeps every energy");
}

void checkResampling(const QList<QPointF>& points)
{
    // Energies from 0 to 2.0 go on, 0 to 2.5 return here, and fabs treats a descending list alike.
    // Fewer than two points skip the range test, which keeps front() and back() off an empty list,
    // and still reach resample.
    if (points.size() >= 2 &&
        !(std::fabs(points.back().x() - points.front().x()) <= searchedRangeLimit))
        return;
    std::vector<double> x;
    std::vector<double> y;
    for (const QPointF& point : points) {
        x.push_back(point.x());
        y.push_back(point.y());
    }
    std::vector<double> energies;
    std::vector<double> intensities;
    const SpectrumMath::ResampleStatus status =
        SpectrumMath::resample(x, y, &energies, &intensities);
    // These two checks come before the status is looked at, so they hold for a refused resampling
    // too.
    require(energies.size() == intensities.size(), "one intensity per grid energy");
    require(energies.size() <= SpectrumMath::maxGridPoints, "the grid within its limit");
    if (status != SpectrumMath::ResampleStatus::Done) {
        require(energies.empty(), "nothing resampled on refusal");
        return;
    }
    for (const double intensity : intensities)
        require(std::isfinite(intensity), "finite resampled intensities");
    QString text;
    // Resamples a second time, from the points to text, and must end in the same status as the
    // call on plain vectors.
    require(SpectrumMath::resampledText(points, &text) == status, "the text as the grid");
    const QList<QPointF> resampled = PointText::parseText(text);
    require(resampled.size() == qsizetype(energies.size()),
            "every resampled point is a line that parses");
    for (std::size_t i = 0; i < energies.size(); ++i) {
        const QPointF& point = resampled[qsizetype(i)];
        // The i == 0 test comes first so that index -1 is never read. Neighbours may share an
        // energy in the text only if their grid doubles are equal.
        require(i == 0 || point.x() != resampled[qsizetype(i) - 1].x() ||
                    energies[i] == energies[i - 1],
                "distinct grid energies keep distinct texts");
        // Works both ways: a tiny nonzero intensity rounded to 0 in the text fails, and so does a
        // zero that reads back as something else.
        require((point.y() == 0) == (intensities[i] == 0), "only a zero intensity is written as 0");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(FuzzApplication::bytes(data, size));
    const QList<QPointF> parsed = PointText::parseText(typed);
    for (const QPointF& point : parsed)
        require(std::isfinite(point.x()) && std::isfinite(point.y()), "finite points only");

    // takeText works on a copy through the pointer, so typed keeps the input as it came.
    QString text = typed;
    QStringList lines;
    QList<QPointF> points;
    PointText::takeText(&text, &lines, &points);
    require(lines.join(u'\n') == text, "the kept text is its lines");
    for (const QString& line : lines)
        require(!line.isEmpty(), "no empty line kept");
    // QPointF's == allows a small tolerance, so this checks count, order and near-equal values,
    // not bits.
    require(PointText::parseText(text) == points, "the points of the kept lines");

    checkShortestText(points);
    checkNormalization(points);
    checkResampling(points);
    return 0;
}
