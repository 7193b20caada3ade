/*
 * Compares the escaped form of a text with the exact line expected for it. The rows cover both
 * sides of the rule: printable text stays as it is, while control characters, backslashes and lone
 * surrogates turn into visible escapes.
 */
#include "database/lineescape.h"

#include <QTest>

// What stays and what is escaped on a line of text output.
class TestLineEscape : public QObject
{
    Q_OBJECT

private slots:
    void escaped_data();
    void escaped();
};

void TestLineEscape::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    QTest::addRow("plain path") << "species/benzene.json"
                                << "species/benzene.json";
    QTest::addRow("other scripts and a pair of surrogates")
        << QStringLiteral("Ångström/苯 \U0001F600.json")
        << QStringLiteral("Ångström/苯 \U0001F600.json");
    QTest::addRow("line feed") << "a\nb: error: x"
                               << R"(a\nb: error: x)";
    QTest::addRow("carriage return and tab") << "a\rb\tc"
                                             << R"(a\rb\tc)";
    // The input is a backslash followed by the letter n, not a line feed. Doubling the backslash
    // keeps it distinct from the escape of a real line feed.
    QTest::addRow("backslash, so that an escape is never ambiguous") << R"(a\nb)"
                                                                     << R"(a\\nb)";
    // The length of 3 is given because a search for the terminator would stop at the NUL.
    QTest::addRow("NUL") << QString::fromUtf16(u"a\u0000b", 3) << R"(a\x00b)";
    QTest::addRow("escape of a terminal") << "\x1b[31mred"
                                          << R"(\x1b[31mred)";
    QTest::addRow("unit separator and DEL") << "\x1f\x7f"
                                            << R"(\x1f\x7f)";
    QTest::addRow("next line of Latin-1")
        << QStringLiteral("a\u0085b\u009b") << R"(a\u0085b\u009b)";
    QTest::addRow("byte of a file name that is not UTF-8")
        << QStringLiteral("caf") + QChar(0xdce9) + QStringLiteral(".json") << R"(caf\xe9.json)";
    // U+DC41 would stand for byte 0x41, which is ASCII and decodes by itself, so it is written as
    // a surrogate, not as \x41.
    QTest::addRow("lone surrogates")
        << QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b") + QChar(0xdc41)
        << R"(a\ud83db\udc41)";
    QTest::addRow("no-break space stays")
        << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b");
}

void TestLineEscape::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(LineEscape::escaped(text), line);
}

QTEST_APPLESS_MAIN(TestLineEscape)
#include "tst_lineescape.moc"
