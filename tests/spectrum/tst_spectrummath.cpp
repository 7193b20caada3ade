/*
 * Checks the normalizing, resampling and close-point counting of spectra, mostly through tables of
 * input points and expected text lines. Successful calls are compared with exact text, and refused
 * ones must return the right status and leave the output text alone. For resampling there is also
 * a slow reference implementation, and random spectra must give bit-identical results in both.
 * Fixed random seeds make every run use the same data.
 */
#include "spectrum/pointtext.h"
#include "spectrum/spectrummath.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {
using Status = SpectrumMath::ResampleStatus;
using NormalizeStatus = SpectrumMath::NormalizeStatus;

// The resampling exactly as first defined: for every grid energy, the
// segment is searched from the first point again, which costs N × M.
std::optional<std::pair<std::vector<double>, std::vector<double>>>
directResample(const std::vector<double>& x, const std::vector<double>& y)
{
    // Needs at least one point. The arithmetic here is compared bit for bit with the tested
    // function, so even a reordering that is equal on paper can make the comparison fail.
    const double step = 0.001;
    const int n = int(x.size());
    const double start = x[0] + step;
    const double end = x[n - 1] - step;
    // The conversion cuts towards zero, so a quotient between -1 and 0 still gives one grid point.
    // Energies 10.0 and 10.0015 give start 10.001, end 10.0005 and quotient -0.5, hence 0 steps
    // and the single energy 10.001.
    const int steps = int((end - start) / step);
    // A single point normally gives a quotient of -2. The separate test for n matters at energies
    // so large that adding 0.001 changes nothing and the quotient is 0.
    if (steps < 0 || n == 1)
        return std::nullopt;
    std::vector<double> energies;
    std::vector<double> intensities;
    for (int k = 0; k <= steps; ++k) {
        // Multiplied out from k rather than summed up step by step, so rounding errors do not
        // accumulate.
        const double e = double(k) * step + start;
        int j = 0;
        // Stops at the first segment whose right end reaches e, even if the energies are
        // unordered. For energies 1, 3, 2, 4 and e = 3.2 it passes 3 and 2 and takes the segment
        // from 2 to 4. The negated comparison also steps over a NaN.
        while (j <= n - 2 && !(x[j + 1] >= e))
            ++j;
        // A grid energy that no right end reaches is left out, so there can be fewer results than
        // steps + 1.
        if (j > n - 2)
            continue;
        // Linear interpolation. In the example above with intensities 0 at 2 and 20 at 4, e = 3.2
        // gives 0 + 20 * (1.2 / 2) = 12.
        const double i = y[j] + (y[j + 1] - y[j]) * ((e - x[j]) / (x[j + 1] - x[j]));
        energies.push_back(e);
        intensities.push_back(i);
    }
    return std::pair{energies, intensities};
}

// Stricter than ==, which takes 0.0 and -0.0 as equal. The sizes are compared first so that memcmp
// cannot read past the shorter vector.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Lets a braced list stand in a << chain, where the bare braces would not compile.
QList<QPointF> points(std::initializer_list<QPointF> list)
{
    return QList<QPointF>(list);
}
} // namespace

class TestSpectrumMath : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void normalizeRefuses_data();
    void normalizeRefuses();
    void resampleLimit();
    void normalizingTwiceGivesTheSameText();
    void resample_data();
    void resample();
    void resampledEnergiesStayDistinct_data();
    void resampledEnergiesStayDistinct();
    void normalizeKeepsEnergies();
    void closePointCount_data();
    void closePointCount();
    void resampleRefuses_data();
    void resampleRefuses();
    void resampleMatchesDirectDefinition_data();
    void resampleMatchesDirectDefinition();
};

void TestSpectrumMath::normalize_data()
{
    QTest::addColumn<QList<QPointF>>("input");
    QTest::addColumn<QStringList>("expected");

    // Each intensity is divided by the largest and multiplied by 1000: 5 / 20 * 1000 = 250.
    QTest::addRow("largest becomes 1000")
        << points({{10, 5}, {11, 20}, {12, 10}})
        << QStringList{"10.0000 250.00", "11.0000 1000.00", "12.0000 500.00"};
    QTest::addRow("two equal largest")
        << points({{1, 7}, {2, 3.5}, {3, 7}})
        << QStringList{"1.0000 1000.00", "2.0000 500.00", "3.0000 1000.00"};
    // The largest signed value is -5, not the largest magnitude, so -10 becomes -10 / -5 * 1000 =
    // 2000.
    QTest::addRow("all negative: the largest signed value")
        << points({{1, -5}, {2, -10}}) << QStringList{"1.0000 1000.00", "2.0000 2000.00"};
    // Four decimals are the minimum for an energy, not a limit; cutting further digits would shift
    // points or merge close ones.
    QTest::addRow("energies with more than 4 decimals kept as they are")
        << points({{1.234567, 1}, {2.00006, 3}})
        << QStringList{"1.234567 333.33", "2.00006 1000.00"};
    QTest::addRow("five energies 10 µeV apart stay five")
        << points({{12.34561, 1}, {12.34562, 2}, {12.34563, 4}, {12.34564, 2}, {12.34565, 1}})
        << QStringList{"12.34561 250.00", "12.34562 500.00", "12.34563 1000.00", "12.34564 500.00",
                       "12.34565 250.00"};
    // The largest is 2e6, so 1 becomes 0.0005, which two decimals would show as 0.00. Results of
    // 10 and more have two decimals. 19999.2 gives 9.9996, which rounds up to 10.00 at four
    // digits.
    QTest::addRow("small intensities keep four significant digits")
        << points({{1, 1}, {2, 2e6}, {3, 12345}, {4, -1e-3}, {5, 0}, {6, 19998}, {7, 19999.2}})
        << QStringList{"1.0000 0.0005", "2.0000 1000.00", "3.0000 6.173", "4.0000 -5e-07",
                       "5.0000 0.00",   "6.0000 9.999",   "7.0000 10.00"};
    // Points are neither sorted nor merged; each input point keeps its own line.
    QTest::addRow("order and repeated energies kept")
        << points({{3, 1}, {1, 2}, {1, 2}})
        << QStringList{"3.0000 500.00", "1.0000 1000.00", "1.0000 1000.00"};
}

void TestSpectrumMath::normalize()
{
    QFETCH(QList<QPointF>, input);
    QFETCH(QStringList, expected);
    QString text;
    QCOMPARE(SpectrumMath::normalizedText(input, &text), NormalizeStatus::Done);
    // Lines are joined by single line breaks, with none after the last.
    QCOMPARE(text, expected.join(u'\n'));
}

void TestSpectrumMath::normalizeRefuses_data()
{
    QTest::addColumn<QList<QPointF>>("input");
    QTest::addColumn<NormalizeStatus>("status");
    QTest::addRow("no points") << QList<QPointF>() << NormalizeStatus::NothingToDo;
    QTest::addRow("all intensities 0") << points({{1, 0}, {2, 0}}) << NormalizeStatus::NothingToDo;
    // A largest value of 0 cannot be a divisor, even though another intensity is not 0.
    QTest::addRow("largest is 0") << points({{1, -3}, {2, 0}}) << NormalizeStatus::NothingToDo;
    // -1e10 / 1e-300 is about -1e310, beyond the range of a double, so the call has to refuse
    // rather than write an infinity.
    QTest::addRow("a tiny largest beside a large negative: -inf")
        << points({{1, 1e-300}, {2, -1e10}}) << NormalizeStatus::NotFinite;
}

void TestSpectrumMath::normalizeRefuses()
{
    QFETCH(QList<QPointF>, input);
    QFETCH(NormalizeStatus, status);
    // A marker that must survive, showing that a refused call does not write to its output.
    QString text = QStringLiteral("untouched");
    QCOMPARE(SpectrumMath::normalizedText(input, &text), status);
    QCOMPARE(text, QStringLiteral("untouched"));
}

void TestSpectrumMath::normalizingTwiceGivesTheSameText()
{
    QString once;
    QCOMPARE(SpectrumMath::normalizedText(points({{10.12345, 3}, {10.5, 7.77}, {11, -2}}), &once),
             NormalizeStatus::Done);
    QString twice;
    // After the first pass the largest intensity reads exactly 1000, so the second pass scales by
    // 1. The texts match only if parsing and writing lose nothing, including the five decimals of
    // 10.12345.
    QCOMPARE(SpectrumMath::normalizedText(PointText::parseText(once), &twice),
             NormalizeStatus::Done);
    QCOMPARE(twice, once);
}

void TestSpectrumMath::resample_data()
{
    QTest::addColumn<QList<QPointF>>("input");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("someLines"); // lines that must be present, first and last first

    // The grid runs from 10.001 to 10.009, one step inside either end: 8 steps and therefore 9
    // lines.
    QTest::addRow("8 steps") << points({{10.0, 0}, {10.01, 100}}) << 9
                             << QStringList{"10.001 10.00", "10.009 90.00", "10.005 50.00"};
    QTest::addRow("998 steps over three points")
        << points({{10.0, 5}, {10.5, 5}, {11.0, 5}}) << 999
        << QStringList{"10.001 5.00", "10.999 5.00", "10.500 5.00"};
    // The only grid energy is 10.001, so the same line is both first and last; its intensity is 30
    // * 0.001 / 0.0015 = 20.
    QTest::addRow("quotient between -1 and 0")
        << points({{10.0, 0}, {10.0015, 30}}) << 1 << QStringList{"10.001 20.00", "10.001 20.00"};
    // On paper 5.001 to 5.999 is 998 steps, but the quotient in doubles falls just short and is
    // cut to 997, so the last line is 5.998.
    QTest::addRow("997 steps, no line for the last millielectronvolt")
        << points({{5.0, 0}, {6.0, 10}}) << 998 << QStringList{"5.001 0.01", "5.998 9.98"};
    // A count of -1 leaves the number of lines unchecked. At 2.000 the first segment, from 1 to 3,
    // is taken although a point lies at 2, which gives 10 and not 0.
    QTest::addRow("energies out of order")
        << points({{1, 0}, {3, 20}, {2, 0}, {4, 20}}) << -1
        << QStringList{"1.001 0.01", "3.999 19.99", "2.000 10.00", "3.000 20.00", "3.200 12.00"};
    // The grid starts from the first energy and is not moved to round values, so a fourth decimal
    // stays in every line.
    QTest::addRow("first energy with four decimals: the grid as it lies")
        << points({{10.0004, 0}, {10.0104, 100}}) << -1
        << QStringList{"10.0014 10.00", "10.0094 90.00", "10.0024 20.00"};
    // At 1000.001, a quarter of the way from 0.00001 to 0.05, the value is 0.0125075 and is
    // written as 0.01251; two decimals would leave just 0.01.
    QTest::addRow("infrared intensities keep four significant digits")
        << points({{1000.0, 1e-5}, {1000.004, 0.05}, {1000.008, 2e-5}}) << 7
        << QStringList{"1000.001 0.01251", "1000.007 0.01252", "1000.004 0.05", "1000.005 0.03751"};
}

void TestSpectrumMath::resample()
{
    QFETCH(QList<QPointF>, input);
    QFETCH(int, count);
    QFETCH(QStringList, someLines);

    QString text;
    QCOMPARE(SpectrumMath::resampledText(input, &text), Status::Done);
    const QStringList lines = text.split(u'\n');
    if (count >= 0)
        QCOMPARE(lines.size(), count);
    QCOMPARE(lines.first(), someLines.at(0));
    QCOMPARE(lines.last(), someLines.at(1));
    for (const QString& line : someLines)
        QVERIFY2(lines.contains(line), qPrintable(line));
}

// The expected decimals follow those of the first energy, with at least three and at most nine: 10
// gives 3, 0.000015 gives 6, and ten decimals are held to 9.
void TestSpectrumMath::resampledEnergiesStayDistinct_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<int>("decimals");
    QTest::addRow("whole electronvolts") << 10.0 << 3;
    QTest::addRow("three decimals") << 7.125 << 3;
    QTest::addRow("four decimals") << 10.0004 << 4;
    QTest::addRow("five decimals") << 10.00045 << 5;
    QTest::addRow("six decimals") << 123.456789 << 6;
    QTest::addRow("in exponent notation") << 1.5e-5 << 6;
    QTest::addRow("more than nine decimals") << 10.0000000001 << 9;
}

void TestSpectrumMath::resampledEnergiesStayDistinct()
{
    QFETCH(double, first);
    QFETCH(int, decimals);

    const QList<QPointF> input = points({{first, 1}, {first + 0.3, 2}, {first + 0.5, -1}});
    QString text;
    QCOMPARE(SpectrumMath::resampledText(input, &text), Status::Done);
    std::vector<double> energies;
    std::vector<double> intensities;
    // Fetches the unrounded grid for the same points, against which each written energy is
    // measured.
    SpectrumMath::resample({first, first + 0.3, first + 0.5}, {1, 2, -1}, &energies, &intensities);
    const QStringList lines = text.split(u'\n');
    QCOMPARE(std::size_t(lines.size()), energies.size());
    // Half a unit of the last decimal, 0.0005 for three decimals, is the most that correct
    // rounding can shift a value. The tiny factor allows for errors in the comparison itself.
    const double halfUnit = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
    QString previous;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString energy = lines[i].section(u' ', 0, 0);
        // Comparing neighbours is enough, because the grid energies rise.
        QVERIFY2(energy != previous, qPrintable(energy));
        QCOMPARE(energy.size() - energy.indexOf(u'.') - 1, decimals);
        QVERIFY2(std::fabs(energy.toDouble() - energies[std::size_t(i)]) <= halfUnit,
                 qPrintable(energy));
        previous = energy;
    }
}

void TestSpectrumMath::normalizeKeepsEnergies()
{
    // Energies typed with at most four decimals, as today's texts hold them,
    // and energies of any precision.
    QRandomGenerator random(1618);
    QList<QPointF> input;
    // Even entries have four decimals, from 0 to 9999.9999, and pass through text so that each is
    // the double nearest to its decimal form. Odd entries lie between 5 and 25 with arbitrary
    // digits.
    for (int i = 0; i < 20000; ++i) {
        const double energy =
            i % 2 == 0 ? QString::number(random.bounded(100000000) / 1e4, 'f', 4).toDouble()
                       : 5 + random.generateDouble() * 20;
        input.append({energy, random.generateDouble() * 100 - 1});
    }
    QString text;
    QCOMPARE(SpectrumMath::normalizedText(input, &text), NormalizeStatus::Done);
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), input.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double energy = input[i].x();
        const QString written = lines[i].section(u' ', 0, 0);
        const double read = written.toDouble();
        // The written energy must read back as the very same double, not just a close one.
        QVERIFY2(std::memcmp(&read, &energy, sizeof read) == 0, qPrintable(lines[i]));
        // Energies typed with four decimals keep that form, including trailing zeros.
        if (i % 2 == 0)
            QCOMPARE(written, QString::number(energy, 'f', 4));
        // An intensity may read as 0 only if the input was 0, so small values must not be rounded
        // away.
        QVERIFY2((lines[i].section(u' ', 1, 1).toDouble() == 0) == (input[i].y() == 0),
                 qPrintable(lines[i]));
    }
}

void TestSpectrumMath::closePointCount_data()
{
    QTest::addColumn<QList<QPointF>>("input");
    QTest::addColumn<int>("count");
    QTest::addRow("no points") << QList<QPointF>() << 0;
    QTest::addRow("one point") << points({{10, 1}}) << 0;
    // In doubles 10.001 - 10.000 comes out slightly below 0.001, so a plain comparison with the
    // step would wrongly count these points.
    QTest::addRow("1 meV apart in decimal")
        << points({{10.000, 1}, {10.001, 2}, {10.002, 3}, {10.003, 4}}) << 0;
    QTest::addRow("1 meV apart at 1000 eV")
        << points({{1000.000, 1}, {1000.001, 2}, {1000.002, 3}}) << 0;
    // Five points form four close neighbouring pairs.
    QTest::addRow("10 µeV apart")
        << points({{12.34561, 1}, {12.34562, 2}, {12.34563, 4}, {12.34564, 2}, {12.34565, 1}}) << 4;
    // The gap is a millionth of an eV short of the step and still counts, so the allowance for
    // rounding has to be smaller than that.
    QTest::addRow("just below a step") << points({{10, 1}, {10.000999, 2}}) << 1;
    QTest::addRow("repeated energies") << points({{1, 1}, {1, 2}, {2, 3}}) << 1;
    QTest::addRow("descending, close") << points({{2, 1}, {1.9995, 2}, {1, 3}}) << 1;
}

void TestSpectrumMath::closePointCount()
{
    QFETCH(QList<QPointF>, input);
    QFETCH(int, count);
    QCOMPARE(SpectrumMath::closePointCount(input), qsizetype(count));
}

void TestSpectrumMath::resampleRefuses_data()
{
    QTest::addColumn<QList<QPointF>>("input");
    QTest::addColumn<Status>("status");

    QTest::addRow("one point") << points({{10, 1}}) << Status::EmptyGrid;
    QTest::addRow("last energy below the first") << points({{11, 1}, {10, 2}}) << Status::EmptyGrid;
    // Start is 0.001 and end is 0, which makes the quotient exactly -1 and the step count
    // negative. It is the boundary to the case of -0.5, which still gives one point.
    QTest::addRow("last energy one step above the first: the quotient is -1")
        << points({{0, 1}, {0.001, 2}}) << Status::EmptyGrid;
    QTest::addRow("last energy half a step above the first")
        << points({{10, 1}, {10.0005, 2}}) << Status::EmptyGrid;
    // The quotient of about -2e303 fits no integer type, and converting it would be undefined, so
    // it has to be judged as a double.
    QTest::addRow("a far lower last energy")
        << points({{1e300, 1}, {-1e300, 2}}) << Status::EmptyGrid;
    QTest::addRow("energies in meV: 200 million points")
        << points({{0, 1}, {200000, 2}}) << Status::TooManyPoints;
    // From 0.001 to 5000.001 there are 5,000,000 steps and so 5,000,001 points, one more than in
    // resampleLimit.
    QTest::addRow("one point beyond the limit")
        << points({{0, 1}, {5000.002, 2}}) << Status::TooManyPoints;
    // About 3e9 steps exceed 2,147,483,647, the largest 32-bit int.
    QTest::addRow("more steps than 32 bits count")
        << points({{0, 1}, {3e6, 2}}) << Status::TooManyPoints;
    // The difference of 3.4e308 already overflows to infinity before the division by the step.
    QTest::addRow("an infinite step count")
        << points({{-1.7e308, 1}, {1.7e308, 2}}) << Status::TooManyPoints;
    // The energies are ordinary, but the difference of the two intensities overflows during
    // interpolation.
    QTest::addRow("intensities near the largest double overflow")
        << points({{10, -1.7e308}, {10.01, 1.7e308}}) << Status::NotFinite;
    // Near 1e14 neighbouring doubles lie about 0.016 apart, so adding 0.001 changes nothing. The
    // first grid energy then equals both repeated energies, and the interpolation divides 0 by 0.
    QTest::addRow("repeated energies near 1e14 eV give 0 / 0")
        << points({{1e14, 1}, {1e14, 2}, {1e14 + 1, 3}}) << Status::NotFinite;
}

void TestSpectrumMath::resampleRefuses()
{
    QFETCH(QList<QPointF>, input);
    QFETCH(Status, status);

    QString text = QStringLiteral("untouched");
    QCOMPARE(SpectrumMath::resampledText(input, &text), status);
    QCOMPARE(text, QStringLiteral("untouched"));
}

void TestSpectrumMath::resampleLimit()
{
    // 0 to 5000.001 eV: 4,999,999 steps, exactly the most grid points allowed.
    const std::vector<double> x{0, 5000.001};
    const std::vector<double> y{0, 1};
    std::vector<double> energies;
    std::vector<double> intensities;
    QCOMPARE(SpectrumMath::resample(x, y, &energies, &intensities), Status::Done);
    // Both ends of the grid count, so there is one point more than there are steps.
    QCOMPARE(energies.size(), SpectrumMath::maxGridPoints);
}

void TestSpectrumMath::resampleMatchesDirectDefinition_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addRow("ascending energies") << true;
    QTest::addRow("energies in any order") << false;
}

void TestSpectrumMath::resampleMatchesDirectDefinition()
{
    QFETCH(bool, ascending);

    QRandomGenerator random(ascending ? 4711 : 815);
    for (int round = 0; round < 2000; ++round) {
        // Between 2 and 41 points; the reference could not take an empty vector.
        const int n = 2 + int(random.bounded(40u));
        const double span = 0.002 + random.generateDouble() * 0.5;
        std::vector<double> x(static_cast<std::size_t>(n));
        std::vector<double> y(static_cast<std::size_t>(n));
        // Half of the rounds take energies written with three decimals, so
        // that grid energies meet them exactly; repeated energies now and
        // then, and intensities of either sign.
        const bool onGrid = round % 2 == 0;
        for (int i = 0; i < n; ++i) {
            // About one point in five repeats the energy before it, which makes segments of zero
            // width.
            if (i > 0 && random.bounded(5u) == 0)
                x[i] = x[i - 1];
            else if (onGrid)
                x[i] = 10 + double(random.bounded(int(span * 1000) + 1)) / 1000;
            else
                x[i] = 10 + random.generateDouble() * span;
            y[i] = random.generateDouble() * 2000 - 500;
        }
        // Sorting the energies alone does no harm, as the intensities are random and belong to no
        // particular energy. Unsorted rounds can end below their first energy and so cover the
        // refusal too.
        if (ascending)
            std::sort(x.begin(), x.end());

        const auto expected = directResample(x, y);
        // Filled beforehand to show that the function replaces old contents, and empties both
        // vectors when it refuses.
        std::vector<double> energies{1.0};
        std::vector<double> intensities{1.0};
        const Status status = SpectrumMath::resample(x, y, &energies, &intensities);
        QCOMPARE(status, expected ? Status::Done : Status::EmptyGrid);
        if (expected) {
            // The round number in the message is enough to find the failing spectrum again, since
            // the seed is fixed.
            QVERIFY2(sameBits(energies, expected->first), qPrintable(QString::number(round)));
            QVERIFY2(sameBits(intensities, expected->second), qPrintable(QString::number(round)));
        } else {
            QVERIFY(energies.empty() && intensities.empty());
        }
    }
}

// Nothing here needs widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSpectrumMath)
#include "tst_spectrummath.moc"
