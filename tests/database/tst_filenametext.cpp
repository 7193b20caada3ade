/*
 * Checks the decoding of file name bytes into text and the test for bytes that were not UTF-8.
 * Each row supplies the bytes, the expected text and whether that text holds kept bytes; one test
 * function runs both checks on it, the second on the expected text rather than on the decoder's
 * result.
 */
#include "database/filenametext.h"

#include <QTest>

// Names of any bytes as text: UTF-8 decoded, every other byte kept as its
// own character.
class TestFileNameText : public QObject
{
    Q_OBJECT

private slots:
    void fromBytes_data();
    void fromBytes();
};

void TestFileNameText::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("undecoded");

    // A kept byte becomes the lone low surrogate U+DC00 plus its value: 0xe9 gives U+DCE9.
    const auto kept = [](std::initializer_list<char16_t> bytes) {
        QString text;
        for (const char16_t byte : bytes)
            text += QChar(char16_t(0xdc00 + byte));
        return text;
    };
    QTest::addRow("ASCII") << QByteArray("benzene.json") << "benzene.json" << false;
    QTest::addRow("two, three and four bytes")
        << QByteArray("\xc3\x85/\xe8\x8b\xaf/\xf0\x9f\x98\x80") << QStringLiteral("Å/苯/\U0001F600")
        << false;
    // Its low half is U+DC80, as a kept byte 0x80 would be.
    QTest::addRow("pair of surrogates like a byte")
        << QByteArray("\xf0\x90\x82\x80") << QStringLiteral("\U00010080") << false;
    QTest::addRow("Latin-1") << QByteArray("caf\xe9.json") << "caf" + kept({0xe9}) + ".json"
                             << true;
    QTest::addRow("lone continuation byte") << QByteArray("\x80") << kept({0x80}) << true;
    // 0xe8 opens a three-byte sequence, but the full stop cannot continue it. Both bytes are kept
    // one by one and ".json" still decodes.
    QTest::addRow("sequence cut short")
        << QByteArray("\xe8\x8b.json") << kept({0xe8, 0x8b}) + ".json" << true;
    // Decoded loosely, these two bytes would give 0x2F, a slash, and so a path separator the name
    // never had.
    QTest::addRow("overlong slash") << QByteArray("\xc0\xaf") << kept({0xc0, 0xaf}) << true;
    QTest::addRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << kept({0xed, 0xa0, 0x80}) << true;
    QTest::addRow("above U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << kept({0xf4, 0x90, 0x80, 0x80}) << true;
    QTest::addRow("decoded again after a byte")
        << QByteArray("\xff\xc3\xa9") << kept({0xff}) + QStringLiteral("é") << true;
}

void TestFileNameText::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, undecoded);

    QCOMPARE(FileNameText::fromBytes(bytes), text);
    QCOMPARE(FileNameText::holdsUndecodedBytes(text), undecoded);
}

QTEST_APPLESS_MAIN(TestFileNameText)
#include "tst_filenametext.moc"
