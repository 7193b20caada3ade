/*
 * Feeds texts to RestrictedRichText::fault() and compares its answer, which is empty for
 * restricted text and otherwise a message about what breaks the rule. Two data tables cover
 * accepted and refused texts by hand. A last test builds random texts and passes those that
 * fault() accepts to cleanHtmlContent(), which must return them unchanged.
 */
#include "widgets/cleanhtmlcontent.h"
#include "widgets/restrictedrichtext.h"

#include <QRandomGenerator>
#include <QTest>

// What counts as restricted rich text in a file, and what is named when a
// text is not.
class TestRestrictedRichText : public QObject
{
    Q_OBJECT

private slots:
    void restricted_data();
    void restricted();
    void notRestricted_data();
    void notRestricted();
    void restrictedTextSurvivesTheTagFilter();
};

// A '<' with no '>' anywhere after it counts as plain text, so "a<b" and "a > b < c" pass. This
// does not hold when a kept name follows the '<', as the cut-off row of the refused texts shows.
void TestRestrictedRichText::restricted_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("plain") << "Benzene";
    QTest::newRow("subscript") << "H<sub>2</sub>O";
    QTest::newRow("superscript") << "e<sup>-</sup>";
    QTest::newRow("line break") << "a<br>b";
    QTest::newRow("trailing line break") << "a<br>";
    QTest::newRow("adjacent runs") << "<sub>a</sub><sub>b</sub><sup>c</sup>";
    QTest::newRow("empty run") << "<sub></sub>";
    QTest::newRow("runs around a line break") << "<sub>a</sub><br><sub>b</sub>";
    QTest::newRow("less-than with no greater-than after it") << "a<b";
    QTest::newRow("less-than at the end") << "x <";
    QTest::newRow("greater-than alone") << "x > y";
    QTest::newRow("greater-than before the less-than") << "a > b < c";
    QTest::newRow("ampersand") << "R&D &amp;";
    QTest::newRow("line feed") << "a\nb";
    QTest::newRow("non-ASCII") << "Ångström, 10⁻³";
}

void TestRestrictedRichText::restricted()
{
    QFETCH(QString, text);
    // A null and an empty QString compare equal, so either one passes as no fault.
    QCOMPARE(RestrictedRichText::fault(text), QString());
}

// The messages are compared in full, so rewording one in the checker means changing its rows here.
void TestRestrictedRichText::notRestricted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");

    QTest::newRow("bold") << "<b>Benzene</b>"
                          << "markup other than <sub>, <sup> and <br>: \"<b>\"";
    QTest::newRow("paragraph end") << "a</p>"
                                   << "markup other than <sub>, <sup> and <br>: \"</p>\"";
    QTest::newRow("upper-case line break") << "a<BR>b"
                                           << "markup other than <sub>, <sup> and <br>: \"<BR>\"";
    // The whole name counts, not its beginning: "subscript" starts with "sub" and is still other
    // markup.
    QTest::newRow("longer name") << "<subscript>2</subscript>"
                                 << "markup other than <sub>, <sup> and <br>: \"<subscript>\"";
    QTest::newRow("less-than with a greater-than later")
        << "x < y > z"
        << "markup other than <sub>, <sup> and <br>: \"< y >\"";
    // The quoted tag runs from the first '<' to the first '>', so it swallows the start of the
    // kept tag and reads "<y<sub>".
    QTest::newRow("less-than before a kept tag")
        << "x<y<sub>2</sub>"
        << "markup other than <sub>, <sup> and <br>: \"<y<sub>\"";
    // The name is a kept one but the spelling is not exact, which gives the second wording.
    QTest::newRow("self-closing line break")
        << "a<br/>b"
        << "\"<br/>\" is not one of <sub>, </sub>, <sup>, </sup> and <br>";
    QTest::newRow("line break with a space")
        << "a<br />b"
        << "\"<br />\" is not one of <sub>, </sub>, <sup>, </sup> and <br>";
    QTest::newRow("attribute") << "<sub class=x>2</sub>"
                               << "\"<sub class=x>\" is not one of <sub>, </sub>, <sup>, </sup> "
                                  "and <br>";
    // With no '>' to end it, the quoted part runs to the end of the text.
    QTest::newRow("kept name cut off") << "a<sub"
                                       << "\"<sub\" is not one of <sub>, </sub>, <sup>, </sup> "
                                          "and <br>";
    QTest::newRow("nested") << "<sub>a<sup>b</sup></sub>"
                            << "\"<sup>\" inside a subscript or superscript";
    QTest::newRow("line break in a run") << "<sub>a<br>b</sub>"
                                         << "a line break inside a subscript or superscript";
    // The closing tag that does not match is named, not the run left open before it.
    QTest::newRow("closed by the other tag") << "<sub>a</sup>"
                                             << "\"</sup>\" without its opening tag";
    QTest::newRow("stray closing tag") << "a</sub>"
                                       << "\"</sub>\" without its opening tag";
    QTest::newRow("never closed") << "H<sub>2"
                                  << "\"<sub>\" without its closing tag";
}

void TestRestrictedRichText::notRestricted()
{
    QFETCH(QString, text);
    QFETCH(QString, fault);
    QCOMPARE(RestrictedRichText::fault(text), fault);
}

// Whatever the check accepts, the writers' tag filter leaves as it is: a
// text called restricted is saved unchanged.
void TestRestrictedRichText::restrictedTextSurvivesTheTagFilter()
{
    // Whole tags are mixed with fragments, so tags also form across pieces: "<x" and "<sub>" give
    // "<x<sub>".
    static const char* const pieces[] = {"a",      "<",    ">",   "<sub>", "</sub>", "<sup>",
                                         "</sup>", "<br>", "<b>", "<br/>", " ",      "<su",
                                         "&",      "\n",   "<x",  "</"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(14);
    int restricted = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Gives 0 to 7 pieces, so the empty text occurs too.
        const int count = random.bounded(8);
        for (int i = 0; i < count; ++i)
            text += QLatin1String(pieces[random.bounded(int(std::size(pieces)))]);
        // The filter may change a refused text, so there is nothing to compare.
        if (!RestrictedRichText::fault(text).isEmpty())
            continue;
        ++restricted;
        QCOMPARE(cleanHtmlContent(text), text);
    }
    // Both outcomes must have been seen for the comparison to mean anything.
    QVERIFY(restricted > 1000);
    // Together the bounds ask for at least 1001 accepted and 1001 refused texts out of 20000.
    QVERIFY(restricted < 19000);
}

QTEST_GUILESS_MAIN(TestRestrictedRichText)
#include "tst_restrictedrichtext.moc"
