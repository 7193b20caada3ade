#include "cleanhtmlcontent.h"

#include <QTest>

class TestCleanHtmlContent : public QObject
{
    Q_OBJECT

private slots:
    void filtersTags_data();
    void filtersTags();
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
    QTest::addRow("upper-case BR") << "a<BR>b"
                                   << "ab";
    QTest::addRow("upper-case SUB") << "H<SUB>2</SUB>O"
                                    << "H2O";
    QTest::addRow("less and greater as text") << "x < y > z"
                                              << "x  z";
    QTest::addRow("less without later greater") << "H<sub>2</sub>O < 5"
                                                << "H<sub>2</sub>O < 5";
    QTest::addRow("less runs to next greater") << "a < b<sub>2</sub>"
                                               << "a 2</sub>";
    QTest::addRow("tag then lone less") << "<i>a</i> < b"
                                        << "a < b";
    QTest::addRow("entities untouched") << "R&amp;D &lt;b&gt;"
                                        << "R&amp;D &lt;b&gt;";
    QTest::addRow("raw ampersand") << "R&D"
                                   << "R&D";
}

void TestCleanHtmlContent::filtersTags()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(cleanHtmlContent(input), expected);
}

QTEST_APPLESS_MAIN(TestCleanHtmlContent)
#include "tst_cleanhtmlcontent.moc"
