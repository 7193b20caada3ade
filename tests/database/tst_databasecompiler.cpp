#include "database/databasecompiler.h"
#include "tests/database/speciesfixtures.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

const QDate someDay(2024, 3, 7);
const DatabaseCompiler::Header header{"1.0", "3.0", "Compendium", someDay};

QJsonObject parsed(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

class TestDatabaseCompiler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entriesFollowTheListOrder();
    void sameFileTwiceGivesTwoEqualEntries();
    void keysTheEditorDoesNotReadAreCopied();
    void tenthEntryComesBeforeTheSecondInTheText();
    void emptyListGivesOnlyTheHeader();
    void headerTextsAsTyped_data();
    void headerTextsAsTyped();
    void compactDiffersOnlyInWhiteSpace();
    void brokenInputStopsAndKeepsTheOutput_data();
    void brokenInputStopsAndKeepsTheOutput();
    void missingInputStopsAndKeepsTheOutput();
    void unwritableOutputFails();
    void fullDiskKeepsTheOldDatabase();
    void progressIsAskedPerInputAndPerMember();
    void cancelKeepsTheOutput_data();
    void cancelKeepsTheOutput();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString output;
};

void TestDatabaseCompiler::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    output = folder->filePath(QStringLiteral("database.json"));
}

void TestDatabaseCompiler::cleanup()
{
    folder.reset();
}

void TestDatabaseCompiler::entriesFollowTheListOrder()
{
    const QDir dir(folder->path());
    const QStringList files{SpeciesFixtures::write(dir, "Neon"),
                            SpeciesFixtures::write(dir, "Argon")};

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, output, header, false);
    QVERIFY(result.succeeded());
    QCOMPARE(result.failure, DatabaseCompiler::NoFailure);

    const QJsonObject expected{{"Type", "Database v1"},
                               {"Header", QJsonObject{{"Version", "1.0"},
                                                      {"Database", "3.0"},
                                                      {"Title", "Compendium"},
                                                      {"Date", "2024-03-07"}}},
                               {"Entry1", SpeciesFixtures::entry("Neon")},
                               {"Entry2", SpeciesFixtures::entry("Argon")}};
    QCOMPARE(parsed(TestFiles::read(output)), expected);
}

void TestDatabaseCompiler::sameFileTwiceGivesTwoEqualEntries()
{
    const QString neon = SpeciesFixtures::write(QDir(folder->path()), "Neon");

    QVERIFY(DatabaseCompiler::compile({neon, neon}, output, header, false).succeeded());
    const QJsonObject database = parsed(TestFiles::read(output));
    QCOMPARE(database.value("Entry1").toObject(), SpeciesFixtures::entry("Neon"));
    QCOMPARE(database.value("Entry2").toObject(), SpeciesFixtures::entry("Neon"));
    QCOMPARE(database.size(), 4);
}

void TestDatabaseCompiler::keysTheEditorDoesNotReadAreCopied()
{
    QJsonObject document = SpeciesFixtures::document("Neon");
    QJsonObject species = document.value("Species").toObject();
    species.insert("SMILES", "[Ne]");
    document.insert("Species", species);
    document.insert("Comment", "checked by hand");
    document.insert("dataset2", document.value("Dataset1"));
    document.insert(QString(QChar(0)), 1);
    const QString path = folder->filePath(QStringLiteral("Neon.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(document).toJson()));

    QVERIFY(DatabaseCompiler::compile({path}, output, header, false).succeeded());
    document.remove("Type");
    QCOMPARE(parsed(TestFiles::read(output)).value("Entry1").toObject(), document);
}

void TestDatabaseCompiler::tenthEntryComesBeforeTheSecondInTheText()
{
    const QStringList files = SpeciesFixtures::writeMany(QDir(folder->path()), 12);

    QVERIFY(DatabaseCompiler::compile(files, output, header, false).succeeded());
    const QByteArray text = TestFiles::read(output);
    const qsizetype tenth = text.indexOf("\"Entry10\"");
    const qsizetype second = text.indexOf("\"Entry2\"");
    QVERIFY(tenth >= 0);
    QVERIFY(second >= 0);
    QVERIFY(tenth < second);
    // The entries come first, then the header, then the type.
    QVERIFY(text.indexOf("\"Entry9\"") < text.indexOf("\"Header\""));
    QVERIFY(text.indexOf("\"Header\"") < text.indexOf("\"Type\": \"Database v1\""));

    const QJsonObject database = parsed(text);
    for (int i = 1; i <= 12; ++i)
        QCOMPARE(database.value(QStringLiteral("Entry%1").arg(i)).toObject(),
                 SpeciesFixtures::entry(QStringLiteral("s%1").arg(i)));
}

void TestDatabaseCompiler::emptyListGivesOnlyTheHeader()
{
    QVERIFY(DatabaseCompiler::compile({}, output, header, false).succeeded());
    QCOMPARE(parsed(TestFiles::read(output)).keys(), QStringList({"Header", "Type"}));
}

void TestDatabaseCompiler::headerTextsAsTyped_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("title");

    QTest::addRow("form defaults") << "1.0"
                                   << "3.0"
                                   << "Compendium of photoelectron and photoion spectra";
    QTest::addRow("empty title") << "1.0"
                                 << "3.0"
                                 << "";
    QTest::addRow("spaces and markup kept")
        << " 2.1 "
        << "release 4" << QStringLiteral("<b>CH₄</b> & \"friends\"  ");
}

void TestDatabaseCompiler::headerTextsAsTyped()
{
    QFETCH(QString, version);
    QFETCH(QString, databaseName);
    QFETCH(QString, title);

    const QString neon = SpeciesFixtures::write(QDir(folder->path()), "Neon");
    const DatabaseCompiler::Header typed{version, databaseName, title, QDate::currentDate()};
    QVERIFY(DatabaseCompiler::compile({neon}, output, typed, false).succeeded());

    const QJsonObject written = parsed(TestFiles::read(output)).value("Header").toObject();
    QCOMPARE(written.value("Version").toString(), version);
    QCOMPARE(written.value("Database").toString(), databaseName);
    QCOMPARE(written.value("Title").toString(), title);
    QCOMPARE(written.value("Date").toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(written.size(), 4);
}

void TestDatabaseCompiler::compactDiffersOnlyInWhiteSpace()
{
    const QStringList files = SpeciesFixtures::writeMany(QDir(folder->path()), 3);
    const QString compactOutput = folder->filePath(QStringLiteral("compact.json"));

    QVERIFY(DatabaseCompiler::compile(files, output, header, false).succeeded());
    QVERIFY(DatabaseCompiler::compile(files, compactOutput, header, true).succeeded());
    const QByteArray indented = TestFiles::read(output);
    const QByteArray compact = TestFiles::read(compactOutput);

    QVERIFY(!compact.contains('\n'));
    QVERIFY(indented.contains("\n    \"Entry1\": {"));
    QCOMPARE(parsed(indented), parsed(compact));
    // The same text once the indented one loses the white space between tokens.
    // Each exactly what the toolkit writes for the document.
    QCOMPARE(QJsonDocument::fromJson(indented).toJson(QJsonDocument::Indented), indented);
    QCOMPARE(QJsonDocument::fromJson(indented).toJson(QJsonDocument::Compact), compact);
    // Without any white space at all, the two are the same bytes.
    const auto stripped = [](QByteArray text) {
        return text.replace(' ', QByteArray()).replace('\n', QByteArray());
    };
    QCOMPARE(stripped(indented), stripped(compact));
}

void TestDatabaseCompiler::brokenInputStopsAndKeepsTheOutput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    for (const SpeciesFixtures::BrokenInput& input : SpeciesFixtures::brokenInputs())
        QTest::addRow("%s", input.name) << input.bytes << input.reason;
}

void TestDatabaseCompiler::brokenInputStopsAndKeepsTheOutput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    const QDir dir(folder->path());
    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    QVERIFY(TestFiles::write(broken, bytes));
    QVERIFY(TestFiles::write(output, "the database of yesterday"));
    // A missing file after the broken one is never looked at.
    const QStringList files{SpeciesFixtures::write(dir, "Neon"), broken,
                            dir.filePath(QStringLiteral("missing.json"))};

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, output, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::InvalidSpeciesType);
    QVERIFY(!result.succeeded());
    QCOMPARE(result.file, broken);
    QCOMPARE(result.message, "Invalid species type in file: " + broken);
    QCOMPARE(result.reason, reason);
    QCOMPARE(TestFiles::read(output), "the database of yesterday");
    QCOMPARE(TestFiles::entries(folder->path()),
             QStringList({"Neon.json", "broken.json", "database.json"}));
}

void TestDatabaseCompiler::missingInputStopsAndKeepsTheOutput()
{
    const QDir dir(folder->path());
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    const QStringList files{SpeciesFixtures::write(dir, "Neon"), missing};

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, output, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::InputOpenFailure);
    QCOMPARE(result.file, missing);
    QCOMPARE(result.message, "Could not open file: " + missing);
    QCOMPARE(result.reason, "No such file or directory");
    QVERIFY(!QFile::exists(output));
}

void TestDatabaseCompiler::unwritableOutputFails()
{
    const QDir dir(folder->path());
    const QString neon = SpeciesFixtures::write(dir, "Neon");
    // Root writes anywhere; a parent that is a file stops it too.
    const QString inFile = neon + QStringLiteral("/database.json");

    const DatabaseCompiler::Result result =
        DatabaseCompiler::compile({neon}, inFile, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::OutputFailure);
    QCOMPARE(result.file, inFile);
    QCOMPARE(result.message, QStringLiteral("Cannot write %1: Not a directory").arg(inFile));
    QCOMPARE(TestFiles::read(neon), QJsonDocument(SpeciesFixtures::document("Neon")).toJson());
}

void TestDatabaseCompiler::fullDiskKeepsTheOldDatabase()
{
    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));

    const QStringList files{SpeciesFixtures::writeLarge(QDir(folder->path()), "Large", 100 * 1024)};
    const QString onDisk = QDir(disk.path()).filePath(QStringLiteral("database.json"));
    QVERIFY(TestFiles::write(onDisk, "the database of yesterday"));

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, onDisk, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::OutputFailure);
    QCOMPARE(result.message,
             QStringLiteral("Cannot write %1: No space left on device").arg(onDisk));
    QCOMPARE(TestFiles::read(onDisk), "the database of yesterday");
    QCOMPARE(TestFiles::entries(disk.path()), QStringList{"database.json"});
}

void TestDatabaseCompiler::progressIsAskedPerInputAndPerMember()
{
    const QStringList files = SpeciesFixtures::writeMany(QDir(folder->path()), 3);
    QList<std::pair<qsizetype, qsizetype>> asked;
    bool writtenBeforeAsked = false;

    QVERIFY(DatabaseCompiler::compile(files, output, header, false,
                                      [&](qsizetype done, qsizetype total) {
                                          asked.append({done, total});
                                          writtenBeforeAsked |= QFile::exists(output);
                                          return true;
                                      })
                .succeeded());
    // Three inputs read, then five members written: three entries, the
    // header and the type.
    QList<std::pair<qsizetype, qsizetype>> expected;
    for (qsizetype step = 0; step < 8; ++step)
        expected.append({step, 8});
    QCOMPARE(asked, expected);
    // The file is replaced only after the last step.
    QVERIFY(!writtenBeforeAsked);
    QVERIFY(QFile::exists(output));
}

void TestDatabaseCompiler::cancelKeepsTheOutput_data()
{
    QTest::addColumn<qsizetype>("cancelAt");
    QTest::addColumn<bool>("outputExisted");

    // Four inputs: four steps of reading, then six of writing.
    QTest::addRow("before the first input") << qsizetype(0) << true;
    QTest::addRow("while reading") << qsizetype(2) << true;
    QTest::addRow("before the first member is written") << qsizetype(4) << true;
    QTest::addRow("while writing") << qsizetype(7) << true;
    QTest::addRow("before the last member") << qsizetype(9) << true;
    QTest::addRow("while reading, no output yet") << qsizetype(2) << false;
    QTest::addRow("while writing, no output yet") << qsizetype(7) << false;
}

void TestDatabaseCompiler::cancelKeepsTheOutput()
{
    QFETCH(qsizetype, cancelAt);
    QFETCH(bool, outputExisted);

    const QDir dir(folder->path());
    const QStringList files = SpeciesFixtures::writeMany(dir, 4);
    if (outputExisted)
        QVERIFY(TestFiles::write(output, "the database of yesterday"));
    qsizetype lastAsked = -1;

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(
        files, output, header, false, [&lastAsked, cancelAt](qsizetype done, qsizetype total) {
            lastAsked = done;
            return total == 10 && done < cancelAt;
        });
    QCOMPARE(result.failure, DatabaseCompiler::Cancelled);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(lastAsked, cancelAt);
    if (outputExisted)
        QCOMPARE(TestFiles::read(output), "the database of yesterday");
    else
        QVERIFY(!QFile::exists(output));
    QCOMPARE(TestFiles::entries(folder->path()).size(), 4 + (outputExisted ? 1 : 0));
}

QTEST_GUILESS_MAIN(TestDatabaseCompiler)
#include "tst_databasecompiler.moc"
