/*
 * Tests cleanHtmlContent(), which removes tags from a text but keeps sub, sup and br, in two ways.
 * A table of fixed inputs pins down single rules, and a regular expression serves as a reference
 * whose result must be matched on generated texts. Those texts are joined from short pieces with a
 * fixed seed, so a failing round comes up again on the next run. Texts with lone surrogates take a
 * detour through placeholder characters, because the expression cannot work on them directly.
 */
#include "widgets/cleanhtmlcontent.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// The filter as an expression: the scan must give its result wherever it matches.
// "<(?!/?(sub|sup|br)\\b)[^>]*>" once was the filter; a kept tag now also has to
// close before the next '<', which keeps the filter idempotent.
QString expressionResult(const QString& text)
{
    // The lookahead spares a '<' that is followed by an optional '/', one of the three names, a
    // word boundary and then a '>' with no angle bracket before it. Any other '<' is removed up to
    // the first '>', across newlines and further '<'. In "<sub<x>mit>" the second '<' ends the
    // lookahead's run, so "<sub<x>" goes and "mit>" stays. Static, so it is compiled once for all
    // rounds.
    static const QRegularExpression disallowedTag(
        QStringLiteral("<(?!/?(sub|sup|br)\\b[^<>]*>)[^>]*>"));
    QString result = text;
    result.remove(disallowedTag);
    return result;
}

// A half is lone when its partner is not right beside it. In 0xD800 0xD800 0xDC00 the first unit
// is lone, while the second and third form a pair.
bool isLoneSurrogate(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

// The expression matches nothing in text with a lone surrogate. Each one is put in
// a private-use character (a non-word one, as the surrogate is to the filter), one
// per surrogate value so that what survives maps back.
constexpr char16_t placeholderBase = 0xE000;

// The text must not hold characters from 0xE000 to 0xE7FF of its own, as they would come back as
// surrogates; the pieces used here contain none.
QString expressionResultAcrossLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Replacing while scanning does not change a later verdict: a lone high half has no low
        // half after it, and a lone low half is no partner for what follows. As an example, 0xDC00
        // becomes 0xE400.
        if (isLoneSurrogate(text, i))
            text[i] = QChar(char16_t(text.at(i).unicode() - 0xD800 + placeholderBase));
    }
    QString result = expressionResult(text);
    for (QChar& c : result) {
        // 0x800 values cover high and low halves together, 0xD800 to 0xDFFF.
        if (c.unicode() >= placeholderBase && c.unicode() < placeholderBase + 0x800)
            c = QChar(char16_t(c.unicode() - placeholderBase + 0xD800));
    }
    return result;
}

QString randomText(QRandomGenerator& random, const QStringList& pieces, int maxPieces)
{
    QString text;
    // bounded() excludes its upper end, so the + 1 allows maxPieces itself. Zero pieces, an empty
    // text, is possible too.
    const int count = random.bounded(maxPieces + 1);
    for (int i = 0; i < count; ++i)
        text += pieces.at(random.bounded(int(pieces.size())));
    return text;
}

// Single characters the filter looks at, and fragments that make the
// kept and removed tags likely.
const QStringList textPieces = {
    "<",   ">",     "/",      "s",      "u",      "b",    "p",     "r",      "x",
    "_",   "1",     "B",      "\u00e9", " ",      "\n",   "<sub",  "</sup",  "<br",
    "<b>", "<sub>", "</sub>", "<sup>",  "</sup>", "<br>", "<br/>", "<br />", "<subscript>"};

// The first and last value of the high and of the low range, and one proper pair. A high piece
// followed by a low one also forms a pair, so the texts mix lone and paired halves.
const QStringList surrogatePieces = {
    QString(QChar(char16_t(0xD800))), QString(QChar(char16_t(0xDBFF))),
    QString(QChar(char16_t(0xDC00))), QString(QChar(char16_t(0xDFFF))),
    QString::fromUtf16(u"\U0001F600")};

QString describe(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

class TestCleanHtmlContent : public QObject
{
    Q_OBJECT

private slots:
    void filtersTags_data();
    void filtersTags();
    void matchesExpressionOnGeneratedText_data();
    void matchesExpressionOnGeneratedText();
    void matchesExpressionOnLongText();
};

void TestCleanHtmlContent::filtersTags_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("plain text") << "H2O"
                                << "H2O";
    QTest::addRow("kept sub and sup") << "CH<sub>4</sub> e<sup>-</sup>"
                                      << "CH<sub>4</sub> e<sup>-</sup>";
    QTest::addRow("kept br forms") << "a<br>b<br/>c<br />d"
                                   << "a<br>b<br/>c<br />d";
    QTest::addRow("kept tag with attribute") << "<sub class=x>2</sub>"
                                             << "<sub class=x>2</sub>";
    QTest::addRow("bold around sub") << "<b>CH<sub>4</sub></b>"
                                     << "CH<sub>4</sub>";
    QTest::addRow("paragraph and span") << "<p><span style=\"color:red\">x</span></p>"
                                        << "x";
    QTest::addRow("word starting with sub") << "<subscript>2</subscript>"
                                            << "2";
    QTest::addRow("word starting with br") << "a<brx>b"
                                           << "ab";
    // The kept names are compared by case, so upper-case forms are removed like any other tag.
    QTest::addRow("upper-case BR") << "a<BR>b"
                                   << "ab";
    QTest::addRow("upper-case SUB") << "H<SUB>2</SUB>O"
                                    << "H2O";
    // "< y >" counts as one tag; the spaces on both sides of it stay, hence two in the result.
    QTest::addRow("less and greater as text") << "x < y > z"
                                              << "x  z";
    // A '<' with no '>' after it is text and stays.
    QTest::addRow("less without later greater") << "H<sub>2</sub>O < 5"
                                                << "H<sub>2</sub>O < 5";
    // The span starts at the first '<' and takes "< b<sub>" with it, so the closing tag is left
    // without its opening one.
    QTest::addRow("less runs to next greater") << "a < b<sub>2</sub>"
                                               << "a 2</sub>";
    QTest::addRow("tag then lone less") << "<i>a</i> < b"
                                        << "a < b";
    QTest::addRow("entities untouched") << "R&amp;D &lt;b&gt;"
                                        << "R&amp;D &lt;b&gt;";
    QTest::addRow("raw ampersand") << "R&D"
                                   << "R&D";
    QTest::addRow("escaped less and greater") << "T &lt; 300 K, p &gt; 1 bar"
                                              << "T &lt; 300 K, p &gt; 1 bar";
    QTest::addRow("kept tag at end of text") << "a<br"
                                             << "a<br";
    // The accented letter is no word character to the filter, so the name ends before it and the
    // tag is kept, unlike "<subscript>".
    QTest::addRow("kept name then non-ASCII letter") << "<sub\u00e9>2"
                                                     << "<sub\u00e9>2";
    QTest::addRow("two slashes") << "<//sub>2"
                                 << "2";
    // Removed is "<i\n<sub>", since the first '>' ends the span even though it belongs to another
    // tag.
    QTest::addRow("removed span runs over a newline to the first greater") << "a<i\n<sub>b>c"
                                                                           << "ab>c";
    const QString highSurrogate(QChar(char16_t(0xD800)));
    QTest::addRow("lone surrogate between tags") << "<b>x</b>" + highSurrogate + "<i>y</i>"
                                                 << "x" + highSurrogate + "y";
    QTest::addRow("lone surrogate ends a kept name") << "<sup" + highSurrogate + ">2</sup><p>"
                                                     << "<sup" + highSurrogate + ">2</sup>";
    QTest::addRow("kept name left open before a removed tag") << "<sub<x>mit>"
                                                              << "mit>";
    QTest::addRow("kept tag closed before the next less") << "<sub x>2</sub><i>"
                                                          << "<sub x>2</sub>";
    // Nothing is removed, as no '>' follows. The row is about time: a scan that looked to the end
    // of the text again from each '<' would take about 45 billion steps.
    QTest::addRow("300,000 less-than") << QString(300000, u'<') << QString(300000, u'<');
}

void TestCleanHtmlContent::filtersTags()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(cleanHtmlContent(input), expected);
}

void TestCleanHtmlContent::matchesExpressionOnGeneratedText_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("withSurrogates");

    QTest::addRow("tags and text") << quint32(20240611) << false;
    QTest::addRow("with lone surrogates") << quint32(7051) << true;
}

void TestCleanHtmlContent::matchesExpressionOnGeneratedText()
{
    QFETCH(quint32, seed);
    QFETCH(bool, withSurrogates);

    // Surrogates are added to the ordinary pieces, so that they land inside and between tags.
    const QStringList pieces = withSurrogates ? textPieces + surrogatePieces : textPieces;
    QRandomGenerator random(seed);
    for (int round = 0; round < 100000; ++round) {
        const QString text = randomText(random, pieces, 24);
        const QString expected =
            withSurrogates ? expressionResultAcrossLoneSurrogates(text) : expressionResult(text);
        const QString actual = cleanHtmlContent(text);
        // Compared by hand instead of with QCOMPARE, so that the message can give the round and
        // the input with its unprintable characters escaped. QFAIL leaves the function at the
        // first difference.
        if (actual != expected) {
            QFAIL(qPrintable(QStringLiteral("round %1\n   input:    %2\n   actual:   %3\n   "
                                            "expected: %4")
                                 .arg(round)
                                 .arg(describe(text), describe(actual), describe(expected))));
        }
    }
}

// One text of a million characters shows that positions far into a text are handled like those in
// the short ones. It has no surrogate pieces, so the expression can be applied directly.
void TestCleanHtmlContent::matchesExpressionOnLongText()
{
    QRandomGenerator random(99);
    const QStringList pieces = textPieces + QStringList{"CH", "<p>", "</p>", "<span class=x>"};
    QString text;
    while (text.size() < 1000000)
        text += randomText(random, pieces, 64);
    // The cut may fall inside a tag, which then stays open at the end of the text.
    text.truncate(1000000);
    QCOMPARE(cleanHtmlContent(text), expressionResult(text));
}

// The tests handle strings only, so they need no application object.
QTEST_APPLESS_MAIN(TestCleanHtmlContent)
#include "tst_cleanhtmlcontent.moc"
