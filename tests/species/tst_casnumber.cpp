/*
 * Sorts strings into three groups by two questions: isWellFormed() looks at the form alone,
 * isValid() at the form and the check digit. Valid numbers pass both, a wrong check digit fails
 * only isValid(), and malformed text fails both.
 */
#include "species/casnumber.h"

#include <QTest>

// The form of a CAS registry number and its check digit.
class TestCasNumber : public QObject
{
    Q_OBJECT

private slots:
    void validNumbers_data();
    void validNumbers();
    void wrongCheckDigit_data();
    void wrongCheckDigit();
    void malformed_data();
    void malformed();
};

void TestCasNumber::validNumbers_data()
{
    QTest::addColumn<QString>("number");

    // The digits before the last are weighted 1, 2, 3 and so on from the right, and the sum modulo
    // 10 is the check digit: 8*1 + 0*2 + 8*3 + 5*4 = 52 gives 2.
    QTest::newRow("caffeine") << "58-08-2";
    QTest::newRow("water") << "7732-18-5";
    // A leading zero adds nothing to the sum, so the check digit stays 2.
    QTest::newRow("leading zero") << "058-08-2";
    QTest::newRow("leading zeros up to seven digits") << "0000058-08-2";
    QTest::newRow("ethanol") << "64-17-5";
    QTest::newRow("acetone") << "67-64-1";
    QTest::newRow("benzene") << "71-43-2";
    QTest::newRow("methane") << "74-82-8";
    // A sum that is a multiple of ten: 5*4 = 20 gives 0.
    QTest::newRow("formaldehyde") << "50-00-0";
    QTest::newRow("carbon dioxide") << "124-38-9";
    QTest::newRow("carbon monoxide") << "630-08-0";
    QTest::newRow("hydrogen chloride") << "7647-01-0";
    QTest::newRow("ammonia") << "7664-41-7";
    QTest::newRow("sulfuric acid") << "7664-93-9";
    QTest::newRow("ozone") << "10028-15-6";
    QTest::newRow("seven-digit first group") << "1234567-89-5";
}

void TestCasNumber::validNumbers()
{
    QFETCH(QString, number);
    QVERIFY(CasNumber::isValid(number));
    QVERIFY(CasNumber::isWellFormed(number));
}

void TestCasNumber::wrongCheckDigit_data()
{
    QTest::addColumn<QString>("number");

    QTest::newRow("caffeine, check digit") << "58-08-3";
    QTest::newRow("water, check digit") << "7732-18-4";
    QTest::newRow("ethanol, check digit") << "64-17-6";
    QTest::newRow("acetone, middle group") << "67-65-1";
    QTest::newRow("benzene, middle group") << "71-42-2";
    QTest::newRow("carbon dioxide, first group") << "125-38-9";
    QTest::newRow("ammonia, first group") << "7665-41-7";
    QTest::newRow("ozone, first digit") << "20028-15-6";
    // The sum is 9 + 18 + 27 + 36 = 90, so the digit would have to be 0.
    QTest::newRow("ninety-nine, nothing right") << "99-99-9";
}

void TestCasNumber::wrongCheckDigit()
{
    QFETCH(QString, number);
    QVERIFY(!CasNumber::isValid(number));
    QVERIFY(CasNumber::isWellFormed(number));
}

void TestCasNumber::malformed_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("eight-digit first group") << "12345678-90-1";
    // Length counts digits, not value: the zeros make eight, one more than allowed.
    QTest::newRow("eight-digit first group with leading zero") << "00000058-08-2";
    QTest::newRow("one-digit middle group") << "58-8-2";
    QTest::newRow("three-digit middle group") << "58-008-2";
    QTest::newRow("two-digit last group") << "58-08-22";
    QTest::newRow("empty first group") << "-08-2";
    QTest::newRow("no dashes") << "58082";
    QTest::newRow("one dash") << "5808-2";
    QTest::newRow("no check digit") << "58-08-";
    QTest::newRow("four groups") << "1-58-08-2";
    QTest::newRow("letter") << "5B-08-2";
    // Holds a valid number whole, so a search that is not tied to both ends of the text would
    // accept it.
    QTest::newRow("prefix") << "CAS58-08-2";
    QTest::newRow("inner space") << "58 -08-2";
    QTest::newRow("leading space") << " 58-08-2";
    QTest::newRow("trailing space") << "58-08-2 ";
    // In a regular expression, $ also matches before a final line break and would let this
    // through.
    QTest::newRow("trailing line break") << "58-08-2\n";
    QTest::newRow("en dashes") << QString::fromUtf8("58\u201308\u20132");
    // QChar::isDigit() is true for these digits as well; only ASCII ones count here.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0665\u0668-\u0660\u0668-\u0662");
    QTest::newRow("full-width digits") << QString::fromUtf8("\uff15\uff18-\uff10\uff18-\uff12");
}

void TestCasNumber::malformed()
{
    QFETCH(QString, text);
    QVERIFY(!CasNumber::isValid(text));
    QVERIFY(!CasNumber::isWellFormed(text));
}

QTEST_APPLESS_MAIN(TestCasNumber)
#include "tst_casnumber.moc"
