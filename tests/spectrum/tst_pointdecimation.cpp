#include "spectrum/pointdecimation.h"
#include "tests/support/jcampfile.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// A photoelectron band on a noisy baseline, energies from 5 to 25 eV with
// steps that vary.
QList<QPointF> noisySpectrum(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QPointF> points;
    const double step = 20.0 / count;
    for (int i = 0; i < count; ++i) {
        const double x = 5 + (i + 0.8 * random.generateDouble()) * step;
        const double band = 800 * std::exp(-(x - 12) * (x - 12) / 0.5);
        points.append({x, band + 50 * (random.generateDouble() - 0.5)});
    }
    return points;
}

// A line spectrum as its chart draws it: each line up from the baseline and
// back, along the baseline to the next energy.
QList<QPointF> stickPolyline(int lines, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QPointF> points;
    double energy = 5;
    for (int i = 0; i < lines; ++i) {
        energy += 0.001 + 0.01 * random.generateDouble();
        points << QPointF(energy, 0) << QPointF(energy, 1 + 999 * random.generateDouble())
               << QPointF(energy, 0);
    }
    return points;
}

QList<QPointF> indene()
{
    const JcampFile::Points read = JcampFile::readXyTable(QStringLiteral(FIXTURES "/xyinc1.jdx"));
    QList<QPointF> points;
    for (qsizetype i = 0; i < read.x.size(); ++i)
        points.append({read.x[i], read.y[i]});
    return points;
}

struct Range
{
    qsizetype begin; // the first point at or above the lower end
    qsizetype end;   // the first point above the upper end
};

Range rangeOf(const QList<QPointF>& points, double xLow, double xHigh)
{
    Range range{0, 0};
    for (const QPointF& point : points) {
        range.begin += point.x() < xLow;
        range.end += point.x() <= xHigh;
    }
    return range;
}

// The lowest and highest y of the points in each pixel column of [xLow, xHigh].
struct ColumnExtremes
{
    std::vector<double> low;
    std::vector<double> high;
};

ColumnExtremes columnExtremes(const QList<QPointF>& points, double xLow, double xHigh, int columns)
{
    ColumnExtremes extremes{std::vector<double>(columns, std::numeric_limits<double>::infinity()),
                            std::vector<double>(columns, -std::numeric_limits<double>::infinity())};
    for (const QPointF& point : points) {
        if (point.x() < xLow || point.x() > xHigh)
            continue;
        const double at =
            xHigh > xLow ? std::floor((point.x() - xLow) / (xHigh - xLow) * columns) : 0;
        const int column = std::clamp(int(at), 0, columns - 1);
        extremes.low[column] = std::min(extremes.low[column], point.y());
        extremes.high[column] = std::max(extremes.high[column], point.y());
    }
    return extremes;
}

// The points, the range to draw and the pixel columns it spans.
void addRangeColumns()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<double>("xLow");
    QTest::addColumn<double>("xHigh");
    QTest::addColumn<int>("columns");
}
} // namespace

class TestPointDecimation : public QObject
{
    Q_OBJECT

private slots:
    void drawsEveryColumnsExtremes_data();
    void drawsEveryColumnsExtremes();
    void fewPointsAreDrawnAsTheyAre_data();
    void fewPointsAreDrawnAsTheyAre();
    void outOfOrderComesBackUnchanged_data();
    void outOfOrderComesBackUnchanged();
};

void TestPointDecimation::drawsEveryColumnsExtremes_data()
{
    addRangeColumns();

    const QList<QPointF> small = noisySpectrum(100000, 1);
    const QList<QPointF> large = noisySpectrum(1000000, 2);
    const QList<QPointF> sticks = stickPolyline(100000, 3);
    const QList<QPointF> infrared = indene();
    QVERIFY(!infrared.isEmpty());
    QList<QPointF> oneEnergy{{1, 5}};
    for (int i = 0; i < 10; ++i)
        oneEnergy.append({2, double((i * 7) % 10)});
    oneEnergy.append({3, 5});

    QTest::newRow("1e5 points, whole range") << small << 5.0 << 25.0 << 1000;
    QTest::newRow("1e5 points, the band") << small << 11.0 << 13.0 << 300;
    QTest::newRow("1e5 points, no columns") << small << 11.0 << 13.0 << 0;
    QTest::newRow("1e5 points, negative columns") << small << 11.0 << 13.0 << -4;
    QTest::newRow("1e6 points, whole range") << large << 5.0 << 25.0 << 1000;
    QTest::newRow("1e6 points, beyond the data") << large << 0.0 << 40.0 << 640;
    QTest::newRow("1e6 points, off-centre") << large << 12.345 << 19.1 << 37;
    QTest::newRow("1e6 points, reversed range") << large << 14.0 << 9.5 << 800;
    QTest::newRow("stick polyline, whole range") << sticks << 0.0 << 1000.0 << 500;
    QTest::newRow("stick polyline, zoomed") << sticks << 100.0 << 110.0 << 200;
    QTest::newRow("indene, whole range") << infrared << 400.0 << 4000.0 << 200;
    QTest::newRow("indene, whole range, 5 points a column") << infrared << 400.0 << 4000.0 << 700;
    QTest::newRow("indene, fingerprint") << infrared << 1000.5 << 1999.5 << 101;
    QTest::newRow("ten points at one energy, range of no width") << oneEnergy << 2.0 << 2.0 << 50;
}

void TestPointDecimation::drawsEveryColumnsExtremes()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(double, xLow);
    QFETCH(double, xHigh);
    QFETCH(int, columns);

    const QList<QPointF> drawn = PointDecimation::forColumns(points, xLow, xHigh, columns);
    if (xHigh < xLow)
        std::swap(xLow, xHigh);
    columns = xHigh > xLow ? std::max(columns, 1) : 1;

    QVERIFY2(drawn.size() <= 4 * columns + 2, qPrintable(QString::number(drawn.size())));
    qsizetype real = 0;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QVERIFY2(i == 0 || drawn[i - 1].x() <= drawn[i].x(), qPrintable(QString::number(i)));
        while (real < points.size() && points[real] != drawn[i])
            ++real;
        QVERIFY2(real < points.size(), qPrintable(QStringLiteral("drawn point %1 is no real point "
                                                                 "after the one before")
                                                      .arg(i)));
        ++real;
    }
    const Range range = rangeOf(points, xLow, xHigh);
    if (range.begin > 0)
        QCOMPARE(drawn.first(), points[range.begin - 1]);
    if (range.end < points.size())
        QCOMPARE(drawn.last(), points[range.end]);

    const ColumnExtremes want = columnExtremes(points, xLow, xHigh, columns);
    const ColumnExtremes got = columnExtremes(drawn, xLow, xHigh, columns);
    for (int column = 0; column < columns; ++column) {
        QVERIFY2(got.low[column] == want.low[column] && got.high[column] == want.high[column],
                 qPrintable(QStringLiteral("column %1 drawn from %2 to %3, real from %4 to %5")
                                .arg(column)
                                .arg(got.low[column])
                                .arg(got.high[column])
                                .arg(want.low[column])
                                .arg(want.high[column])));
    }
}

void TestPointDecimation::fewPointsAreDrawnAsTheyAre_data()
{
    addRangeColumns();

    const QList<QPointF> large = noisySpectrum(1000000, 4);
    const QList<QPointF> sticks = stickPolyline(100000, 5);
    const QList<QPointF> infrared = indene();
    QVERIFY(!infrared.isEmpty());
    // 20 eV over a million points: 1,000 points span 0.02 eV.
    QTest::newRow("1e6 points, zoomed to 1000") << large << 12.0 << 12.02 << 1000;
    QTest::newRow("1e6 points, zoomed to 1000, 250 columns") << large << 15.5 << 15.519 << 250;
    QTest::newRow("indene, whole range, 1000 columns") << infrared << 400.0 << 4000.0 << 1000;
    QTest::newRow("indene, nothing below") << infrared << 300.0 << 1399.0 << 1000;
    QTest::newRow("indene, nothing above") << infrared << 3000.0 << 4500.0 << 1000;
    QTest::newRow("indene, between two points") << infrared << 500.2 << 500.7 << 1000;
    QTest::newRow("indene, below every point") << infrared << 0.0 << 100.0 << 1000;
    QTest::newRow("stick polyline, from a line's energy")
        << sticks << sticks[3000].x() << sticks[6000].x() << 1000;
    QTest::newRow("stick polyline, range of no width on a line")
        << sticks << sticks[3000].x() << sticks[3000].x() << 1000;
    QTest::newRow("no points") << QList<QPointF>() << 0.0 << 1.0 << 1000;
}

void TestPointDecimation::fewPointsAreDrawnAsTheyAre()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(double, xLow);
    QFETCH(double, xHigh);
    QFETCH(int, columns);

    const Range range = rangeOf(points, xLow, xHigh);
    const qsizetype begin = std::max<qsizetype>(range.begin - 1, 0);
    const qsizetype end = std::min(range.end + 1, points.size());
    QCOMPARE(PointDecimation::forColumns(points, xLow, xHigh, columns),
             points.mid(begin, end - begin));
}

void TestPointDecimation::outOfOrderComesBackUnchanged_data()
{
    QTest::addColumn<QList<QPointF>>("points");

    QList<QPointF> swapped = noisySpectrum(100000, 6);
    std::swap(swapped[40000], swapped[40001]);
    QList<QPointF> descending = indene();
    QVERIFY(!descending.isEmpty());
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("two neighbours swapped") << swapped;
    QTest::newRow("descending energies") << descending;
}

void TestPointDecimation::outOfOrderComesBackUnchanged()
{
    QFETCH(QList<QPointF>, points);

    QVERIFY(!PointDecimation::isAscending(points));
    const double xLow = std::min(points.first().x(), points.last().x());
    const double xHigh = std::max(points.first().x(), points.last().x());
    QCOMPARE(PointDecimation::forColumns(points, xLow, xHigh, 100), points);
}

QTEST_GUILESS_MAIN(TestPointDecimation)
#include "tst_pointdecimation.moc"
