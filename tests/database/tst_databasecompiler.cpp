/*
 * Compiles small species files into a database in a temporary folder and compares the outcome with
 * the expected JSON, in places byte by byte. The static compile() takes the inputs, the output
 * path, the header, a compact flag and, if wanted, a progress callback that can cancel; its result
 * names the failure, the file and the reason. Failure tests often put an old text at the output
 * first, then check that it survived and that no extra file is left. The last test gives the same
 * target to DatabaseOutputCheck::check() and to compile(), which have to agree on it.
 */
#include "database/databasecompiler.h"
#include "database/databaseoutputcheck.h"
#include "tests/database/speciesfixtures.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include <unistd.h>

// Makes the output for a row in the test's folder, beside the inputs given;
// may change the inputs.
using OutputSetup = std::function<QString(const QDir& folder, QStringList* inputs)>;
// Lets a test table store the function in a column and QFETCH take it out again. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(OutputSetup)

namespace {

// A fixed date makes the expected header constant: "2024-03-07". It is defined before the header,
// which copies it during start-up.
const QDate someDay(2024, 3, 7);
const DatabaseCompiler::Header header{"1.0", "3.0", "Compendium", someDay};

// Text that is no valid JSON gives an empty object, so a broken output fails the comparison with
// the expected members instead of stopping the test.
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
    void inputNotReadStopsAndKeepsTheOutput_data();
    void inputNotReadStopsAndKeepsTheOutput();
    void unwritableOutputFails();
    void fullDiskKeepsTheOldDatabase();
    void progressIsAskedPerInputAndPerMember();
    void cancelKeepsTheOutput_data();
    void cancelKeepsTheOutput();
    void outputThatMustStayIsRefused_data();
    void outputThatMustStayIsRefused();

private:
    std::unique_ptr<QTemporaryDir> folder;
    // Only a path: no file is there until a test or compile() writes one.
    QString output;
    // The current folder belongs to the whole process, so a test that changes it would affect
    // those after it.
    QString startFolder;
};

void TestDatabaseCompiler::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    output = folder->filePath(QStringLiteral("database.json"));
    startFolder = QDir::currentPath();
}

// Leaves the temporary folder before deleting it; otherwise later relative paths would be resolved
// against a folder that is gone.
void TestDatabaseCompiler::cleanup()
{
    QDir::setCurrent(startFolder);
    folder.reset();
}

void TestDatabaseCompiler::entriesFollowTheListOrder()
{
    const QDir dir(folder->path());
    // Neon before Argon is not alphabetical, so an order by name instead of by list would be
    // noticed.
    const QStringList files{SpeciesFixtures::write(dir, "Neon"),
                            SpeciesFixtures::write(dir, "Argon")};

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, output, header, false);
    QVERIFY(result.succeeded());
    QCOMPARE(result.failure, DatabaseCompiler::NoFailure);

    // Comparing the whole object also catches members that should not be there. The order of
    // members in the text plays no part in it.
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
    // Two entries, the header and the type.
    QCOMPARE(database.size(), 4);
}

// Adds unknown members at two levels, to show that an entry is a copy of the document and not
// rebuilt from known keys.
void TestDatabaseCompiler::keysTheEditorDoesNotReadAreCopied()
{
    QJsonObject document = SpeciesFixtures::document("Neon");
    // value() and toObject() give a copy, so the changed object has to be inserted again below.
    QJsonObject species = document.value("Species").toObject();
    species.insert("SMILES", "[Ne]");
    document.insert("Species", species);
    document.insert("Comment", "checked by hand");
    // Differs from the usual key in its small first letter as well as its number, so a copy that
    // ignored case or corrected it would fail.
    document.insert("dataset2", document.value("Dataset1"));
    // A key of one null character has length 1. It would be lost if keys passed through
    // null-terminated strings.
    document.insert(QString(QChar(0)), 1);
    const QString path = folder->filePath(QStringLiteral("Neon.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(document).toJson()));

    QVERIFY(DatabaseCompiler::compile({path}, output, header, false).succeeded());
    // The document's own type is the one member that an entry leaves out.
    document.remove("Type");
    QCOMPARE(parsed(TestFiles::read(output)).value("Entry1").toObject(), document);
}

// Members are written in the order of their keys as text, and '1' sorts before '2', so Entry10
// precedes Entry2. Twelve inputs are enough for two-digit numbers to appear.
void TestDatabaseCompiler::tenthEntryComesBeforeTheSecondInTheText()
{
    const QStringList files = SpeciesFixtures::writeMany(QDir(folder->path()), 12);

    QVERIFY(DatabaseCompiler::compile(files, output, header, false).succeeded());
    const QByteArray text = TestFiles::read(output);
    // The closing quote belongs to the search text, so a longer number can't match by its
    // beginning.
    const qsizetype tenth = text.indexOf("\"Entry10\"");
    const qsizetype second = text.indexOf("\"Entry2\"");
    // indexOf() gives -1 for a missing key, which would pass as "before" in the comparison below.
    QVERIFY(tenth >= 0);
    QVERIFY(second >= 0);
    QVERIFY(tenth < second);
    // The entries come first, then the header, then the type.
    QVERIFY(text.indexOf("\"Entry9\"") < text.indexOf("\"Header\""));
    // Searched together with its value, so that it is the type of the database that is found. The
    // single space after the colon is that of the indented form.
    QVERIFY(text.indexOf("\"Header\"") < text.indexOf("\"Type\": \"Database v1\""));

    // The place in the text doesn't change the numbering: Entry10 still holds the tenth input,
    // s10.
    const QJsonObject database = parsed(text);
    for (int i = 1; i <= 12; ++i)
        QCOMPARE(database.value(QStringLiteral("Entry%1").arg(i)).toObject(),
                 SpeciesFixtures::entry(QStringLiteral("s%1").arg(i)));
}

// No inputs is not a failure. keys() returns sorted names, hence the order of the expected list.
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
    // Outer spaces must not be trimmed, and the quotes and the subscript have to come back
    // unchanged after escaping and parsing.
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
    // Takes today's date instead of the fixed one; it has to come back as year, month and day with
    // dashes.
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

    // No line break at the end either.
    QVERIFY(!compact.contains('\n'));
    // Members of the top level are indented by four spaces.
    QVERIFY(indented.contains("\n    \"Entry1\": {"));
    QCOMPARE(parsed(indented), parsed(compact));
    // The same text once the indented one loses the white space between tokens.
    // Each exactly what the toolkit writes for the document.
    QCOMPARE(QJsonDocument::fromJson(indented).toJson(QJsonDocument::Indented), indented);
    // The database is written member by member, yet the bytes must equal what QJsonDocument makes
    // of the whole in both forms.
    QCOMPARE(QJsonDocument::fromJson(indented).toJson(QJsonDocument::Compact), compact);
    // Without any white space at all, the two are the same bytes.
    const auto stripped = [](QByteArray text) {
        // This also removes spaces inside strings, but from both texts alike, so the comparison
        // still holds.
        return text.replace(' ', QByteArray()).replace('\n', QByteArray());
    };
    QCOMPARE(stripped(indented), stripped(compact));
}

// The table comes from the shared list of broken inputs, with the reason expected for each.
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
    // Stands for an earlier database, which a failed compile must leave as it is.
    QVERIFY(TestFiles::write(output, "the database of yesterday"));
    // A missing file after the broken one is never looked at.
    const QStringList files{SpeciesFixtures::write(dir, "Neon"), broken,
                            dir.filePath(QStringLiteral("missing.json"))};

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, output, header, false);
    // The missing file would give InputOpenFailure, so this value also shows that the broken one
    // was met first and ended the run.
    QCOMPARE(result.failure, DatabaseCompiler::InvalidSpeciesType);
    QVERIFY(!result.succeeded());
    QCOMPARE(result.file, broken);
    // The message names the kind of failure and the file, while the detail about the content
    // stands apart in reason.
    QCOMPARE(result.message, "Invalid species type in file: " + broken);
    QCOMPARE(result.reason, reason);
    QCOMPARE(TestFiles::read(output), "the database of yesterday");
    // The full listing shows that no half-written or temporary file stays behind.
    QCOMPARE(TestFiles::entries(folder->path()),
             QStringList({"Neon.json", "broken.json", "database.json"}));
}

void TestDatabaseCompiler::inputNotReadStopsAndKeepsTheOutput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // An empty kind means that no file is made at the input path at all.
    QTest::addRow("missing") << QString() << "No such file or directory";
    // None of them read: they would not end, or not fit.
    for (const QString& kind : TestFiles::unreadKinds())
        QTest::addRow("%s", qPrintable(kind))
            << kind
            << (kind == QLatin1String("above 2 GB") ? "larger than 2 GB" : "not a regular file");
}

void TestDatabaseCompiler::inputNotReadStopsAndKeepsTheOutput()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QDir dir(folder->path());
    const QString input = dir.filePath(QStringLiteral("input.json"));
    // The missing row skips this; the others put something at the path that exists but must not be
    // read.
    if (!kind.isEmpty())
        QVERIFY(TestFiles::makeUnread(input, kind));
    const QStringList files{SpeciesFixtures::write(dir, "Neon"), input};

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, output, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::InputOpenFailure);
    QCOMPARE(result.file, input);
    QCOMPARE(result.message, "Could not open file: " + input);
    QCOMPARE(result.reason, reason);
    // Neon was read without trouble, yet the failure of the second input must keep the output from
    // being created.
    QVERIFY(!QFile::exists(output));
}

void TestDatabaseCompiler::unwritableOutputFails()
{
    const QDir dir(folder->path());
    const QString neon = SpeciesFixtures::write(dir, "Neon");
    // Root writes anywhere; a parent that is a file stops it too.
    const QString inFile = neon + QStringLiteral("/database.json");

    // The path treats Neon.json as a folder, so the system answers "Not a directory" whatever the
    // user's rights are.
    const DatabaseCompiler::Result result =
        DatabaseCompiler::compile({neon}, inFile, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::OutputFailure);
    QCOMPARE(result.file, inFile);
    QCOMPARE(result.message, QStringLiteral("Cannot write %1: Not a directory").arg(inFile));
    // The input that served as a folder must keep its bytes.
    QCOMPARE(TestFiles::read(neon), QJsonDocument(SpeciesFixtures::document("Neon")).toJson());
}

void TestDatabaseCompiler::fullDiskKeepsTheOldDatabase()
{
    const SmallDisk disk;
    // Where the small disk can't be set up, the test is skipped with the reason and doesn't count
    // as failed.
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));

    // The input lies in the ordinary temporary folder, so only the output meets the limit. The
    // size of 100 * 1024 = 102400 has to exceed the room on the disk, or the compile would
    // succeed.
    const QStringList files{SpeciesFixtures::writeLarge(QDir(folder->path()), "Large", 100 * 1024)};
    const QString onDisk = QDir(disk.path()).filePath(QStringLiteral("database.json"));
    QVERIFY(TestFiles::write(onDisk, "the database of yesterday"));

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(files, onDisk, header, false);
    QCOMPARE(result.failure, DatabaseCompiler::OutputFailure);
    QCOMPARE(result.message,
             QStringLiteral("Cannot write %1: No space left on device").arg(onDisk));
    QCOMPARE(TestFiles::read(onDisk), "the database of yesterday");
    // The unfinished new file has to be gone as well, and only the old database may remain on the
    // disk.
    QCOMPARE(TestFiles::entries(disk.path()), QStringList{"database.json"});
}

// Records the arguments of the callback and whether the output exists at that moment.
void TestDatabaseCompiler::progressIsAskedPerInputAndPerMember()
{
    const QStringList files = SpeciesFixtures::writeMany(QDir(folder->path()), 3);
    QList<std::pair<qsizetype, qsizetype>> asked;
    bool writtenBeforeAsked = false;

    QVERIFY(DatabaseCompiler::compile(files, output, header, false,
                                      [&](qsizetype done, qsizetype total) {
                                          asked.append({done, total});
                                          // The |= keeps a hit from an earlier call, so one early
                                          // appearance of the file is enough to fail the test.
                                          writtenBeforeAsked |= QFile::exists(output);
                                          // True lets the compile go on; false would cancel it.
                                          return true;
                                      })
                .succeeded());
    // Three inputs read, then five members written: three entries, the
    // header and the type.
    QList<std::pair<qsizetype, qsizetype>> expected;
    // The total is 3 + 5 = 8. The callback is asked before a step with the number of steps done so
    // far, so it sees 0 to 7 and is not called with 8.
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
    // Steps 0 to 3 read the four inputs and steps 4 to 9 write, so 2 falls into the reading and 7
    // into the writing.
    QTest::addRow("while reading") << qsizetype(2) << true;
    QTest::addRow("before the first member is written") << qsizetype(4) << true;
    QTest::addRow("while writing") << qsizetype(7) << true;
    // The last of the ten steps. Everything before it is written by then, but the old file must
    // still be in place.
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
    // Stands for "not asked yet", which no real step can equal.
    qsizetype lastAsked = -1;

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(
        files, output, header, false, [&lastAsked, cancelAt](qsizetype done, qsizetype total) {
            lastAsked = done;
            // With cancelAt 7 this agrees to steps 0 to 6 and refuses at 7. A total other than 4 +
            // 6 = 10 refuses at once, so lastAsked stays at 0 and fails the later comparison in
            // the rows that cancel after step 0.
            return total == 10 && done < cancelAt;
        });
    QCOMPARE(result.failure, DatabaseCompiler::Cancelled);
    QVERIFY(result.message.isEmpty());
    // Once refused, the callback must not be asked again.
    QCOMPARE(lastAsked, cancelAt);
    if (outputExisted)
        QCOMPARE(TestFiles::read(output), "the database of yesterday");
    else
        QVERIFY(!QFile::exists(output));
    // Four inputs, and the old database where there was one: 4 + 1 = 5. A leftover temporary file
    // would raise the count.
    QCOMPARE(TestFiles::entries(folder->path()).size(), 4 + (outputExisted ? 1 : 0));
}

// The setup runs later, inside the test, because the temporary folder of a row doesn't exist yet
// while the table is filled. An empty path from a setup means that it failed.
void TestDatabaseCompiler::outputThatMustStayIsRefused_data()
{
    QTest::addColumn<OutputSetup>("setup");
    // The outcome is stored as int and compared after a cast.
    QTest::addColumn<int>("outcome");
    // What the user is told: %1 stands for the output, %2 for the input it is.
    QTest::addColumn<QString>("described");

    // Makes a setup that writes the given bytes. Name and bytes are captured by value, since the
    // setup is called after this function has returned.
    const auto written = [](const char* name, const QByteArray& bytes) {
        return [name, bytes](const QDir& dir, QStringList*) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            return TestFiles::write(path, bytes) ? path : QString();
        };
    };
    const QString isAnInput =
        QStringLiteral("Will not write the database over %1: it is one of the species files to "
                       "compile");
    // Used where the output reaches the input under another spelling or name, so the user is told
    // which input is meant.
    const QString isTheSameAs = isAnInput + QStringLiteral(" (the same file as %2)");
    const QString isASpeciesFile =
        QStringLiteral("Will not write the database over %1: it is a species file");

    // The target is the second input, letter for letter, so the message has no need to name the
    // input again.
    QTest::addRow("the same path")
        << OutputSetup([](const QDir&, QStringList* inputs) { return inputs->at(1); })
        << int(DatabaseOutputCheck::IsAnInput) << isAnInput;
    QTest::addRow("relative input, absolute output")
        << OutputSetup([](const QDir& dir, QStringList* inputs) {
               // The relative name "Argon.json" means the input only while this is the current
               // folder. cleanup() goes back.
               QDir::setCurrent(dir.path());
               (*inputs)[1] = QStringLiteral("Argon.json");
               return dir.filePath(QStringLiteral("Argon.json"));
           })
        << int(DatabaseOutputCheck::IsAnInput) << isTheSameAs;
    QTest::addRow("symbolic link to an input")
        << OutputSetup([](const QDir& dir, QStringList* inputs) {
               // The first argument of QFile::link() is the existing file and the second the new
               // link, which leads to the input when resolved.
               const QString link = dir.filePath(QStringLiteral("link.json"));
               return QFile::link(inputs->at(1), link) ? link : QString();
           })
        << int(DatabaseOutputCheck::IsAnInput) << isTheSameAs;
    // A hard link has no target to follow: both names are equal, so comparing resolved paths is
    // not enough and the identity of the file has to decide.
    QTest::addRow("hard link to an input") << OutputSetup([](const QDir& dir, QStringList* inputs) {
        const QString link = dir.filePath(QStringLiteral("hard.json"));
        // The system call is needed because QFile::link() makes symbolic links on this platform.
        // It returns 0 on success.
        return ::link(QFile::encodeName(inputs->at(1)).constData(),
                      QFile::encodeName(link).constData()) == 0
                   ? link
                   : QString();
    }) << int(DatabaseOutputCheck::IsAnInput)
                                           << isTheSameAs;
    // As a forgotten output name makes the first of species/*.json the output.
    QTest::addRow("species file not among the inputs")
        << OutputSetup([](const QDir& dir, QStringList*) {
               // Xenon is not among the inputs, so only the content of the file can lead to the
               // refusal.
               return SpeciesFixtures::write(dir, QStringLiteral("Xenon"));
           })
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    QTest::addRow("large species file, its type at the end")
        << OutputSetup([](const QDir& dir, QStringList*) {
               // With the type behind 300 * 1024 = 307200 of data, looking at the beginning of the
               // file is not enough.
               return SpeciesFixtures::writeLarge(dir, QStringLiteral("Xenon"), 300 * 1024);
           })
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    // The "]" stands inside a string and must not be counted as the end of an array.
    QTest::addRow("species file, its type first")
        << OutputSetup(written("first.json", R"({"Type": "Species v1", "Species": {"Name": "]"}})"))
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    // The name contains what looks like the end of the object, another type and an open array. The
    // escaped quotes don't end the string; the last two backslashes are one escaped backslash, so
    // the quote after them does. The real type follows behind.
    QTest::addRow("species file, members in a string before its type")
        << OutputSetup(written("strings.json",
                               R"({"Species": {"Name": "\"}, \"Type\": \"x\", [\\"}, )"
                               R"("Type": "Species v1"})"))
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    QTest::addRow("species file with escapes in its type")
        << OutputSetup(written("escaped.json", R"({"Type" : "Species v1"})"))
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    // The text ends inside a string and can't be parsed as a whole, but the type read before that
    // point is enough to refuse.
    QTest::addRow("species file cut short")
        << OutputSetup(written("cut.json", R"({"Type": "Species v1", "Species": {"Name": ")"))
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    // Spoilt in one text, as a file written in Latin-1 is, but a species
    // file all the same.
    QTest::addRow("species file, a name in Latin-1 before its type")
        << OutputSetup(written("latin1.json",
                               "{\"Species\": {\"Name\": \"Caf\xe9\"}, \"Type\": \"Species v1\"}"))
        << int(DatabaseOutputCheck::IsASpeciesFile) << isASpeciesFile;
    // Spectrum files are kept too, with an outcome and a message of their own.
    QTest::addRow("spectrum file")
        << OutputSetup(written("spectrum.json",
                               R"({"Dataset": {"E": [9.2], "I": [1]}, "Type": "Spectrum v1"})"))
        << int(DatabaseOutputCheck::IsASpectrumFile)
        << QStringLiteral("Will not write the database over %1: it is a spectrum file");

    // The target is made by compile() itself from the same inputs: replacing an earlier database
    // is the ordinary case and must stay possible.
    QTest::addRow("older database") << OutputSetup([](const QDir& dir, QStringList* inputs) {
        const QString older = dir.filePath(QStringLiteral("older.json"));
        return DatabaseCompiler::compile(*inputs, older, header, false).succeeded() ? older
                                                                                    : QString();
    }) << int(DatabaseOutputCheck::Allowed)
                                    << QString();
    QTest::addRow("no file yet") << OutputSetup([](const QDir& dir, QStringList*) {
        return dir.filePath(QStringLiteral("new.json"));
    }) << int(DatabaseOutputCheck::Allowed)
                                 << QString();
    // Text without any JSON type may be overwritten, in contrast to the species file cut short
    // above.
    QTest::addRow("not JSON") << OutputSetup(written("text.json", "the database of yesterday"))
                              << int(DatabaseOutputCheck::Allowed) << QString();
    // Only a type on the top level counts; here it belongs to a member of the document.
    QTest::addRow("species type only in a nested object")
        << OutputSetup(written("nested.json", R"({"Entry1": {"Type": "Species v1"}, "T": 1})"))
        << int(DatabaseOutputCheck::Allowed) << QString();
    // The reader takes the last of two.
    QTest::addRow("species type given over")
        << OutputSetup(written("twice.json", R"({"Type": "Species v1", "Type": "Database v1"})"))
        << int(DatabaseOutputCheck::Allowed) << QString();
}

void TestDatabaseCompiler::outputThatMustStayIsRefused()
{
    QFETCH(OutputSetup, setup);
    QFETCH(int, outcome);
    QFETCH(QString, described);

    const QDir dir(folder->path());
    // The setups get the list by pointer and may change it, so the expectations below use
    // inputs.at(1) as it stands after the setup.
    QStringList inputs{SpeciesFixtures::write(dir, "Neon"), SpeciesFixtures::write(dir, "Argon")};
    const QString target = setup(dir, &inputs);
    QVERIFY(!target.isEmpty());

    const DatabaseOutputCheck::Verdict verdict = DatabaseOutputCheck::check(target, inputs);
    QCOMPARE(int(verdict.outcome), outcome);
    // The verdict repeats the input as it is listed, for example "Argon.json" in the relative row,
    // and stays empty for the other outcomes.
    QCOMPARE(verdict.input, outcome == DatabaseOutputCheck::IsAnInput ? inputs.at(1) : QString());

    // Taken after the setup, so links and files it made belong to the state that must be kept.
    const QMap<QString, QByteArray> before = TestFiles::tree(folder->path());
    const DatabaseCompiler::Result result =
        DatabaseCompiler::compile(inputs, target, header, false);
    if (outcome == DatabaseOutputCheck::Allowed) {
        QVERIFY(result.succeeded());
        // Argon is the second input, so finding it in Entry2 shows that the target now holds the
        // new database.
        QCOMPARE(parsed(TestFiles::read(target)).value("Entry2").toObject(),
                 SpeciesFixtures::entry("Argon"));
        return;
    }
    QCOMPARE(result.failure, DatabaseCompiler::OutputRefused);
    QCOMPARE(result.file, target);
    // replace() works on a copy and leaves a text without "%2" as it is, so one line serves the
    // messages with one and with two paths.
    QCOMPARE(result.described(),
             QString(described).replace("%1", target).replace("%2", inputs.at(1)));
    // Names and contents must match: a refusal neither changes the target nor leaves a new file.
    QCOMPARE(TestFiles::tree(folder->path()), before);
}

// Nothing here uses widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestDatabaseCompiler)
#include "tst_databasecompiler.moc"
