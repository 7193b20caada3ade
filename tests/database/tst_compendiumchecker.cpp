#include "database/compendiumchecker.h"

#include "tests/support/completespecies.h"
#include "tests/support/picturefiles.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

using CompleteSpecies::changed;

// The findings without their path, which the tests choose.
QStringList withoutPaths(const QList<CompendiumChecker::Finding>& findings)
{
    // A finding's text starts with its path, a colon and a space, so the path's length plus 2
    // characters are cut. For "a.json" that is 8 characters, and "a.json: error: Species: missing"
    // becomes "error: Species: missing". Severity and order of the findings stay in the result.
    QStringList texts;
    for (const CompendiumChecker::Finding& finding : findings)
        texts.append(finding.text().sliced(finding.path.size() + 2));
    return texts;
}

} // namespace

// What the checker finds in species files, one fault at a time, and across
// the files of a set.
class TestCompendiumChecker : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a test with rows
    // around each row. A slot whose name ends in _data fills the table for the slot of the same
    // name without it, so the two must be renamed together.
    void init();
    void cleanup();

    void completeDocumentIsClean();
    void oneFault_data();
    void oneFault();
    void arraysBesideTheEarlierForm();
    void textLongerThanAFieldHolds_data();
    void textLongerThanAFieldHolds();
    void nulCharacter_data();
    void nulCharacter();
    void unreadableFile_data();
    void unreadableFile();
    void missingFile();
    void sameIdentifiersInTwoFiles();
    void foldersGiveTheirJsonFiles();
    void fileNameNotUtf8IsNamedNotRead();
    void summaryAndJson();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QStringList check(const QJsonObject& document,
                      CompendiumChecker::Notes notes = CompendiumChecker::Notes::Reported);

    // Held by pointer so that each test can have a new folder; null between cleanup() and the next
    // init().
    std::unique_ptr<QTemporaryDir> folder;
};

// If the folder cannot be made, the check fails here and Qt Test does not run the test body, which
// would otherwise work with paths that lead nowhere.
void TestCompendiumChecker::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// Destroying the QTemporaryDir removes the folder with its files, so nothing of one row is there
// for the next.
void TestCompendiumChecker::cleanup()
{
    folder.reset();
}

// The name is taken relative to the temporary folder and may hold a subfolder, such as
// "set/b10.json"; that subfolder has to exist already.
QString TestCompendiumChecker::write(const QString& name, const QByteArray& bytes)
{
    const QString path = folder->filePath(name);
    return TestFiles::write(path, bytes) ? path : QString();
}

QStringList TestCompendiumChecker::check(const QJsonObject& document,
                                         CompendiumChecker::Notes notes)
{
    CompendiumChecker checker(notes);
    checker.checkFile(write(QStringLiteral("species.json"), QJsonDocument(document).toJson()));
    return withoutPaths(checker.findings());
}

void TestCompendiumChecker::completeDocumentIsClean()
{
    // The ground for the other tests: if the unchanged document had a finding, it would turn up in
    // their results as well.
    QCOMPARE(check(CompleteSpecies::document()), QStringList());
    // Optional values the editor writes in other forms are clean as well.
    QCOMPARE(check(changed(CompleteSpecies::document(), "Species/StructuralFormula", "")),
             QStringList());
    // Undefined takes the key out of the document, where Null would leave it in with a null value.
    // The picture is the one member of the species that is taken out here without a finding;
    // oneFault() shows that "Aliases" may not be.
    QCOMPARE(check(changed(CompleteSpecies::document(), "Species/StructuralFormula",
                           QJsonValue::Undefined)),
             QStringList());
    QCOMPARE(check(changed(CompleteSpecies::document(), "Species/StructuralFormula",
                           CompleteSpecies::picture("JPG"))),
             QStringList());
    QCOMPARE(check(changed(CompleteSpecies::document(), "Species/CAS", "")), QStringList());
    // The earlier form is one array of objects with an energy and an intensity each, where the
    // present form has two parallel arrays "E" and "I". Both arrays are taken out before
    // "Spectrum" goes in, so that the points can come from the earlier form alone.
    const QJsonObject earlierForm{{"E", 9.2}, {"I", 10}};
    QCOMPARE(check(changed(
                 changed(changed(CompleteSpecies::document(), "Dataset1/E", QJsonValue::Undefined),
                         "Dataset1/I", QJsonValue::Undefined),
                 "Dataset1/Spectrum", QJsonArray{earlierForm})),
             QStringList());
}

void TestCompendiumChecker::oneFault_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QStringList>("findings");

    const auto row = [](const char* name, const char* path, const QJsonValue& value,
                        const QStringList& findings) {
        QTest::newRow(name) << QString::fromLatin1(path) << value << findings;
    };
    row("spectrum file", "Type", "Spectrum v1",
        {R"(error: not a species file: its "Type" is "Spectrum v1", not "Species v1")"});
    row("type in other letter case", "Type", "species v1",
        {R"(error: not a species file: its "Type" is "species v1", not "Species v1")"});
    row("type a number", "Type", 1,
        {R"(error: not a species file: its "Type" is a number, not "Species v1")"});
    row("no type", "Type", QJsonValue::Undefined,
        {R"(error: not a species file: it has no "Type")"});

    row("no species", "Species", QJsonValue::Undefined, {"note: Species: missing"});
    row("species an array", "Species", QJsonArray(),
        {"error: Species: an array instead of an object"});
    row("mass a string", "Species/Mass", "78.11",
        {"error: Species/Mass: a string instead of a number"});
    row("name a number", "Species/Name", 7, {"error: Species/Name: a number instead of a string"});
    row("AIE null", "Species/AIE", QJsonValue::Null,
        {"error: Species/AIE: null instead of a string"});
    row("no aliases", "Species/Aliases", QJsonValue::Undefined,
        {R"(note: Species: missing "Aliases")"});
    row("picture a number", "Species/StructuralFormula", 5,
        {"error: Species/StructuralFormula: a number instead of a string"});
    row("spectrum an array", "Dataset1", QJsonArray(),
        {"error: Dataset1: an array instead of an object"});
    row("title an object", "Dataset1/Title", QJsonObject(),
        {"error: Dataset1/Title: an object instead of a string"});
    row("type a string", "Dataset1/SpectType", "2",
        {"error: Dataset1/SpectType: a string instead of a whole number"});
    row("type not whole", "Dataset1/SpectType", 2.5,
        {"error: Dataset1/SpectType: 2.5 instead of a whole number"});
    row("type out of range", "Dataset1/SpectType", 9,
        {"error: Dataset1/SpectType: 9 is not a spectrum type (0 to 5)"});
    row("line spectrum a string", "Dataset1/LineSpectrum", "true",
        {"error: Dataset1/LineSpectrum: a string instead of a boolean"});
    row("energies a string", "Dataset1/E", "9.2 9.3",
        {"error: Dataset1/E: a string instead of an array"});
    row("no title", "Dataset2/Title", QJsonValue::Undefined,
        {R"(note: Dataset2: missing "Title")"});
    // A simulation has no source; an experiment turned into one lacks its keys.
    row("experiment made a simulation", "Dataset1/SpectType", 4,
        {R"(note: Dataset1: missing "LevelOfTheory", "ConvolutionFWHM", "AIE")"});
    // Half of the points is lost; none at all is an empty spectrum.
    row("no intensities", "Dataset1/I", QJsonValue::Undefined,
        {R"(error: Dataset1: no points: it has "E" but no "I")"});
    row("no energies", "Dataset1/E", QJsonValue::Undefined,
        {R"(error: Dataset1: no points: it has "I" but no "E")"});
    row("neither energies nor intensities", "Dataset1",
        [] {
            QJsonObject experiment = CompleteSpecies::experiment();
            experiment.remove("E");
            experiment.remove("I");
            return experiment;
        }(),
        {"warning: Dataset1: no points"});

    row("CAS check digit", "Species/CAS", "71-43-3",
        {"error: Species/CAS: 71-43-3 fails its check digit"});
    row("CAS malformed", "Species/CAS", "71-433",
        {R"(error: Species/CAS: "71-433" is not a CAS registry number)"});
    row("CAS with spaces around", "Species/CAS", " 71-43-2 ", {});

    row("picture not Base64", "Species/StructuralFormula", "not base64!",
        {"error: Species/StructuralFormula: not Base64"});
    row("picture without padding", "Species/StructuralFormula", "QUI",
        {"error: Species/StructuralFormula: not Base64"});
    row("picture not an image", "Species/StructuralFormula", "bm90IGFuIGltYWdl",
        {"error: Species/StructuralFormula: not a decodable image"});
    // Pictures the editor does not read, though an image plugin would.
    row("picture ICNS", "Species/StructuralFormula", PictureFiles::base64("icns-16-by-16"),
        {"error: Species/StructuralFormula: ICNS is not one of the picture formats read "
         "(PNG, JPEG, GIF, BMP, WebP)"});
    row("picture ICNS declaring a 4 GB icon", "Species/StructuralFormula",
        PictureFiles::base64("icns-4-gb-icon"),
        {"error: Species/StructuralFormula: ICNS is not one of the picture formats read "
         "(PNG, JPEG, GIF, BMP, WebP)"});
    row("picture too wide", "Species/StructuralFormula", PictureFiles::base64("png-20000-by-1"),
        {"error: Species/StructuralFormula: 20000 × 1 pixels is more than a picture may have "
         "(8192 × 8192 and 64 MB decoded)"});

    row("lines not points", "Dataset1/E", QJsonArray{9.2, "x", 9.3, QJsonValue::Null},
        {"error: Dataset1: lines 2 and 4 of the point text are not points"});
    row("one line not a point", "Dataset1/I", QJsonArray{1, 2, true, 4},
        {"error: Dataset1: line 3 of the point text is not a point"});
    row("arrays of different length", "Dataset1/E", QJsonArray{9.2, 9.3},
        {"error: Dataset1: no points: E holds 2 values and I 4"});
    row("no points", "Dataset2",
        [] {
            QJsonObject simulation = CompleteSpecies::simulation();
            simulation.insert("E", QJsonArray());
            simulation.insert("I", QJsonArray());
            return simulation;
        }(),
        {"warning: Dataset2: no points"});
    row("earlier form, not points", "Dataset1/Spectrum",
        QJsonArray{QJsonObject{{"E", 9.2}, {"I", 1}}, 3, QJsonObject{{"E", 9.3}}},
        {"error: Dataset1: lines 2 and 3 of the point text are not points"});
    row("earlier form not an array", "Dataset1/Spectrum", QJsonObject(),
        {"error: Dataset1/Spectrum: an object instead of an array"});
    row("earlier form beside the arrays", "Dataset1/Spectrum",
        QJsonArray{QJsonObject{{"E", 9.2}, {"I", 1}}}, {});
    row("energies out of order", "Dataset1/E", QJsonArray{9.2, 9.203, 9.201, 9.202},
        {"warning: Dataset1: energies not in ascending order: line 3 is below the line before it"});
    row("equal energies", "Dataset1/E", QJsonArray{9.2, 9.2, 9.201, 9.202}, {});

    row("bold name", "Species/Name", "<b>Benzene</b>",
        {R"(error: Species/Name: not restricted rich text: markup other than <sub>, <sup> and )"
         R"(<br>: "<b>")"});
    row("self-closing break in a title", "Dataset1/Title", "a<br/>b",
        {R"(error: Dataset1/Title: not restricted rich text: "<br/>" is not one of <sub>, )"
         R"(</sub>, <sup>, </sup> and <br>)"});
    row("span in a source", "Dataset1/Source", "<span>beam</span>",
        {R"(error: Dataset1/Source: not restricted rich text: markup other than <sub>, <sup> )"
         R"(and <br>: "<span>")"});
    row("unclosed run in a level of theory", "Dataset2/LevelOfTheory", "CCSD<sub>T",
        {R"(error: Dataset2/LevelOfTheory: not restricted rich text: "<sub>" without its )"
         R"(closing tag)"});

    // Keys that look like one the reader reads, but that it passes over.
    row("spectrum key in lower case", "dataset2", CompleteSpecies::experiment(),
        {"warning: dataset2: not read as a spectrum; did you mean Dataset2?"});
    row("spectrum key with a space", "Dataset 3", CompleteSpecies::experiment(),
        {"warning: Dataset 3: not read as a spectrum; did you mean Dataset3?"});
    row("spectrum key in mixed case", "DataSet04", 1,
        {"warning: DataSet04: not read as a spectrum; did you mean Dataset04?"});
    row("species key in lower case", "species", QJsonObject(),
        {"warning: species: not read; did you mean Species?"});
    row("species member in lower case", "Species/name", "Benzene",
        {"warning: Species/name: not read; did you mean Name?"});
    row("picture in other case", "Species/Structuralformula", "",
        {"warning: Species/Structuralformula: not read; did you mean StructuralFormula?"});
    row("spectrum member in lower case", "Dataset2/title", "FC",
        {"warning: Dataset2/title: not read; did you mean Title?"});
    row("point array in lower case", "Dataset1/e", QJsonArray{9.2},
        {"warning: Dataset1/e: not read; did you mean E?"});
    // Keys that look like none are the file's own business.
    row("top-level key the reader ignores", "Comment", "anything", {});
    row("species member the reader ignores", "Species/SMILES", "c1ccccc1", {});
    row("spectrum member the reader ignores", "Dataset1/Instrument", "VMI", {});
    row("no number", "dataset", QJsonObject(), {});
    row("more than a number", "dataset1a", QJsonObject(), {});
    row("a line break after the number", "dataset1\n", QJsonObject(), {});
}

// The whole list is compared, so a second finding caused by the same change fails the row just as
// a missing one does.
void TestCompendiumChecker::oneFault()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QStringList, findings);
    QCOMPARE(check(changed(CompleteSpecies::document(), path, value)), findings);
}

// The reader takes the earlier form and leaves "E" and "I" unread; given all
// the same, they must still be arrays of numbers.
void TestCompendiumChecker::arraysBesideTheEarlierForm()
{
    // A valid earlier form, so that the findings below can come only from the two arrays beside
    // it.
    const QJsonArray earlierForm{QJsonObject{{"E", 9.2}, {"I", 10}}};
    const QJsonObject document =
        changed(CompleteSpecies::document(), "Dataset1/Spectrum", earlierForm);
    // The fault is reported at the path of the array and not as a line of the point text, as it
    // would be without "Spectrum": the points come from the earlier form here.
    QCOMPARE(check(changed(document, "Dataset1/E", QJsonArray{9.2, "x"})),
             QStringList{"error: Dataset1/E: holds a string instead of only numbers"});
    QCOMPARE(check(changed(document, "Dataset1/I", true)),
             QStringList{"error: Dataset1/I: a boolean instead of an array"});
}

void TestCompendiumChecker::textLongerThanAFieldHolds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("finding");

    // 1 << 20 is 1,048,576, the largest length allowed. One more still rounds to 1.0 MB, which is
    // why the message gives the exact counts too. In the row with the line feed, 1,048,573
    // characters and the four of <br> make 1,048,577, one too many, although the text as given is
    // shorter than the limit.
    constexpr qsizetype limit = 1 << 20;
    const QString beyond = QStringLiteral("holds 1.0 MB of text (1,048,577 characters); the editor "
                                          "takes texts of up to 1 MB (1,048,576 characters)");
    // Two rows for each text field, one on each side of the limit, so that a comparison off by one
    // fails in one of them.
    for (const QString& path : CompleteSpecies::textPaths()) {
        QTest::addRow("%s, at the limit", qPrintable(path))
            << path << CompleteSpecies::words(limit) << QString();
        QTest::addRow("%s, one character beyond", qPrintable(path))
            << path << CompleteSpecies::words(limit + 1)
            << QStringLiteral("error: %1: %2").arg(path, beyond);
    }
    // Counted as the field holds them: a line feed of the aliases becomes <br>.
    QTest::newRow("aliases whose line feeds take them beyond")
        << "Species/Aliases" << CompleteSpecies::words(limit - 3) + "\n"
        << QStringLiteral("error: Species/Aliases: ") + beyond;
    // Characters, not bytes: this is 2 MB of UTF-8.
    QTest::newRow("two-byte characters at the limit")
        << "Species/Name" << QString(limit, u'\u00e9') << QString();
}

// Each text on its own: findings about what a text of that field should look
// like (a CAS number, say) are not what this is about.
void TestCompendiumChecker::textLongerThanAFieldHolds()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, finding);

    // A text of filler words is no valid CAS number, for example, so other findings are expected.
    // Filtering by "MB of text" keeps those about length; if that wording changes in the checker,
    // the rows at the limit would pass without testing anything.
    const QStringList findings = check(changed(CompleteSpecies::document(), path, text));
    const QStringList tooLong = findings.filter(QStringLiteral("MB of text"));
    QCOMPARE(tooLong, finding.isEmpty() ? QStringList() : QStringList{finding});
}

void TestCompendiumChecker::nulCharacter_data()
{
    // The text of the complete document with one part of it replaced.
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QStringList>("findings");

    // Must match the spelling of QJsonDocument's output, with one space after the colon;
    // nulCharacter() verifies that it is there.
    const QByteArray name = R"("Name": "Benzene")";
    // Built from a QChar, since a NUL inside a plain string literal would end the text when it is
    // converted to a QString.
    const QString nul(QChar(u'\0'));
    QTest::addRow("raw byte in a text")
        << name << QByteArray(R"("Name": "Ben)") + '\0' + R"(zene")"
        << QStringList{"warning: Species/Name: holds a NUL character"};
    // Outside a text it is no JSON.
    QTest::addRow("raw byte between members")
        << QByteArray("{") << QByteArray("{") + '\0'
        << QStringList{"error: unreadable JSON at line 1, column 3: unterminated object"};
    QTest::addRow("escaped in a text")
        << name << QByteArray(R"("Name": "Ben\u0000zene")")
        << QStringList{"warning: Species/Name: holds a NUL character"};
    QTest::addRow("escaped in a spectrum's text")
        << QByteArray(R"("Title": "TPES of)") << QByteArray(R"("Title": "TPES\u0000 of)")
        << QStringList{"warning: Dataset1/Title: holds a NUL character"};
    // The path of the finding holds the key as parsed, with the NUL itself in it. The wording "its
    // key holds" sets this apart from a NUL in the value.
    QTest::addRow("escaped in a key of the species")
        << name << name + R"(, "No\u0000tes": "kept")"
        << QStringList{"warning: Species/No" + nul + "tes: its key holds a NUL character"};
    QTest::addRow("escaped in a top-level key")
        << QByteArray("{") << QByteArray(R"({"Comment\u0000": 1,)")
        << QStringList{"warning: Comment" + nul + ": its key holds a NUL character"};
    // Key and value are judged separately, the key first.
    QTest::addRow("in a key and its text")
        << name << name + R"(, "a\u0000": "b\u0000")"
        << QStringList{"warning: Species/a" + nul + ": its key holds a NUL character",
                       "warning: Species/a" + nul + ": holds a NUL character"};
    // Nested arrays are searched as well, but the member is reported once, here for two texts with
    // a NUL at different depths.
    QTest::addRow("in texts of an array, once")
        << name << name + R"(, "Tags": ["x", ["a\u0000"], "b\u0000"])"
        << QStringList{"warning: Species/Tags: holds a NUL character"};
}

void TestCompendiumChecker::nulCharacter()
{
    QFETCH(QByteArray, part);
    QFETCH(QByteArray, replacement);
    QFETCH(QStringList, findings);

    QByteArray bytes = QJsonDocument(CompleteSpecies::document()).toJson();
    // Without this check a changed fixture would go unnoticed: indexOf() would give -1, and the
    // file would not hold the NUL the row is about.
    QVERIFY(bytes.contains(part));
    // Replaces the first occurrence only, so the part "{" means the brace that opens the document.
    bytes.replace(bytes.indexOf(part), part.size(), replacement);
    CompendiumChecker checker;
    checker.checkFile(write(QStringLiteral("species.json"), bytes));
    QCOMPARE(withoutPaths(checker.findings()), findings);
}

void TestCompendiumChecker::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("finding");

    QTest::newRow("missing comma")
        << QByteArray("{\n  \"Type\": \"Species v1\"\n  \"Species\": {}\n}")
        << "error: unreadable JSON at line 3, column 4: unterminated "
           "object";
    // The text has 23 characters, so column 24 is just past its end. In the next row the x is
    // character 21 and the column given is 22; counted in bytes it would be 24, as Å and ö take
    // two bytes each in UTF-8.
    QTest::newRow("cut off") << QByteArray("{\"Type\": \"Species v1\", ")
                             << "error: unreadable JSON at line 1, column 24: unterminated object";
    // Columns count characters, not bytes.
    QTest::newRow("after non-ASCII") << QByteArray("{\"Name\": \"Ångström\" x}")
                                     << "error: unreadable JSON at line 1, column 22: "
                                        "unterminated object";
    QTest::newRow("empty") << QByteArray()
                           << "error: unreadable JSON at line 1, column 1: illegal "
                              "value";
    // This is valid JSON, so there is no position to give; the fault lies in what the top level
    // is.
    QTest::newRow("array") << QByteArray("[\"Species v1\"]")
                           << "error: not a species file: the top level is not a JSON object";
}

void TestCompendiumChecker::unreadableFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, finding);
    CompendiumChecker checker;
    checker.checkFile(write(QStringLiteral("broken.json"), bytes));
    QCOMPARE(withoutPaths(checker.findings()), QStringList{finding});
    // A file that was opened but could not be parsed still counts as checked.
    QCOMPARE(checker.fileCount(), 1);
}

void TestCompendiumChecker::missingFile()
{
    CompendiumChecker checker;
    const QString path = folder->filePath(QStringLiteral("gone.json"));
    checker.checkFile(path);
    QCOMPARE(checker.findings().size(), 1);
    QCOMPARE(checker.findings().constFirst().path, path);
    // The reason after the last colon is the system's and can differ between platforms, so only
    // the start is compared. The full text is given as the message if the check fails.
    QVERIFY2(checker.findings().constFirst().text().startsWith(path + ": error: cannot be read: "),
             qPrintable(checker.findings().constFirst().text()));
}

void TestCompendiumChecker::sameIdentifiersInTwoFiles()
{
    // Water and "Copy" share both identifiers, Benzene and "Again" share the CAS number. The pairs
    // are interleaved when checked, so the checker must look beyond the file directly before.
    const QString inchi = QStringLiteral("InChI=1S/H2O/h1H2");
    const QString first =
        write("water.json",
              QJsonDocument(CompleteSpecies::document("Water", "7732-18-5", inchi)).toJson());
    const QString second =
        write("benzene.json",
              QJsonDocument(CompleteSpecies::document("Benzene", "71-43-2", "")).toJson());
    const QString third = write(
        "copy.json", QJsonDocument(CompleteSpecies::document("Copy", "7732-18-5", inchi)).toJson());
    const QString fourth = write(
        "again.json", QJsonDocument(CompleteSpecies::document("Again", "71-43-2", "")).toJson());

    // One checker for all four files, since it can compare only files it has been given itself.
    CompendiumChecker checker;
    for (const QString& path : {first, second, third, fourth})
        checker.checkFile(path);
    // The finding stands at the later file and names the earlier one, which gets none itself. Two
    // shared identifiers give two findings, CAS number before InChI. The order of the files in the
    // loop above therefore decides which file is blamed.
    const QList<CompendiumChecker::Finding> expected{
        {third, CompendiumChecker::Severity::Error,
         QStringLiteral("the CAS number \"7732-18-5\" is also that of %1").arg(first)},
        {third, CompendiumChecker::Severity::Error,
         QStringLiteral("the InChI \"%1\" is also that of %2").arg(inchi, first)},
        {fourth, CompendiumChecker::Severity::Error,
         QStringLiteral("the CAS number \"71-43-2\" is also that of %1").arg(second)}};
    QCOMPARE(checker.findings(), expected);
}

void TestCompendiumChecker::foldersGiveTheirJsonFiles()
{
    // The folders must exist before write() puts files into them.
    QVERIFY(QDir(folder->path()).mkdir("set"));
    QVERIFY(QDir(folder->path()).mkdir("set/inner"));
    for (const char* name : {"set/b10.json", "set/b2.JSON", "set/notes.txt", "set/inner/c.json"})
        QVERIFY(!write(name, "{}").isEmpty());
    // Given by its own path, in contrast to the files that are found through their folder.
    const QString single = write("single.json", "{}");
    const QString set = folder->filePath("set");
    // The file given by name keeps its place before the folder's files. Of the folder, "b2.JSON"
    // comes before "b10.json", as numbers are compared by value and the extension in any letter
    // case. The text file and the content of the inner folder are left out.
    QCOMPARE(CompendiumChecker::speciesFilePaths({single, set}),
             (QStringList{single, set + "/b2.JSON", set + "/b10.json"}));
}

// The toolkit's listing of the folder leaves such a name out, and the
// toolkit could not open it by its name.
void TestCompendiumChecker::fileNameNotUtf8IsNamedNotRead()
{
    QVERIFY(QDir(folder->path()).mkdir("set"));
    const QString set = folder->filePath("set");
    const QByteArray species = QJsonDocument(CompleteSpecies::document()).toJson();
    // The byte e9 is é in Latin-1, but in UTF-8 it would need further bytes after it, and ff does
    // not occur in UTF-8 at all. The last two names are not expected in the listing, one for being
    // hidden and one for its extension.
    for (const QByteArray& name : {QByteArray("caf\xe9.json"), QByteArray("b\xff.JSON"),
                                   QByteArray(".hidd\xe9n.json"), QByteArray("caf\xe9.txt")})
        QVERIFY(TestFiles::writeByName(set, name, species));
    // A folder is no candidate.
    QCOMPARE(::mkdir((QFile::encodeName(set) + "/folder\xe9.json").constData(), 0755), 0);
    QVERIFY(TestFiles::write(set + "/benzene.json", species));
    // A byte that does not decode stands in the path as the lone surrogate 0xdc00 plus its value:
    // e9 becomes 0xdce9 and ff becomes 0xdcff. Valid UTF-8 never decodes to such a character, so
    // these paths cannot be mistaken for those of other files.
    const QString cafe = set + "/caf" + QChar(0xdce9) + ".json";
    const QString b = set + "/b" + QChar(0xdcff) + ".JSON";

    QCOMPARE(CompendiumChecker::speciesFilePaths({set}),
             (QStringList{set + "/benzene.json", b, cafe}));
    CompendiumChecker checker;
    // The listed paths are handed on unchanged, as the command line would do, which shows that
    // checkFile() recognises the marked names by itself.
    for (const QString& path : CompendiumChecker::speciesFilePaths({set}))
        checker.checkFile(path);
    const QString notRead = QStringLiteral("file name is not valid UTF-8: not read");
    QCOMPARE(checker.findings(), (QList<CompendiumChecker::Finding>{
                                     {b, CompendiumChecker::Severity::Warning, notRead},
                                     {cafe, CompendiumChecker::Severity::Warning, notRead}}));
    // Of the three paths only benzene.json counts as checked. This differs from a file with broken
    // JSON, which does count.
    QCOMPARE(checker.fileCount(), 1);
}

void TestCompendiumChecker::summaryAndJson()
{
    CompendiumChecker none;
    QCOMPARE(none.summary(), "0 files checked: no findings");
    none.checkDocument("a.json", CompleteSpecies::document());
    QCOMPARE(none.summary(), "1 file checked: no findings");
    QCOMPARE(none.toJson(), QJsonArray());

    CompendiumChecker some;
    some.checkDocument("a.json", changed(CompleteSpecies::document(), "Species/CAS", "71-43-3"));
    some.checkDocument("b.json", changed(CompleteSpecies::document("B", "50-00-0", "x"),
                                         "Dataset1/E", QJsonArray{3, 2, 1, 0}));
    some.checkDocument("c.json", changed(CompleteSpecies::document("C", "64-17-5", "y"), "Type",
                                         QJsonValue::Undefined));
    QCOMPARE(some.errorCount(), 2);
    QCOMPARE(some.warningCount(), 1);
    QCOMPARE(some.summary(), "3 files checked: 2 errors, 1 warning");
    const QJsonArray expected{
        QJsonObject{{"path", "a.json"},
                    {"severity", "error"},
                    {"message", "Species/CAS: 71-43-3 fails its check digit"}},
        QJsonObject{{"path", "b.json"},
                    {"severity", "warning"},
                    {"message", "Dataset1: energies not in ascending order: lines 2, 3 and 4 are "
                                "below the lines before them"}},
        QJsonObject{{"path", "c.json"},
                    {"severity", "error"},
                    {"message", R"(not a species file: it has no "Type")"}}};
    QCOMPARE(some.toJson(), expected);

    // Notes only when asked for, counted apart and never as errors.
    const QJsonObject shortened = changed(CompleteSpecies::document("D", "7732-18-5", "z"),
                                          "Species/VIE", QJsonValue::Undefined);
    CompendiumChecker lenient;
    lenient.checkDocument("d.json", shortened);
    QCOMPARE(lenient.toJson(), QJsonArray());
    CompendiumChecker strict(CompendiumChecker::Notes::Reported);
    strict.checkDocument("d.json", shortened);
    strict.checkDocument("b.json", changed(CompleteSpecies::document("B", "50-00-0", "x"),
                                           "Dataset1/E", QJsonArray{3, 2, 1, 0}));
    QCOMPARE(strict.errorCount(), 0);
    QCOMPARE(strict.warningCount(), 1);
    QCOMPARE(strict.noteCount(), 1);
    QCOMPARE(strict.summary(), "2 files checked: 0 errors, 1 warning, 1 note");
    QCOMPARE(strict.toJson().at(0), QJsonObject({{"path", "d.json"},
                                                 {"severity", "note"},
                                                 {"message", R"(Species: missing "VIE")"}}));
}

// Without a GUI, as the command line runs: pictures decode all the same.
QTEST_GUILESS_MAIN(TestCompendiumChecker)
#include "tst_compendiumchecker.moc"
