#include "spectrum/pointtext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace {
// Gives the bit pattern for comparisons, because QCOMPARE on doubles allows a small relative
// difference and would accept a value that is one rounding step off.
quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The definition the single scan must reproduce.
std::optional<double> referenceNumber(const QString& token)
{
    bool ok = false;
    const double value = token.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QPointF> referenceLine(const QString& line)
{
    static const QRegularExpression separator(QStringLiteral("[,;\\s]+"));
    // Skipping empty parts lets separators stand at either end: ";1.5  2;" still gives two parts.
    const QStringList parts = line.split(separator, Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> x = referenceNumber(parts.at(0));
    const std::optional<double> y = referenceNumber(parts.at(1));
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

QString describe(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

// Tokens and lines built from the pieces that matter to either side: every
// form of decimal notation, the words toDouble knows, separators, and the
// Unicode spaces that toDouble trims but that do not separate.
int pick(QRandomGenerator& random, int count)
{
    // Gives 0 to count - 1, so count has to be positive. A caller choosing a position to insert at
    // passes size + 1, which also works for an empty text.
    return int(random.bounded(quint32(count)));
}

// A count of 0 gives an empty string, and leading zeros are possible. generatedNumber uses both to
// leave out a part of a number or to lengthen it without changing its value.
QString digits(QRandomGenerator& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + pick(random, 10));
    return text;
}

QString unicodeSpace(QRandomGenerator& random)
{
    static const char16_t spaces[] = {0x00A0, 0x2028, 0x2029, 0x3000, 0x0085, 0x1680, 0x2000};
    return QString(QChar(spaces[pick(random, int(std::size(spaces)))]));
}

QString separatorRun(QRandomGenerator& random)
{
    // All of these match the separator expression, line ends included. A run has one to three
    // characters, and about one in ten is a Unicode space instead. A run made only of those does
    // not separate, so it joins two tokens into one.
    static const char16_t separators[] = {u' ', u',', u';', u'\t', u'\v', u'\f', u'\r', u'\n'};
    QString text;
    const int count = 1 + pick(random, 3);
    for (int i = 0; i < count; ++i) {
        text += pick(random, 10) == 0
                    ? unicodeSpace(random)
                    : QString(QChar(separators[pick(random, int(std::size(separators)))]));
    }
    return text;
}

QString soup(QRandomGenerator& random, int count)
{
    static const QString alphabet = QStringLiteral("0123456789+-.eE,; \tnaifxX\u00A0\u2028\u3000");
    QString text;
    for (int i = 0; i < count; ++i)
        text += alphabet.at(pick(random, int(alphabet.size())));
    return text;
}

QString generatedNumber(QRandomGenerator& random)
{
    static const QStringList signs = {QString(),
                                      QString(),
                                      QStringLiteral("-"),
                                      QStringLiteral("+"),
                                      QStringLiteral("+-"),
                                      QStringLiteral("--")};
    // The lengths lie on both sides of two limits: 17 significant digits identify any double, and
    // 19 digits always fit into an unsigned 64-bit integer while 20 may not.
    static const int lengths[] = {0, 1, 2, 3, 4, 6, 15, 16, 17, 19, 20, 25, 40, 70};
    // 10^22 is the largest power of ten that a double holds exactly. From 307 to 325 the exponents
    // pass the limits of the range: 1e309 overflows and 1e-325 underflows.
    static const int exponents[] = {0,   1,   2,   3,   5,   20,  22,  23, 300,
                                    307, 308, 309, 320, 323, 324, 325, 400};
    // Draws anew on each call, so the digits before and after the point vary independently. Both
    // may be empty, which leaves a bare point or no digits at all.
    const auto length = [&] { return lengths[pick(random, int(std::size(lengths)))]; };

    // Three times in four only the first four entries are used: no sign twice, minus and plus. The
    // malformed "+-" and "--" thus appear in about one number in twelve, and most numbers remain
    // able to parse.
    QString text = signs.at(pick(random, pick(random, 4) == 0 ? int(signs.size()) : 4));
    if (pick(random, 4) == 0)
        text += QString(pick(random, 5), u'0');
    text += digits(random, length());
    if (pick(random, 3) != 0)
        text += u'.';
    text += digits(random, length());
    if (pick(random, 2) == 0) {
        text += pick(random, 2) == 0 ? u'e' : u'E';
        text += signs.at(pick(random, 4));
        // A third of the exponents have zero to five random digits. None at all gives an
        // incomplete form such as "1e", which must be rejected.
        text += pick(random, 3) == 0
                    ? digits(random, pick(random, 6))
                    : QString::number(exponents[pick(random, int(std::size(exponents)))]);
    }
    // One number in twenty gets a Unicode space. At either end it is trimmed and the number stays
    // valid; between two digits it makes the token fail.
    if (pick(random, 20) == 0)
        text.insert(pick(random, int(text.size()) + 1), unicodeSpace(random));
    return text;
}

// Picks a fixed word that random digits would hardly hit. 1.7976931348623158e308 still rounds to
// the largest double, while the same number ending in 9 overflows. "0." with 400 zeros and "1e400"
// is simply 0.1, so neither the exponent nor the digits alone decide the range. No expected values
// are listed, since the reference conversion supplies them.
QString specialToken(QRandomGenerator& random)
{
    static const QStringList words = {
        QStringLiteral("nan"),
        QStringLiteral("NaN"),
        QStringLiteral("+nan"),
        QStringLiteral("inf"),
        QStringLiteral("-inf"),
        QStringLiteral("+inf"),
        QStringLiteral("INF"),
        QStringLiteral("infinity"),
        QStringLiteral("0x1F"),
        QStringLiteral("1e400"),
        QStringLiteral("-1e400"),
        QStringLiteral("1e-400"),
        QStringLiteral("2e-324"),
        QStringLiteral("4.9e-324"),
        QStringLiteral("2.2250738585072011e-308"),
        QStringLiteral("1.7976931348623157e308"),
        QStringLiteral("1.7976931348623158e308"),
        QStringLiteral("1.7976931348623159e308"),
        QStringLiteral("9007199254740993"),
        QStringLiteral("9007199254740992"),
        QStringLiteral("1e22"),
        QStringLiteral("1e23"),
        QStringLiteral("-0"),
        QStringLiteral("-0.0e-999"),
        QStringLiteral("."),
        QStringLiteral("+"),
        QStringLiteral("5."),
        QStringLiteral(".5"),
        QStringLiteral("+.5"),
        QStringLiteral("1e"),
        QStringLiteral("1e+"),
        QStringLiteral("e5"),
        QStringLiteral("1e0000000000000000000000001"),
        QString(800, u'7'),
        QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e400"),
        QStringLiteral("\u00A01.5"),
        QStringLiteral("1.5\u3000"),
        QStringLiteral("\u0661"),
    };
    return words.at(pick(random, int(words.size())));
}

// One token in ten is a special word, one in ten is soup of one to eight characters, and the rest
// are generated numbers.
QString generatedToken(QRandomGenerator& random)
{
    switch (pick(random, 10)) {
    case 0:
        return specialToken(random);
    case 1:
        return soup(random, 1 + pick(random, 8));
    default:
        return generatedNumber(random);
    }
}

QString generatedLine(QRandomGenerator& random)
{
    if (pick(random, 8) == 0)
        return soup(random, pick(random, 20));
    QString text = pick(random, 3) == 0 ? separatorRun(random) : QString();
    // Zero to three tokens, so that lines with too few and too many numbers occur beside those
    // with two.
    const int tokens = pick(random, 4);
    for (int i = 0; i < tokens; ++i) {
        if (i > 0)
            text += separatorRun(random);
        text += generatedToken(random);
    }
    if (pick(random, 3) == 0)
        text += separatorRun(random);
    return text;
}

// A fixed seed repeats the same tokens and lines on each run, so a reported failure can be
// reproduced.
constexpr quint32 seed = 20240611;
constexpr int generatedCount = 100000;
} // namespace

class TestPointText : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data();
    void parseLine();
    void negativeZeroKeepsItsSign();
    void pointsKeepTextOrder();
    void takeText_data();
    void takeText();
    void numbersMatchToolkitConversion();
    void linesMatchSeparatorDefinition();
    void documentTextMatchesPlainText();
};

// The accepted rows come first, then the rejected ones. The columns x and y hold the exact doubles
// that the parser must return.
void TestPointText::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    QTest::addRow("comma and space") << QStringLiteral("1.5, 2") << true << 1.5 << 2.0;
    QTest::addRow("semicolon") << QStringLiteral("1.5;2") << true << 1.5 << 2.0;
    QTest::addRow("space") << QStringLiteral("1.5 2") << true << 1.5 << 2.0;
    QTest::addRow("tab") << QStringLiteral("1.5\t2") << true << 1.5 << 2.0;
    QTest::addRow("separators around") << QStringLiteral(";1.5  2;") << true << 1.5 << 2.0;
    QTest::addRow("carriage return, vertical tab, form feed")
        << QStringLiteral("\v1.5\f2\r") << true << 1.5 << 2.0;
    QTest::addRow("exponent") << QStringLiteral("1e-3 4") << true << 0.001 << 4.0;
    QTest::addRow("signs and capital exponent")
        << QStringLiteral("+2.5E+2 -4e-1") << true << 250.0 << -0.4;
    QTest::addRow("bare points") << QStringLiteral(".5 5.") << true << 0.5 << 5.0;
    QTest::addRow("subnormal") << QStringLiteral("4.9e-324 1") << true << 4.9e-324 << 1.0;
    // The no-break space belongs to the first token and is trimmed; the ordinary space after it
    // separates. Without that ordinary space the line is rejected, as a later row shows.
    QTest::addRow("no-break space ending a token")
        << QStringLiteral("1\u00A0 2") << true << 1.0 << 2.0;
    QTest::addRow("ideographic space ending a token")
        << QStringLiteral("1\u3000,2") << true << 1.0 << 2.0;

    // From here on the lines must be rejected. The test reads x and y only when parses is true, so
    // 0.0 merely fills the columns.
    QTest::addRow("three numbers") << QStringLiteral("1.5 2 3") << false << 0.0 << 0.0;
    QTest::addRow("one number") << QStringLiteral("1.5") << false << 0.0 << 0.0;
    QTest::addRow("header") << QStringLiteral("E I") << false << 0.0 << 0.0;
    QTest::addRow("word and number") << QStringLiteral("abc 2") << false << 0.0 << 0.0;
    // A comma always separates, so this line holds four numbers: 1, 5, 2 and 5.
    QTest::addRow("decimal commas") << QStringLiteral("1,5 2,5") << false << 0.0 << 0.0;
    QTest::addRow("empty") << QString() << false << 0.0 << 0.0;
    QTest::addRow("only separators") << QStringLiteral(" ,;\t ") << false << 0.0 << 0.0;
    QTest::addRow("no-break space is no separator")
        << QStringLiteral("1\u00A02") << false << 0.0 << 0.0;
    QTest::addRow("nan") << QStringLiteral("nan 1") << false << 0.0 << 0.0;
    QTest::addRow("NaN") << QStringLiteral("1 NaN") << false << 0.0 << 0.0;
    QTest::addRow("inf") << QStringLiteral("1 inf") << false << 0.0 << 0.0;
    QTest::addRow("signed inf") << QStringLiteral("-inf +inf") << false << 0.0 << 0.0;
    QTest::addRow("infinity") << QStringLiteral("infinity 1") << false << 0.0 << 0.0;
    QTest::addRow("overflow") << QStringLiteral("1e400 1") << false << 0.0 << 0.0;
    // A non-zero number too small for a double is rejected, not turned into 0, whereas 4.9e-324
    // above is still representable and accepted.
    QTest::addRow("underflow") << QStringLiteral("1 1e-400") << false << 0.0 << 0.0;
    QTest::addRow("hexadecimal") << QStringLiteral("0x10 1") << false << 0.0 << 0.0;
    QTest::addRow("two signs") << QStringLiteral("+-1 2") << false << 0.0 << 0.0;
    QTest::addRow("exponent without digits") << QStringLiteral("1e 2") << false << 0.0 << 0.0;
}

void TestPointText::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, parses);
    QFETCH(double, x);
    QFETCH(double, y);

    const std::optional<QPointF> point = PointText::parseLine(line);
    QCOMPARE(point.has_value(), parses);
    if (parses) {
        QCOMPARE(bitsOf(point->x()), bitsOf(x));
        QCOMPARE(bitsOf(point->y()), bitsOf(y));
    }
}

void TestPointText::negativeZeroKeepsItsSign()
{
    // The second number is zero whatever its exponent, so -999 is no underflow and the line must
    // parse.
    const std::optional<QPointF> point = PointText::parseLine(u"-0 -0.0e-999");
    QVERIFY(point);
    QVERIFY(std::signbit(point->x()));
    QVERIFY(std::signbit(point->y()));
}

// Points are neither sorted by x nor freed of duplicates, and lines that hold no point are skipped
// without leaving a gap.
void TestPointText::pointsKeepTextOrder()
{
    const QStringList lines = {QStringLiteral("3 30"), QStringLiteral("junk"),
                               QStringLiteral("1 10"), QStringLiteral("1 10"),
                               QStringLiteral(";"),    QStringLiteral("2 20")};
    const QList<QPointF> expected = {{3, 30}, {1, 10}, {1, 10}, {2, 20}};
    QCOMPARE(PointText::parseText(lines.join(u'\n')), expected);
    QVERIFY(PointText::parseText(QString()).isEmpty());
}

void TestPointText::takeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plainText"); // what QTextDocument::toPlainText gives for it

    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("only line feeds") << QStringLiteral("\n\n\n") << QStringLiteral("\n\n\n");
    QTest::addRow("one line") << QStringLiteral("1 2") << QStringLiteral("1 2");
    QTest::addRow("no empty lines")
        << QStringLiteral("1 2\n3 4\njunk\n5;6") << QStringLiteral("1 2\n3 4\njunk\n5;6");
    QTest::addRow("blank lines everywhere")
        << QStringLiteral("\n\n1 2\n\n\n3 4\n\n") << QStringLiteral("\n\n1 2\n\n\n3 4\n\n");
    QTest::addRow("white space is not an empty line")
        << QStringLiteral(" \n\t\n1 2\r\n") << QStringLiteral(" \n\t\n1 2\r\n");
    QTest::addRow("document paragraphs")
        << QStringLiteral("1 2\u20293 4\u2029\u20295 6") << QStringLiteral("1 2\n3 4\n\n5 6");
    QTest::addRow("line separator and frame markers")
        << QStringLiteral("\ufdd01 2\u20283 4\ufdd1") << QStringLiteral("\n1 2\n3 4\n");
    QTest::addRow("non-breaking spaces separate")
        << QStringLiteral("1\u00a02\u2029\u00a0\u20293,\u00a04") << QStringLiteral("1 2\n \n3, 4");
}

// takeText changes all three arguments. The text shrinks to its non-empty lines joined by line
// feeds: "\n\n1 2\n\n\n3 4\n\n" becomes "1 2\n3 4". The lists start with old entries to show that
// they are replaced and not extended.
void TestPointText::takeText()
{
    QFETCH(QString, text);
    QFETCH(QString, plainText);
    const QStringList expected = plainText.split(u'\n', Qt::SkipEmptyParts);

    QString kept = text;
    QStringList lines{QStringLiteral("old")};
    QList<QPointF> points{{1, 1}};
    PointText::takeText(&kept, &lines, &points);
    QCOMPARE(lines, expected);
    QCOMPARE(kept, expected.join(u'\n'));
    QCOMPARE(points, PointText::parseText(plainText));
    // Views, not copies: every line lies inside the kept text.
    for (const QString& line : std::as_const(lines)) {
        // constData never detaches, so the pointers compared are those of the buffers in use.
        // Lines that point into the kept text depend on its buffer staying alive and unchanged.
        QVERIFY(line.constData() >= kept.constData());
        QVERIFY(line.constData() + line.size() <= kept.constData() + kept.size());
    }
}

void TestPointText::numbersMatchToolkitConversion()
{
    QRandomGenerator random(seed);
    for (int i = 0; i < generatedCount; ++i) {
        const QString token = generatedToken(random);
        const std::optional<double> expected = referenceNumber(token);
        double value = 0;
        const bool parsed = PointText::parseNumber(token, &value);
        // The bits are compared only when both sides have a value: the first condition has already
        // ruled out a parsed number without an expected one.
        if (parsed != expected.has_value() || (parsed && bitsOf(value) != bitsOf(*expected))) {
            QFAIL(qPrintable(
                QStringLiteral("token \"%1\": %2 instead of %3")
                    .arg(describe(token),
                         parsed ? QString::number(value, 'g', 17) : QStringLiteral("nothing"),
                         expected ? QString::number(*expected, 'g', 17)
                                  : QStringLiteral("nothing"))));
        }
    }
}

void TestPointText::linesMatchSeparatorDefinition()
{
    QRandomGenerator random(seed);
    for (int i = 0; i < generatedCount; ++i) {
        const QString line = generatedLine(random);
        const std::optional<QPointF> expected = referenceLine(line);
        const std::optional<QPointF> point = PointText::parseLine(line);
        // Two rejections count as equal. The test for an empty point comes first, so neither
        // optional is read without a value.
        const bool same = point.has_value() == expected.has_value() &&
                          (!point || (bitsOf(point->x()) == bitsOf(expected->x()) &&
                                      bitsOf(point->y()) == bitsOf(expected->y())));
        if (!same)
            QFAIL(qPrintable(QStringLiteral("line \"%1\" parsed differently").arg(describe(line))));
    }
}

void TestPointText::documentTextMatchesPlainText()
{
    // Generated lines joined by the line ends a document's raw text holds,
    // against the same lines as plain text.
    QRandomGenerator random(seed);
    const QChar lineEnds[] = {u'\n', QChar::ParagraphSeparator, QChar::LineSeparator};
    QString raw;
    // The generated lines may themselves contain line feeds, paragraph separators and no-break
    // spaces, so the text has more line breaks than the 10000 added here.
    for (int i = 0; i < generatedCount / 10; ++i) {
        raw += generatedLine(random);
        raw += lineEnds[random.bounded(3u)];
    }
    // The copy is taken before takeText rewrites raw in place. The replacements then turn it into
    // the plain text of a document: both separators become line feeds and no-break spaces become
    // ordinary ones.
    QString plain = raw;
    plain.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    plain.replace(QChar::Nbsp, u' ');

    QStringList lines;
    QList<QPointF> points;
    PointText::takeText(&raw, &lines, &points);
    QCOMPARE(lines, plain.split(u'\n', Qt::SkipEmptyParts));
    const QList<QPointF> expected = PointText::parseText(plain);
    // QCOMPARE leaves the test on a mismatch, so the loop below never indexes past the end of the
    // shorter list.
    QCOMPARE(points.size(), expected.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        QCOMPARE(bitsOf(points[i].x()), bitsOf(expected[i].x()));
        QCOMPARE(bitsOf(points[i].y()), bitsOf(expected[i].y()));
    }
}

// Needs only a QCoreApplication: the parser works on strings, and the document texts are built by
// hand without a QTextDocument.
QTEST_GUILESS_MAIN(TestPointText)
#include "tst_pointtext.moc"
