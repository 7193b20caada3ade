/*
 * Checks how a file is recognised as a species file, what reason is given when it is not, and how
 * a document is taken apart and put together again. The tests that read write a small file into a
 * temporary folder, made anew for each test and each row, and ask both isSpeciesFile() and
 * readDocument() about it, so the short check and the full reading are held to one verdict. The
 * tests of compose(), spectrumRecords() and unreadMembers() work on objects in memory.
 */
#include "species/speciesfile.h"

#include "tests/support/testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSpeciesFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for each row of its
    // table, so no file is carried over from one row to the next.
    void init();
    void cleanup();

    void recognisesSpeciesFiles_data();
    void recognisesSpeciesFiles();
    void missingFileIsNoSpeciesFile();
    void onlyRegularFilesWithinTheLimitAreRead_data();
    void onlyRegularFilesWithinTheLimitAreRead();
    void linkToASpeciesFileIsOne();
    void composeNumbersTheSpectra();
    void spectrumRecordsInNumberOrder();
    void unreadMembersAreWrittenBack();

private:
    QString writeFile(const QByteArray& content);

    // A pointer, because the folder is created by the constructor and removed by the destructor: a
    // new one for each row needs a new object.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSpeciesFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestSpeciesFile::cleanup()
{
    folder.reset();
}

// Gives the path of the written file, or a null string on failure, which the caller has to check.
// The name is fixed, so a second call in the same test replaces the first file.
QString TestSpeciesFile::writeFile(const QByteArray& content)
{
    const QString path = folder->filePath(QStringLiteral("file.json"));
    QFile file(path);
    // A short write counts as a failure too. What is still buffered reaches the file when it
    // closes at the end of the function, before the caller reads it.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestSpeciesFile::recognisesSpeciesFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    // The problem is empty for a species file.
    QTest::addRow("species file") << QByteArray(R"({"Type": "Species v1", "Species": {}})")
                                  << QString();
    // The type decides alone; a missing Species member is no reason to refuse.
    QTest::addRow("type alone") << QByteArray(R"({"Type": "Species v1"})") << QString();
    QTest::addRow("spectrum file")
        << QByteArray(R"({"Type": "Spectrum v1", "E": []})") << R"(its Type is "Spectrum v1")";
    // A type that differs in letter case alone gets the expected spelling added, since the two are
    // easily taken for the same. The spectrum file above gets the shorter reason.
    QTest::addRow("type in other letter case") << QByteArray(R"({"Type": "species v1"})")
                                               << R"(its Type is "species v1", not "Species v1")";
    QTest::addRow("type as a number") << QByteArray(R"({"Type": 1})") << "its Type is not text";
    QTest::addRow("type null") << QByteArray(R"({"Type": null})") << "its Type is not text";
    QTest::addRow("no type") << QByteArray(R"({"Species": {}})") << "its Type is missing";
    // Of the 100000 letters the reason quotes the first 60 and an ellipsis, so it stays short
    // enough to show.
    QTest::addRow("long type, cut") << "{\"Type\": \"" + QByteArray(100000, 'x') + "\"}"
                                    << "its Type is \"" + QString(60, u'x') + QChar(0x2026) + '"';
    QTest::addRow("array at the top")
        << QByteArray(R"([{"Type": "Species v1"}])") << "its top level is not an object";
    // The offset counts the bytes taken when the parser gave up: the T is read and refused, which
    // gives 1.
    QTest::addRow("not JSON") << QByteArray("Type: Species v1")
                              << "it is not JSON (illegal value at offset 1)";
    // The text is 23 bytes long, with the space at its end, so offset 23 is the end of the input.
    QTest::addRow("broken JSON") << QByteArray(R"({"Type": "Species v1", )")
                                 << "it is not JSON (unterminated object at offset 23)";
    // An empty file has a reason of its own instead of a parser error.
    QTest::addRow("empty file") << QByteArray() << "it is empty";
}

void TestSpeciesFile::recognisesSpeciesFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const bool isSpecies = problem.isEmpty();
    const QString path = writeFile(content);
    QVERIFY(!path.isEmpty());
    QCOMPARE(SpeciesFile::isSpeciesFile(path), isSpecies);
    // Both results start with the wrong value, so the call must set them: opened to true, and the
    // reason to empty for a species file.
    bool opened = false;
    QString found = QStringLiteral("left over");
    const QJsonObject document = SpeciesFile::readDocument(path, &opened, &found);
    // Tells that the file could be read, not that its content is right; it is true for broken JSON
    // and for an empty file as well.
    QVERIFY(opened);
    QCOMPARE(SpeciesFile::isSpeciesDocument(document), isSpecies);
    QCOMPARE(found, problem);
    QCOMPARE(SpeciesFile::parse(content), document);
}

void TestSpeciesFile::missingFileIsNoSpeciesFile()
{
    const QString path = folder->filePath(QStringLiteral("missing.json"));
    QVERIFY(!SpeciesFile::isSpeciesFile(path));
    // Starts as true, so that the check below fails if the call leaves it untouched.
    bool opened = true;
    QString problem;
    QVERIFY(SpeciesFile::readDocument(path, &opened, &problem).isEmpty());
    QVERIFY(!opened);
    // The words in brackets are the system's own for a missing file, so this line depends on the
    // platform and its language.
    QCOMPARE(problem, "it cannot be read (No such file or directory)");
}

void TestSpeciesFile::onlyRegularFilesWithinTheLimitAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("opening");
    QTest::addColumn<QString>("problem");

    // One kind is expected to be too large and the others not regular. A kind added to the list
    // falls under the second unless it is named here.
    for (const QString& kind : TestFiles::unreadKinds()) {
        const bool tooLarge = kind == QLatin1String("above 2 GB");
        QTest::addRow("%s", qPrintable(kind))
            << kind
            << int(tooLarge ? SpeciesFile::Opening::TooLarge : SpeciesFile::Opening::NotRegular)
            << (tooLarge ? "it is larger than 2 GB" : "it is not a regular file");
    }
}

// Each refused before a byte is read: none of them would end, or fit.
void TestSpeciesFile::onlyRegularFilesWithinTheLimitAreRead()
{
    QFETCH(QString, kind);
    QFETCH(int, opening);
    QFETCH(QString, problem);
    const QString path = folder->filePath(QStringLiteral("entry.json"));
    QVERIFY(TestFiles::makeUnread(path, kind));

    QFile file;
    QCOMPARE(int(SpeciesFile::openForReading(path, &file)), opening);
    // A refusal must leave the caller's QFile closed, so that it cannot be read from by mistake.
    QVERIFY(!file.isOpen());
    QVERIFY(!SpeciesFile::isSpeciesFile(path));
    bool opened = true;
    QString found;
    QVERIFY(SpeciesFile::readDocument(path, &opened, &found).isEmpty());
    QVERIFY(!opened);
    QCOMPARE(found, problem);
}

void TestSpeciesFile::linkToASpeciesFileIsOne()
{
    const QString target = writeFile(R"({"Type": "Species v1", "Species": {"Name": "Ar"}})");
    const QString link = folder->filePath(QStringLiteral("link.json"));
    // The link is followed: its target decides, both for the short check and for the full reading.
    QVERIFY(QFile::link(target, link));
    QVERIFY(SpeciesFile::isSpeciesFile(link));
    bool opened = false;
    QString problem = QStringLiteral("left over");
    const QJsonObject document = SpeciesFile::readDocument(link, &opened, &problem);
    QVERIFY(opened);
    QVERIFY(problem.isEmpty());
    QCOMPARE(document.value("Species").toObject().value("Name").toString(), QStringLiteral("Ar"));
}

void TestSpeciesFile::composeNumbersTheSpectra()
{
    const QList<QJsonObject> spectra = {{{"Title", "a"}}, {{"Title", "b"}}, {{"Title", "c"}}};
    const QJsonObject document = SpeciesFile::compose({{"Name", "x"}}, spectra);
    // keys() gives the names sorted, so this shows which members there are, not the order they
    // were put in. The numbers start at 1 and follow the list, so the second spectrum, b, is
    // Dataset2.
    QCOMPARE(document.keys(), (QStringList{"Dataset1", "Dataset2", "Dataset3", "Species", "Type"}));
    QCOMPARE(document.value("Type").toString(), QStringLiteral("Species v1"));
    QCOMPARE(document.value("Dataset2").toObject().value("Title").toString(), QStringLiteral("b"));
    // Species and Type are written even when there is nothing to put in them.
    QCOMPARE(SpeciesFile::compose({}, {}).keys(), (QStringList{"Species", "Type"}));
}

void TestSpeciesFile::spectrumRecordsInNumberOrder()
{
    // Titles each record after its own key, so the list of titles below shows which keys were
    // taken and in what order.
    const auto titled = [](const char* title) { return QJsonObject{{"Title", title}}; };
    // A key counts when Dataset, in this letter case, is followed by digits and nothing else. That
    // leaves out dataset3, Dataset1a, the bare Dataset and the one with a line feed. Dataset01 and
    // Dataset1 are both number 1, and 01 comes first as text. The number of 30 digits is beyond 64
    // bits and must still come last.
    const QJsonObject document{
        {"Type", "Species v1"},
        {"Species", titled("species")},
        {"Dataset2", titled("2")},
        {"Dataset10", titled("10")},
        {"Dataset1", titled("1")},
        {"Dataset07", titled("07")},
        {"dataset3", titled("lower")},
        {"Dataset1a", titled("1a")},
        {"Dataset", titled("bare")},
        {"Dataset5", QJsonArray{1, 2}},
        {"Dataset4\n", titled("line feed")},
        {"Dataset01", titled("01")},
        {"Dataset123456789012345678901234567890", titled("huge")},
    };
    QStringList titles;
    for (const QJsonObject& record : SpeciesFile::spectrumRecords(document))
        titles << record.value("Title").toString();
    // Ascending by number, equal numbers by key text; a record that is not an
    // object reads as empty.
    QCOMPARE(titles, (QStringList{"01", "1", "2", "", "07", "10", "huge"}));
}

void TestSpeciesFile::unreadMembersAreWrittenBack()
{
    const QJsonObject record{{"Title", "read"}};
    // Names close to those that are read, but different by a letter's case, a space or a character
    // at the end. The length of 9 is given for Dataset1 and a null character, which would
    // otherwise end the text after 8.
    const QJsonObject unread{{"Comment", "kept"},
                             {"dataset2", record},
                             {"Dataset 3", record},
                             {"DataSet4", record},
                             {"Dataset1a", record},
                             {"Dataset", QJsonArray{1, 2}},
                             {QString::fromUtf16(u"Dataset1\0", 9), record},
                             {"Dataset1\n", record},
                             {"species", QJsonObject{{"Name", "other case"}}},
                             {"", 0}};
    // The same members with four that are read added to them: the type, the species and two
    // spectra. Taking these out again must give back the start.
    QJsonObject document = unread;
    document.insert("Type", "Species v1");
    document.insert("Species", QJsonObject{{"Name", "x"}});
    document.insert("Dataset07", record);
    document.insert("Dataset2", record);
    QCOMPARE(SpeciesFile::unreadMembers(document), unread);

    // The spectra are numbered anew, every other member is written as it was.
    QJsonObject written = unread;
    // Dataset07 and Dataset2 are not carried over. One spectrum is passed to compose(), so it
    // becomes Dataset1, while the lower-case species stays beside the new Species.
    written.insert("Type", "Species v1");
    written.insert("Species", QJsonObject{{"Name", "y"}});
    written.insert("Dataset1", record);
    QCOMPARE(SpeciesFile::compose({{"Name", "y"}}, {record}, unread), written);
}

QTEST_GUILESS_MAIN(TestSpeciesFile)
#include "tst_speciesfile.moc"
