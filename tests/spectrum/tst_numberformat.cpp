#include "spectrum/numberformat.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr quint32 seed = 77031;
constexpr int maxDecimals = 9;

double fromBits(quint64 bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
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
    void generalMatchesToolkit();
    void pairsJoinTheirParts();
};

void TestNumberFormat::knownTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("general");

    QTest::addRow("negative zero") << -0.0 << 2 << "0.00"
                                   << "0";
    QTest::addRow("negative value rounding to zero") << -0.001 << 2 << "-0.00"
                                                     << "-0.001";
    QTest::addRow("tie rounds away from zero") << -0.125 << 2 << "-0.13"
                                               << "-0.125";
    QTest::addRow("tie in six digits") << 1234565.0 << 0 << "1234565"
                                       << "1.23457e+06";
    QTest::addRow("rounding carries into a new digit") << 999999.5 << 0 << "1000000"
                                                       << "1e+06";
    QTest::addRow("trailing zeros dropped") << 2.50 << 4 << "2.5000"
                                            << "2.5";
    QTest::addRow("small values in exponent notation") << 1.5e-5 << 3 << "0.000"
                                                       << "1.5e-05";
    QTest::addRow("not finite") << std::numeric_limits<double>::infinity() << 2 << "inf"
                                << "inf";
}

void TestNumberFormat::knownTexts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, general);

    QCOMPARE(NumberFormat::fixed(value, decimals), fixed);
    QCOMPARE(NumberFormat::general(value), general);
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

void TestNumberFormat::generalMatchesToolkit()
{
    const QList<double> values = awkwardValues();
    for (const double value : values) {
        const QString expected = QString::number(value, 'g', 6);
        const QString text = NumberFormat::general(value);
        if (text != expected) {
            QFAIL(qPrintable(QStringLiteral("%1: \"%2\" instead of \"%3\"")
                                 .arg(QString::number(value, 'g', 17), text, expected)));
        }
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
        QString general = QStringLiteral("before ");
        NumberFormat::appendGeneralPair(&general, first, second);
        QCOMPARE(general, QStringLiteral("before ") + QString::number(first, 'g', 6) +
                              QStringLiteral("; ") + QString::number(second, 'g', 6));
    }
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
