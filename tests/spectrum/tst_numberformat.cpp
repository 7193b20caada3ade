#include "spectrum/numberformat.h"
#include "spectrum/pointtext.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {
constexpr quint32 seed = 77031;
constexpr int maxDecimals = 9;

double fromBits(quint64 bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The count of mantissa digits from the first to the last non-zero one.
int significantDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c == u'e')
            break;
        if (c.isDigit())
            digits += c;
    }
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return int(digits.size());
}

// Values whose text is hard to get right: signs and zeros, exact ties at
// every decimal count (multiples of powers of one half), their neighbours,
// the borders between fixed and exponent notation, six-digit carries, the
// magnitudes where the fast paths end, and random bit patterns and decimals.
QList<double> awkwardValues()
{
    QList<double> values = {0.0,
                            -0.0,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -0.001,
                            -0.004,
                            -0.005,
                            -0.0049999,
                            -1e-300,
                            0.125,
                            -0.125,
                            2.5,
                            1.005,
                            999999.5,
                            9999995.0,
                            1234565.0,
                            100000.5,
                            0.0009999995,
                            9.999995e-5,
                            9.9999949999e-5,
                            1e-5,
                            1e-4,
                            0.0001,
                            1e15,
                            1e18,
                            4503599627370495.5,
                            9007199254740993.0,
                            123456789012345678.0};
    for (int exponent = -30; exponent <= 30; ++exponent) {
        for (const double mantissa : {1.0, 1.2, 1.23456, 1.234565, 9.99999, 9.999995, 5.0}) {
            const double value = mantissa * std::pow(10.0, exponent);
            values << value << -value << std::nextafter(value, 0.0)
                   << std::nextafter(value, 2 * value);
        }
    }
    for (int shift = 1; shift <= 30; ++shift) {
        for (int odd = 1; odd < 64; odd += 2) {
            const double value = std::ldexp(odd, -shift) + odd;
            values << value << -value << std::nextafter(value, 0.0)
                   << std::nextafter(value, 2 * value);
        }
    }
    QRandomGenerator random(seed);
    // Most random bit patterns are far outside the fast range: a few suffice.
    for (int i = 0; i < 3000; ++i)
        values << fromBits(random.generate64());
    for (int i = 0; i < 40000; ++i) {
        const double decimal = double(qint64(random.bounded(2000000001u)) - 1000000000) /
                               std::pow(10.0, random.bounded(12));
        values << decimal << decimal * 1e4 << decimal / 1e4;
        values << random.generateDouble() * std::pow(10.0, int(random.bounded(40u)) - 20);
    }
    return values;
}
} // namespace

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void knownTexts_data();
    void knownTexts();
    void fixedMatchesToolkit();
    void shortestReadsBack();
    void pairsJoinTheirParts();
};

void TestNumberFormat::knownTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("shortest");

    QTest::addRow("negative zero keeps its sign") << -0.0 << 2 << "0.00"
                                                  << "-0";
    QTest::addRow("negative value rounding to zero") << -0.001 << 2 << "-0.00"
                                                     << "-0.001";
    QTest::addRow("tie rounds away from zero") << -0.125 << 2 << "-0.13"
                                               << "-0.125";
    QTest::addRow("seven digits stay plain") << 1234565.0 << 0 << "1234565"
                                             << "1234565";
    QTest::addRow("fixed rounding carries into a new digit") << 999999.5 << 0 << "1000000"
                                                             << "999999.5";
    QTest::addRow("six digits before the point") << 100000.0 << 1 << "100000.0"
                                                 << "100000";
    QTest::addRow("a million in exponent notation") << 1e6 << 0 << "1000000"
                                                    << "1e+06";
    QTest::addRow("trailing zeros dropped") << 2.50 << 4 << "2.5000"
                                            << "2.5";
    QTest::addRow("eight significant digits") << 12.345678 << 4 << "12.3457"
                                              << "12.345678";
    QTest::addRow("seventeen significant digits") << 0.1 + 0.2 << 2 << "0.30"
                                                  << "0.30000000000000004";
    QTest::addRow("1e-4 still plain") << 1e-4 << 5 << "0.00010"
                                      << "0.0001";
    QTest::addRow("small values in exponent notation") << 1.5e-5 << 3 << "0.000"
                                                       << "1.5e-05";
    QTest::addRow("smallest denormal") << 5e-324 << 2 << "0.00"
                                       << "5e-324";
    QTest::addRow("largest denormal") << 2.2250738585072009e-308 << 2 << "0.00"
                                      << "2.225073858507201e-308";
    QTest::addRow("three exponent digits") << 1e-300 << 2 << "0.00"
                                           << "1e-300";
    QTest::addRow("integer above 2^53") << 9007199254740994.0 << 0 << "9007199254740994"
                                        << "9007199254740994";
    QTest::addRow("2^64") << 1.8446744073709552e19 << 0 << "18446744073709551616"
                          << "1.8446744073709552e+19";
    QTest::addRow("not finite") << std::numeric_limits<double>::infinity() << 2 << "inf"
                                << "inf";
}

void TestNumberFormat::knownTexts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, shortest);

    QCOMPARE(NumberFormat::fixed(value, decimals), fixed);
    QCOMPARE(NumberFormat::shortest(value), shortest);
}

void TestNumberFormat::fixedMatchesToolkit()
{
    const QList<double> values = awkwardValues();
    for (const double value : values) {
        for (int decimals = 0; decimals <= maxDecimals; ++decimals) {
            const QString expected = QString::number(value, 'f', decimals);
            const QString text = NumberFormat::fixed(value, decimals);
            if (text != expected) {
                QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: \"%3\" instead of \"%4\"")
                                     .arg(QString::number(value, 'g', 17))
                                     .arg(decimals)
                                     .arg(text, expected)));
            }
        }
    }
}

void TestNumberFormat::shortestReadsBack()
{
    QList<double> values = awkwardValues();
    // Numbers of six significant digits, as files written with that rule hold them.
    QRandomGenerator random(seed);
    for (int i = 0; i < 100000; ++i) {
        values << QStringLiteral("%1e%2")
                      .arg(random.bounded(1, 1000000))
                      .arg(int(random.bounded(80u)) - 40)
                      .toDouble();
    }
    for (const double value : std::as_const(values)) {
        if (!std::isfinite(value))
            continue;
        const QString text = NumberFormat::shortest(value);
        const QString sixDigits = QString::number(value, 'g', 6);
        const QString toolkitShortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
        const std::optional<QPointF> point = PointText::parseLine(text + QStringLiteral("; 1"));
        const auto failure = [&](const char* what) {
            return qPrintable(QStringLiteral("%1: \"%2\" %3")
                                  .arg(QString::number(value, 'g', 17), text, QLatin1String(what)));
        };
        QVERIFY2(point && sameBits(point->x(), value), failure("does not read back"));
        QVERIFY2(significantDigits(text) == significantDigits(toolkitShortest),
                 failure("is not the shortest"));
        // Subnormal values read back from six digits that are not their shortest.
        if (std::isnormal(value) && sixDigits.toDouble() == value)
            QVERIFY2(text == sixDigits, failure("differs from 'g' 6"));
    }
}

void TestNumberFormat::pairsJoinTheirParts()
{
    const double huge = 1e300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [first, second] :
         {std::pair{10.0, 5.25}, {huge, 1.0}, {1.0, huge}, {-0.0, nan}, {nan, -0.125}}) {
        QString fixed = QStringLiteral("before ");
        NumberFormat::appendFixedPair(&fixed, first, 4, second, 2);
        QCOMPARE(fixed, QStringLiteral("before ") + QString::number(first, 'f', 4) + u' ' +
                            QString::number(second, 'f', 2));
        QString shortest = QStringLiteral("before ");
        NumberFormat::appendShortestPair(&shortest, first, second);
        QCOMPARE(shortest, QStringLiteral("before ") + NumberFormat::shortest(first) +
                               QStringLiteral("; ") + NumberFormat::shortest(second));
    }
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
