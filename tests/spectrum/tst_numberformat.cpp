/*
 * Checks the number texts of NumberFormat in three ways: against tables of known texts, against
 * Qt's own conversions, and by reading a text back. The table tests take their rows from a _data
 * slot of the same name, while the sweep tests draw on awkwardValues(), one large list of doubles
 * built from a fixed seed. The sweeps over shortest and exactFixed compare bit patterns, so a lost
 * sign of zero counts as a failure. pairsJoinTheirParts builds on the single-number functions that
 * the other tests check, and asks only that the append functions join the same texts.
 */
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
// The seed is fixed so that a failing value turns up again on the next run. Changing the seed, or
// the number or order of the draws in awkwardValues(), changes the values that follow.
constexpr quint32 seed = 77031;
// Inclusive: fixedMatchesToolkit tries the ten decimal counts from 0 to 9.
constexpr int maxDecimals = 9;

// Copies the bytes because reading an integer through a double pointer is undefined behaviour. The
// result may be a NaN, an infinity or a subnormal, so tests that need a finite number filter with
// std::isfinite.
double fromBits(quint64 bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Stricter than ==: 0.0 and -0.0 compare equal with == but differ here in the sign bit, and a NaN
// matches itself if its bits are the same.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The count of mantissa digits from the first to the last non-zero one.
int significantDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        // Digits of the exponent do not count: "1.5e-05" leaves "15" and gives 2.
        if (c == u'e')
            break;
        if (c.isDigit())
            digits += c;
    }
    // Zeros at either end only place the decimal point. Without them the count does not depend on
    // the notation: "1000000", "1e+06" and "0.0001" all give 1. A zero loses all its digits and
    // gives 0.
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
    // Each product goes in with its negative and its two neighbouring doubles. The first nextafter
    // steps towards zero and the second away from it, because 2 * value lies beyond value.
    for (int exponent = -30; exponent <= 30; ++exponent) {
        for (const double mantissa : {1.0, 1.2, 1.23456, 1.234565, 9.99999, 9.999995, 5.0}) {
            const double value = mantissa * std::pow(10.0, exponent);
            values << value << -value << std::nextafter(value, 0.0)
                   << std::nextafter(value, 2 * value);
        }
    }
    // A fraction of shift binary places has exactly shift decimals, the last one a 5, so it is a
    // tie when rounded to shift - 1 decimals: odd 1 and shift 3 give 1.125, halfway between 1.12
    // and 1.13. The sum fits well within the 53 bits of a double, so the tie is exact.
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
        // The cast to qint64 comes before the subtraction because the drawn number is unsigned and
        // would wrap instead of going negative. The integer runs from -1e9 to 1e9 and is divided
        // by a power of ten from 1 to 1e11.
        const double decimal = double(qint64(random.bounded(2000000001u)) - 1000000000) /
                               std::pow(10.0, random.bounded(12));
        values << decimal << decimal * 1e4 << decimal / 1e4;
        // Casting to int first gives exponents from -20 to 19; an unsigned difference would wrap.
        values << random.generateDouble() * std::pow(10.0, int(random.bounded(40u)) - 20);
    }
    return values;
}
} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the
// table for the slot whose name it extends. A renamed test therefore needs its _data slot renamed
// with it.
class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void knownTexts_data();
    void knownTexts();
    void fixedMatchesToolkit();
    void shortestReadsBack();
    void shortestDecimals_data();
    void shortestDecimals();
    void exactFixedKeepsTheValue_data();
    void exactFixedKeepsTheValue();
    void exactFixedMatchesToolkit();
    void intensityTexts_data();
    void intensityTexts();
    void intensityMatchesToolkitRounding();
    void pairsJoinTheirParts();
};

void TestNumberFormat::knownTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("shortest");

    // Only the shortest text keeps the sign of -0.0. The fixed text drops it, whereas a negative
    // value that merely rounds to zero, as in the next row, keeps its minus.
    QTest::addRow("negative zero keeps its sign") << -0.0 << 2 << "0.00"
                                                  << "-0";
    QTest::addRow("negative value rounding to zero") << -0.001 << 2 << "-0.00"
                                                     << "-0.001";
    // 0.125 is exact in binary, so this is a true tie: rounding half to even would give "-0.12".
    QTest::addRow("tie rounds away from zero") << -0.125 << 2 << "-0.13"
                                               << "-0.125";
    QTest::addRow("seven digits stay plain") << 1234565.0 << 0 << "1234565"
                                             << "1234565";
    QTest::addRow("fixed rounding carries into a new digit") << 999999.5 << 0 << "1000000"
                                                             << "999999.5";
    QTest::addRow("six digits before the point") << 100000.0 << 1 << "100000.0"
                                                 << "100000";
    // One digit is enough for 1e6, so its text is that of the 'g' format with six digits, which
    // turns to exponent notation here. 1234565 above needs seven digits and stays plain.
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
    // The literal has 17 digits, but 16 already identify this double, so the shortest text ends in
    // 7201.
    QTest::addRow("largest denormal") << 2.2250738585072009e-308 << 2 << "0.00"
                                      << "2.225073858507201e-308";
    QTest::addRow("three exponent digits") << 1e-300 << 2 << "0.00"
                                           << "1e-300";
    QTest::addRow("integer above 2^53") << 9007199254740994.0 << 0 << "9007199254740994"
                                        << "9007199254740994";
    // All 20 digits of the fixed text are exact, since 2^64 is a power of two. The shortest text
    // has 17 digits against a decimal exponent of 19 and uses exponent notation; the row above has
    // 16 digits against an exponent of 15 and stays plain.
    QTest::addRow("2^64") << 1.8446744073709552e19 << 0 << "18446744073709551616"
                          << "1.8446744073709552e+19";
    QTest::addRow("not finite") << std::numeric_limits<double>::infinity() << 2 << "inf"
                                << "inf";
}

// QFETCH finds a column by the name of the variable and checks its type, so both must agree with
// the addColumn calls in the _data slot.
void TestNumberFormat::knownTexts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, fixed);
    QFETCH(QString, shortest);

    QCOMPARE(NumberFormat::fixed(value, decimals), fixed);
    QCOMPARE(NumberFormat::shortest(value), shortest);
}

// Infinities and NaN stay in, unlike in the sweeps over the other formats. The message is built
// only on a mismatch, because the loops make over 1.6 million comparisons.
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
    // Integers from 1 to 999999 with exponents from -40 to 39. Converting the decimal text gives
    // the double nearest to it, which multiplying by a rounded power of ten could miss.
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
        // For the smallest denormal this is "4.94066e-324", which reads back although "5e-324"
        // does too. The isnormal condition below leaves such values out, and zeros with them.
        const QString sixDigits = QString::number(value, 'g', 6);
        const QString toolkitShortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
        const std::optional<QPointF> point = PointText::parseLine(text + QStringLiteral("; 1"));
        const auto failure = [&](const char* what) {
            return qPrintable(QStringLiteral("%1: \"%2\" %3")
                                  .arg(QString::number(value, 'g', 17), text, QLatin1String(what)));
        };
        QVERIFY2(point && sameBits(point->x(), value), failure("does not read back"));
        // Only the number of digits has to agree with Qt's shortest form; the notation may differ.
        QVERIFY2(significantDigits(text) == significantDigits(toolkitShortest),
                 failure("is not the shortest"));
        // Subnormal values read back from six digits that are not their shortest.
        if (std::isnormal(value) && sixDigits.toDouble() == value)
            QVERIFY2(text == sixDigits, failure("differs from 'g' 6"));
    }
}

void TestNumberFormat::shortestDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addRow("integer") << 10.0 << 0;
    QTest::addRow("zero") << 0.0 << 0;
    QTest::addRow("three decimals") << 10.001 << 3;
    QTest::addRow("four decimals") << 10.0004 << 4;
    QTest::addRow("negative") << -2.25 << 2;
    // Written out this is 0.000015, so six decimals count, though the exponent text "1.5e-05"
    // shows one digit after the point.
    QTest::addRow("exponent notation") << 1.5e-5 << 6;
    QTest::addRow("large integer in exponent notation") << 1e20 << 0;
    QTest::addRow("seventeen digits") << 0.1 + 0.2 << 17;
}

void TestNumberFormat::shortestDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QCOMPARE(NumberFormat::shortestDecimals(value), decimals);
}

void TestNumberFormat::exactFixedKeepsTheValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("at most four decimals: the fixed text") << 10.5 << "10.5000";
    QTest::addRow("four decimals") << 12.3456 << "12.3456";
    QTest::addRow("five decimals: the shortest text") << 12.34561 << "12.34561";
    // Four decimals would give "-0.0000", which reads back as negative zero, so the shortest text
    // is used instead.
    QTest::addRow("small value that four decimals lose") << -0.00001 << "-1e-05";
    QTest::addRow("integer above 2^53") << 9007199254740994.0 << "9007199254740994.0000";
    QTest::addRow("above 2^53, not an integer in four decimals")
        << 1.8446744073709552e19 << "18446744073709551616.0000";
    // The fixed text of -0.0 has no sign and would read back as 0.0, so this zero takes the
    // shortest text.
    QTest::addRow("negative zero keeps its sign") << -0.0 << "-0";
}

void TestNumberFormat::exactFixedKeepsTheValue()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::exactFixed(value, 4), text);
}

void TestNumberFormat::exactFixedMatchesToolkit()
{
    for (const double v : awkwardValues()) {
        if (!std::isfinite(v))
            continue;
        const QString exact = NumberFormat::exactFixed(v, 4);
        const QString fixed = QString::number(v, 'f', 4);
        // The fixed text may stand only if it reads back to the same bits. For 12.34561 it is
        // "12.3456", which is another double, so shortest must be used.
        const bool fixedKeeps = sameBits(fixed.toDouble(), v);
        if (exact != (fixedKeeps ? fixed : NumberFormat::shortest(v))) {
            QFAIL(qPrintable(QStringLiteral("%1: \"%2\"").arg(QString::number(v, 'g', 17), exact)));
        }
    }
}

void TestNumberFormat::intensityTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::addRow("from 10 on: two decimals") << 250.0 << "250.00";
    QTest::addRow("1000") << 1000.0 << "1000.00";
    QTest::addRow("more than four digits from 10 on") << 12345.678 << "12345.68";
    QTest::addRow("negative") << -2000.0 << "-2000.00";
    QTest::addRow("huge, left to the toolkit") << 1e20 << "100000000000000000000.00";
    QTest::addRow("four digits, zeros beyond two decimals dropped") << 5.0 << "5.00";
    QTest::addRow("two decimals suffice") << 9.98 << "9.98";
    QTest::addRow("three decimals") << 1.2355 << "1.236";
    QTest::addRow("rounded as the fixed format rounds: 1.2345 lies below the tie")
        << 1.2345 << "1.234";
    QTest::addRow("just below 9.9995 keeps three decimals") << 9.99949 << "9.999";
    // Rounding to four digits comes before the choice of format: 9.9996 becomes 10.00 and takes
    // the two decimals of values from 10 on, while 9.99949 above stays 9.999.
    QTest::addRow("9.9996 rounds up to a fifth digit") << 9.9996 << "10.00";
    QTest::addRow("negative, rounding up to a fifth digit") << -9.9996 << "-10.00";
    QTest::addRow("float noise on 0.01") << 0.1 * 0.1 << "0.01";
    QTest::addRow("small, four digits") << 0.0001234 << "0.0001234";
    QTest::addRow("small negative") << -0.001 << "-0.001";
    QTest::addRow("nine decimals") << 1.234e-6 << "0.000001234";
    // The same holds at the lower border: 9.9996e-7 rounds to 1.000e-06 and keeps the fixed
    // format, while 9.9994e-7 in the next row stays below it.
    QTest::addRow("rounding up to 1e-6 stays fixed") << 9.9996e-7 << "0.000001";
    QTest::addRow("below 1e-6: exponent notation") << 9.9994e-7 << "9.999e-07";
    QTest::addRow("exponent notation, four digits") << 1.234e-7 << "1.234e-07";
    QTest::addRow("exponent notation, zeros dropped") << -1e-7 << "-1e-07";
    QTest::addRow("tiny, left to the toolkit") << 1.23456e-300 << "1.235e-300";
    QTest::addRow("smallest denormal") << 5e-324 << "4.941e-324";
    QTest::addRow("zero") << 0.0 << "0.00";
    QTest::addRow("negative zero has no sign") << -0.0 << "0.00";
    QTest::addRow("not finite") << std::numeric_limits<double>::infinity() << "inf";
}

void TestNumberFormat::intensityTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::intensity(value), text);
}

void TestNumberFormat::intensityMatchesToolkitRounding()
{
    // The same text built from the toolkit's pieces: where four significant
    // digits reach 10, its fixed format with two decimals; else its exponent
    // format with three decimals gives the decimal exponent, and from it the
    // fixed format with enough decimals for four digits, or, beyond nine
    // decimals, the exponent format itself; zeros trimmed.
    const auto expected = [](double value) {
        // True for -0.0 as well, so both zeros expect the text without a sign.
        if (value == 0)
            return QStringLiteral("0.00");
        QString scientific = QString::number(value, 'e', 3);
        // The exponent is read after rounding to four digits: 9.9996 gives "1.000e+01" and
        // exponent 1, but 9.99949 gives "9.999e+00" and exponent 0.
        const int exponent = scientific.mid(scientific.indexOf(u'e') + 1).toInt();
        if (exponent >= 1)
            return QString::number(value, 'f', 2);
        // Four significant digits need 3 - exponent decimals: 0.0001234 has exponent -4 and takes
        // 7.
        const int decimals = 3 - exponent;
        if (decimals > 9) {
            QString mantissa = scientific.left(scientific.indexOf(u'e'));
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(u'.'))
                mantissa.chop(1);
            // More than nine decimals means an exponent of -7 or below, so the minus can be
            // written out and -exponent is positive. It is padded to two digits, as in
            // "1.234e-07".
            return mantissa + QStringLiteral("e-") +
                   QStringLiteral("%1").arg(-exponent, 2, 10, QLatin1Char('0'));
        }
        QString fixed = QString::number(value, 'f', decimals);
        // At most decimals - 2 zeros go, so two decimals remain: "5.000" becomes "5.00", while
        // "0.01000" loses three zeros and ends as "0.01".
        for (int dropped = 0; dropped < decimals - 2 && fixed.endsWith(u'0'); ++dropped)
            fixed.chop(1);
        return fixed;
    };
    for (const double value : awkwardValues()) {
        if (!std::isfinite(value))
            continue;
        const QString text = NumberFormat::intensity(value);
        const auto failure = [&](const char* what) {
            return qPrintable(QStringLiteral("%1: \"%2\" %3")
                                  .arg(QString::number(value, 'g', 17), text, QLatin1String(what)));
        };
        QVERIFY2(text == expected(value), failure("differs from the toolkit's pieces"));
        bool ok = false;
        const double back = text.toDouble(&ok);
        // The last condition rejects a text such as "-0.00", which reads back as negative zero.
        QVERIFY2(ok && (back == 0) == (value == 0) && !(back == 0 && std::signbit(back)),
                 failure("turns a value into 0 or 0 into a value"));
    }
}

void TestNumberFormat::pairsJoinTheirParts()
{
    const double huge = 1e300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the first entry names std::pair; the element type is deduced from it and the plain
    // braces convert to it. The pairs put very long texts, such as the 305 characters of 1e300
    // with three decimals, and NaN on either side. Texts are compared, so NaN needs no special
    // case.
    for (const auto& [first, second] : {std::pair{10.0, 5.25},
                                        {10.00005, 1e-9},
                                        {huge, 1.0},
                                        {1.0, huge},
                                        {-0.0, nan},
                                        {nan, -0.125},
                                        {1e-300, 1e-300}}) {
        // The string starts out non-empty because the functions append: the text already there
        // must survive.
        QString fixed = QStringLiteral("before ");
        NumberFormat::appendPoint(&fixed, first, 3, NumberFormat::EnergyText::Fixed, second);
        QCOMPARE(fixed, QStringLiteral("before ") + NumberFormat::fixed(first, 3) + u' ' +
                            NumberFormat::intensity(second));
        QString exact = QStringLiteral("before ");
        // With four decimals 10.00005 does not read back, so this call also covers the change to
        // the shortest text inside a pair.
        NumberFormat::appendPoint(&exact, first, 4, NumberFormat::EnergyText::Exact, second);
        QCOMPARE(exact, QStringLiteral("before ") + NumberFormat::exactFixed(first, 4) + u' ' +
                            NumberFormat::intensity(second));
        QString shortest = QStringLiteral("before ");
        NumberFormat::appendShortestPair(&shortest, first, second);
        QCOMPARE(shortest, QStringLiteral("before ") + NumberFormat::shortest(first) +
                               QStringLiteral("; ") + NumberFormat::shortest(second));
    }
}

// Starts a QCoreApplication without a GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
