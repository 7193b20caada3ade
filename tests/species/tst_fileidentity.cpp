#include "species/fileidentity.h"
#include "species/jsonfilewriter.h"
#include "species/speciesfile.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>

namespace {
// Longer than the hash's blocks, and not made of one repeated block.
QByteArray someBytes()
{
    QByteArray bytes(3 * 1024 * 1024 + 4321, Qt::Uninitialized);
    QRandomGenerator generator(19);
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

// A species file of more than a block, written member by member.
QJsonDocument speciesDocument()
{
    return QJsonDocument(QJsonObject{{"Type", SpeciesFile::type},
                                     {"Species", QJsonObject{{"Name", "Methane"}}},
                                     {"Comment", QString(1500000, u'x')}});
}

// The same number of bytes, one of them changed.
QByteArray withOneByteChanged(QByteArray bytes)
{
    const qsizetype middle = bytes.indexOf("xxxx");
    bytes[middle] = 'y';
    return bytes;
}
} // namespace

// What a file held when it was read or written here, and whether it still does.
class TestFileIdentity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hashDoesNotDependOnThePieces_data();
    void hashDoesNotDependOnThePieces();
    void recheck_data();
    void recheck();

private:
    std::unique_ptr<QTemporaryDir> folder;
};

void TestFileIdentity::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestFileIdentity::cleanup()
{
    folder.reset();
}

void TestFileIdentity::hashDoesNotDependOnThePieces_data()
{
    QTest::addColumn<qsizetype>("pieceSize");

    QTest::addRow("byte by byte") << qsizetype(1);
    QTest::addRow("odd pieces") << qsizetype(4099);
    QTest::addRow("a byte less than a MiB") << qsizetype((1 << 20) - 1);
    QTest::addRow("a MiB") << qsizetype(1 << 20);
    QTest::addRow("a byte more than a MiB") << qsizetype((1 << 20) + 1);
}

void TestFileIdentity::hashDoesNotDependOnThePieces()
{
    QFETCH(qsizetype, pieceSize);

    const QByteArray bytes = someBytes();
    FileIdentity::Hash hash;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        hash.add(QByteArrayView(bytes).sliced(at, qMin(pieceSize, bytes.size() - at)));
    QCOMPARE(hash.result(), FileIdentity::Hash::of(bytes));

    QByteArray lastChanged = bytes;
    lastChanged.back() ^= 1;
    QVERIFY(FileIdentity::Hash::of(lastChanged) != FileIdentity::Hash::of(bytes));
}

void TestFileIdentity::recheck_data()
{
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expected");

    // Known from the read of the file, from a save that replaced it, from one
    // that wrote it in place (it has a second name), and from a look at a
    // file taken over unread.
    for (const char* known : {"read", "saved", "saved in place", "taken over"}) {
        QTest::addRow("%s, untouched", known) << known << "none" << int(FileIdentity::Unchanged);
        QTest::addRow("%s, touched", known) << known << "touched" << int(FileIdentity::Unchanged);
        QTest::addRow("%s, saved unchanged by an editor", known)
            << known << "same bytes renamed" << int(FileIdentity::Unchanged);
        QTest::addRow("%s, one byte changed", known)
            << known << "one byte" << int(FileIdentity::Changed);
        QTest::addRow("%s, one byte changed, time put back", known)
            << known << "one byte, time kept" << int(FileIdentity::Changed);
        QTest::addRow("%s, longer", known) << known << "longer" << int(FileIdentity::Changed);
        QTest::addRow("%s, deleted", known) << known << "deleted" << int(FileIdentity::Missing);
        QTest::addRow("%s, a folder in its place", known)
            << known << "folder" << int(FileIdentity::Missing);
    }
}

void TestFileIdentity::recheck()
{
    QFETCH(QString, known);
    QFETCH(QString, change);
    QFETCH(int, expected);

    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    const QJsonDocument document = speciesDocument();
    QVERIFY(TestFiles::write(path, document.toJson(QJsonDocument::Compact)));
    FileIdentity identity;
    if (known == "read") {
        SpeciesFile::readDocument(path, nullptr, nullptr, &identity);
    } else if (known == "taken over") {
        identity = FileIdentity::ofContent(path);
    } else {
        if (known == "saved in place")
            QCOMPARE(link(QFile::encodeName(path).constData(),
                          QFile::encodeName(path + ".link").constData()),
                     0);
        QVERIFY(JsonFileWriter::write(path, document, QJsonDocument::Indented, nullptr, nullptr,
                                      JsonFileWriter::Progress(), &identity));
    }
    QCOMPARE(identity.path(), path);
    const QByteArray bytes = TestFiles::read(path);

    if (change == "touched") {
        QVERIFY(TestFiles::touch(path));
    } else if (change == "same bytes renamed") {
        QVERIFY(TestFiles::replace(path, bytes));
    } else if (change == "one byte") {
        QVERIFY(TestFiles::replace(path, withOneByteChanged(bytes)));
        QVERIFY(TestFiles::touch(path));
    } else if (change == "one byte, time kept") {
        // File times follow the system's clock tick: a change within the
        // same tick as the write would show in no time at all.
        QTest::qSleep(50);
        QVERIFY(TestFiles::rewriteKeepingTime(path, withOneByteChanged(bytes)));
    } else if (change == "longer") {
        QVERIFY(TestFiles::replace(path, bytes + '\n'));
    } else if (change == "deleted") {
        QVERIFY(QFile::remove(path));
    } else if (change == "folder") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("CH4.json")));
    }

    QCOMPARE(int(identity.recheck()), expected);
    // Same bytes under new times are taken as they now are, and not read again.
    if (expected == FileIdentity::Unchanged)
        QVERIFY(identity.hasSameStamp(FileIdentity::ofPath(path)));
}

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_fileidentity.moc"
