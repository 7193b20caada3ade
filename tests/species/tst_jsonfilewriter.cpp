#include "species/jsonfilewriter.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// A document of about the given size, with nesting and text beyond ASCII.
QJsonDocument document(int paddingBytes)
{
    QJsonObject record{{"Title", QStringLiteral("CH<sub>4</sub> µ-TPES, \U0001D70E")},
                       {"E", QJsonArray{9.5, 10.25}},
                       {"Padding", QString(paddingBytes, QLatin1Char('x'))}};
    return QJsonDocument(QJsonObject{{"Type", "Spectrum v1"}, {"Dataset1", record}});
}

} // namespace

class TestJsonFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesTheDocument_data();
    void writesTheDocument();
    void writesTheWritersOwnText_data();
    void writesTheWritersOwnText();
    void replacesAnExistingFile();
    void progressIsAskedPerMember();
    void cancelKeepsTheOldFile_data();
    void cancelKeepsTheOldFile();
    void refusesAPathItCannotWrite_data();
    void refusesAPathItCannotWrite();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();

private:
    std::unique_ptr<QTemporaryDir> folder;
};

void TestJsonFileWriter::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestJsonFileWriter::cleanup()
{
    folder.reset();
}

void TestJsonFileWriter::writesTheDocument_data()
{
    QTest::addColumn<QJsonDocument::JsonFormat>("format");
    QTest::addColumn<int>("paddingBytes");

    QTest::addRow("indented") << QJsonDocument::Indented << 10;
    QTest::addRow("compact") << QJsonDocument::Compact << 10;
    // Beyond the file device's write buffer.
    QTest::addRow("indented, large") << QJsonDocument::Indented << 300000;
}

void TestJsonFileWriter::writesTheWritersOwnText_data()
{
    QTest::addColumn<QJsonDocument>("document");

    const QJsonObject nested{{"Empty", QJsonObject()},
                             {"List", QJsonArray{1.5, QJsonObject{{"In", "list"}}, QJsonArray()}},
                             {"Text", QStringLiteral("\"quoted\"\n\t\u00e9")}};
    QTest::addRow("empty object") << QJsonDocument(QJsonObject());
    QTest::addRow("one member") << QJsonDocument(QJsonObject{{"Type", "Database v1"}});
    QTest::addRow("nested members")
        << QJsonDocument(QJsonObject{{"Entry1", nested}, {"Entry10", nested}, {"Number", 2}});
    const QString nul(QChar(0));
    QTest::addRow("keys holding NUL")
        << QJsonDocument(QJsonObject{{nul, 1},
                                     {"Dataset1" + nul, QJsonObject{{"Title" + nul, "a" + nul}}},
                                     {"Species", QJsonObject{{nul + "SMILES", "C"}, {"", nul}}}});
    QTest::addRow("array at the top") << QJsonDocument(QJsonArray{nested, 3});
    QTest::addRow("empty array") << QJsonDocument(QJsonArray());
}

// Written a piece at a time, the file holds exactly the text the toolkit
// makes of the whole document, which reads back as the document.
void TestJsonFileWriter::writesTheWritersOwnText()
{
    QFETCH(QJsonDocument, document);

    const QString path = folder->filePath(QStringLiteral("document.json"));
    for (const QJsonDocument::JsonFormat format :
         {QJsonDocument::Indented, QJsonDocument::Compact}) {
        QVERIFY(JsonFileWriter::write(path, document, format));
        const QByteArray written = TestFiles::read(path);
        QCOMPARE(written, document.toJson(format));
        QCOMPARE(QJsonDocument::fromJson(written), document);
    }
}

void TestJsonFileWriter::writesTheDocument()
{
    QFETCH(QJsonDocument::JsonFormat, format);
    QFETCH(int, paddingBytes);

    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QString errorText;
    auto failure = JsonFileWriter::WriteFailure;
    QVERIFY(JsonFileWriter::write(path, document(paddingBytes), format, &errorText, &failure));
    QVERIFY(errorText.isEmpty());
    QCOMPARE(failure, JsonFileWriter::NoFailure);

    const QByteArray written = TestFiles::read(path);
    QCOMPARE(written, document(paddingBytes).toJson(format));
    QCOMPARE(QJsonDocument::fromJson(written), document(paddingBytes));
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

void TestJsonFileWriter::replacesAnExistingFile()
{
    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, QByteArray(5000, 'o')));

    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented));
    QCOMPARE(TestFiles::read(path), document(10).toJson(QJsonDocument::Indented));
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

void TestJsonFileWriter::progressIsAskedPerMember()
{
    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QList<std::pair<qsizetype, qsizetype>> asked;
    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented, nullptr, nullptr,
                                  [&asked](qsizetype done, qsizetype total) {
                                      asked.append({done, total});
                                      return true;
                                  }));
    const QList<std::pair<qsizetype, qsizetype>> expected{{0, 2}, {1, 2}};
    QCOMPARE(asked, expected);
    QCOMPARE(TestFiles::read(path), document(10).toJson(QJsonDocument::Indented));
}

void TestJsonFileWriter::cancelKeepsTheOldFile_data()
{
    QTest::addColumn<qsizetype>("cancelAt");

    QTest::addRow("before the first member") << qsizetype(0);
    QTest::addRow("after the first member") << qsizetype(1);
}

void TestJsonFileWriter::cancelKeepsTheOldFile()
{
    QFETCH(qsizetype, cancelAt);

    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, "old"));
    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(
        !JsonFileWriter::write(path, document(10), QJsonDocument::Indented, &errorText, &failure,
                               [cancelAt](qsizetype done, qsizetype) { return done < cancelAt; }));
    QCOMPARE(failure, JsonFileWriter::Cancelled);
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: cancelled").arg(path));
    QCOMPARE(TestFiles::read(path), "old");
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

void TestJsonFileWriter::refusesAPathItCannotWrite_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("reason");

    // Root may write anywhere, so these are the failures a test can force.
    QTest::addRow("parent is a regular file") << "file.txt/CH4.json"
                                              << "Not a directory";
    QTest::addRow("target is a folder") << "folder"
                                        << "Filename refers to a directory";
    QTest::addRow("parent is missing") << "missing/CH4.json"
                                       << "No such file or directory";
}

void TestJsonFileWriter::refusesAPathItCannotWrite()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, reason);

    QVERIFY(TestFiles::write(folder->filePath(QStringLiteral("file.txt")), "text"));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder")));
    const QString path = folder->filePath(relativePath);

    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(
        !JsonFileWriter::write(path, document(10), QJsonDocument::Indented, &errorText, &failure));
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: %2").arg(path, reason));
    QCOMPARE(failure, JsonFileWriter::OpenFailure);
    QCOMPARE(TestFiles::entries(folder->path()), QStringList({"file.txt", "folder"}));
    QCOMPARE(TestFiles::read(folder->filePath(QStringLiteral("file.txt"))), "text");
    QVERIFY(TestFiles::entries(folder->filePath(QStringLiteral("folder"))).isEmpty());
}

void TestJsonFileWriter::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("fillerBytes");
    QTest::addColumn<int>("paddingBytes");

    QTest::addRow("larger than the disk") << 0 << 200 * 1024;
    // A buffered write would take this document whole and lose its tail when
    // the buffer is flushed, and the old file would still be replaced.
    QTest::addRow("within the write buffer, beyond the free space") << 14 * 4096 << 10 * 1024;
}

void TestJsonFileWriter::fullDiskKeepsTheOldFile()
{
    QFETCH(int, fillerBytes);
    QFETCH(int, paddingBytes);

    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));

    const QString path = QDir(disk.path()).filePath(QStringLiteral("CH4.json"));
    const QByteArray old = document(10).toJson(QJsonDocument::Indented);
    QVERIFY(TestFiles::write(path, old));
    if (fillerBytes > 0)
        QVERIFY(TestFiles::write(QDir(disk.path()).filePath(QStringLiteral("filler")),
                                 QByteArray(fillerBytes, 'f')));
    const QStringList before = TestFiles::entries(disk.path());

    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(!JsonFileWriter::write(path, document(paddingBytes), QJsonDocument::Indented,
                                   &errorText, &failure));
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: No space left on device").arg(path));
    QCOMPARE(failure, JsonFileWriter::WriteFailure);
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(TestFiles::entries(disk.path()), before);
}

QTEST_GUILESS_MAIN(TestJsonFileWriter)
#include "tst_jsonfilewriter.moc"
