#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "database/compendiumchecker.h"
#include "database/databasecompiler.h"
#include "species/speciesmodel.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/completespecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An absolute path, so that a python3 earlier on PATH, such as one from a virtual environment, is
// not picked up instead.
const QString python = QStringLiteral("/usr/bin/python3");
const QString schemaFolder = QStringLiteral(SCHEMA_FOLDER);
const QString fixtureFolder = QStringLiteral(FIXTURE_FOLDER);

using SchemaErrors = QHash<QString, QStringList>;

// What Debian's python3-jsonschema, a validator nobody here wrote, has to say
// about each file against the named schema: no errors for a valid one.
SchemaErrors validate(const QString& schema, const QStringList& files)
{
    // The validator script takes the schema folder, the schema's name and then the files, and
    // prints one JSON object that maps each file to its list of errors. One process serves the
    // whole list, which saves starting Python once per file.
    QProcess process;
    process.start(python, QStringList{QStringLiteral(VALIDATOR), schemaFolder, schema} + files);
    SchemaErrors errors;
    // waitForFinished() returns false both when Python could not be started and when two minutes
    // have passed. The empty hash returned then differs from a valid result, in which a file has
    // an entry with an empty list.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << "the validator failed:" << process.errorString()
                             << process.readAllStandardError();
        return errors;
    }
    // Output that is not JSON parses to a null document, whose object is empty, so it ends like a
    // failed run: no entries.
    const QJsonObject results = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    for (auto it = results.begin(); it != results.end(); ++it)
        errors.insert(it.key(), it.value().toVariant().toStringList());
    return errors;
}

// The schema of a fixture, by the start of its name, and its strict form.
QString schemaOf(const QString& fileName)
{
    // Takes what stands before the first dash: species-complete.json gives species, and so
    // species-v1. A fixture's name must therefore begin with its schema's name and a dash.
    return fileName.section(u'-', 0, 0) + QStringLiteral("-v1");
}

QString strict(const QString& schema)
{
    return schema + QStringLiteral(".strict");
}

// The fixtures: valid against both schemas of their kind, valid against the
// loose one only (keys left out), or against neither.
const char* const fixtureKinds[] = {"valid", "loose", "invalid"};

QStringList fixtureFiles(const char* kind, const QString& pattern = QStringLiteral("*.json"))
{
    const QDir fixtures(fixtureFolder + u'/' + QLatin1String(kind));
    QStringList paths;
    for (const QString& name : fixtures.entryList({pattern}, QDir::Files, QDir::Name))
        paths.append(fixtures.filePath(name));
    return paths;
}

// Values that break a document in one place or, for some, leave it as good
// as it was; a generated document takes a few of them.
struct Change
{
    // Member names from the top of the document down, joined by slashes: Species/Mass is the Mass
    // member inside Species.
    const char* path;
    QJsonValue value;
};

QList<Change> changes()
{
    // Undefined marks a member to be taken out. It is not the same as Null, which another entry
    // uses and which leaves the member in place with a null value.
    const QJsonValue removed(QJsonValue::Undefined);
    return {
        {"Type", "Spectrum v1"},
        {"Type", removed},
        {"Species", removed},
        {"Species", QJsonArray()},
        {"Species/Mass", "78"},
        {"Species/Mass", QJsonValue::Null},
        {"Species/Mass", 0},
        {"Species/Name", "<b>Benzene</b>"},
        {"Species/Name", "H<sub>2</sub>O"},
        {"Species/Name", "a<br/>b"},
        {"Species/Name", "a < b"},
        {"Species/Name", "x < y > z"},
        {"Species/Name", 3},
        {"Species/Aliases", removed},
        {"Species/Aliases", "a\nb"},
        {"Species/Formula", "C<sub>6<sup>+</sup></sub>"},
        {"Species/Formula", "C<sub>6"},
        {"Species/CAS", "71-43-3"},
        {"Species/CAS", "7732-18-5"},
        {"Species/CAS", "not a number"},
        {"Species/CAS", ""},
        {"Species/StructuralFormula", ""},
        {"Species/StructuralFormula", removed},
        {"Species/StructuralFormula", "QUI"},
        {"Species/StructuralFormula", "bm90IGFuIGltYWdl"},
        {"Species/StructuralFormula", 1},
        {"Species/StructuralFormula", CompleteSpecies::picture("JPG")},
        {"Dataset1/SpectType", 4},
        {"Dataset1/SpectType", 5},
        {"Dataset1/SpectType", 2.5},
        {"Dataset1/SpectType", 7},
        {"Dataset1/SpectType", "2"},
        {"Dataset1/E", QJsonArray()},
        {"Dataset1/E", QJsonArray{9.2, "x", 9.3, 9.4}},
        {"Dataset1/E", "9.2"},
        {"Dataset1/E", QJsonArray{9.3, 9.2, 9.25, 9.4}},
        {"Dataset1/E", QJsonArray{9.2, 9.3}},
        {"Dataset1/I", removed},
        {"Dataset1/LineSpectrum", "true"},
        {"Dataset1/LineSpectrum", true},
        {"Dataset1/Title", "<sub>x"},
        {"Dataset1/Title", 1},
        {"Dataset1/Title", removed},
        {"Dataset1/Source", "<i>beam</i>"},
        {"Dataset1/Spectrum", QJsonArray{QJsonObject{{"E", 9.2}, {"I", 1}}}},
        {"Dataset1/Spectrum", QJsonArray{1}},
        {"Dataset1/Spectrum", QJsonObject()},
        {"Dataset2/LevelOfTheory", removed},
        {"Dataset2/LevelOfTheory", "<i>ab initio</i>"},
        {"Dataset2/SpectType", 0},
        {"Dataset3", QJsonObject()},
        {"Dataset3", QJsonArray()},
        {"Dataset3", CompleteSpecies::simulation()},
        {"dataset4", "ignored"},
        {"Extra", 1},
    };
}

} // namespace

// The schemas against the documents the program writes and the fixtures, and
// against the checker: what the checker calls clean, the schema accepts.
class TestSchemas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so no row sees files left by
    // another.
    void init();
    void cleanup();

    void fixtures_data();
    void fixtures();
    void checkerAgreesOnFixtures();
    void writtenDocumentsValidate();
    void checkerAndSchemasAgreeOnGeneratedDocuments();
    void minimalFilesHaveNoFindings();

private:
    // A member, so it exists from the construction of the test object, before any test opens a
    // MainWindow, until the end of the run.
    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSchemas::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestSchemas::cleanup()
{
    // Deletes the folder with its contents at once, also after a test that failed halfway.
    folder.reset();
}

void TestSchemas::fixtures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");

    for (const char* kind : fixtureKinds) {
        const QStringList paths = fixtureFiles(kind);
        QVERIFY(!paths.isEmpty());
        for (const QString& path : paths)
            QTest::newRow(qPrintable(QLatin1String(kind) + u' ' + QFileInfo(path).fileName()))
                << path << QString::fromLatin1(kind);
    }
}

void TestSchemas::fixtures()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    const QString schema = schemaOf(QFileInfo(path).fileName());
    const SchemaErrors loose = validate(schema, {path});
    const SchemaErrors strictErrors = validate(strict(schema), {path});
    QVERIFY(loose.contains(path));
    QVERIFY(strictErrors.contains(path));
    if (kind == "invalid") {
        QVERIFY2(!loose.value(path).isEmpty(), "a broken fixture passed its schema");
        QVERIFY2(!strictErrors.value(path).isEmpty(), "a broken fixture passed the strict schema");
        return;
    }
    QCOMPARE(loose.value(path), QStringList());
    if (kind == "valid")
        QCOMPARE(strictErrors.value(path), QStringList());
    else
        QVERIFY2(!strictErrors.value(path).isEmpty(), "keys left out passed the strict schema");
}

// The good species fixtures have nothing to find, not even a note; those
// that leave keys out have notes or warnings and no error; the broken ones
// fail the checker too.
void TestSchemas::checkerAgreesOnFixtures()
{
    for (const char* kind : fixtureKinds) {
        for (const QString& path : fixtureFiles(kind, QStringLiteral("species-*.json"))) {
            CompendiumChecker checker(CompendiumChecker::Notes::Reported);
            checker.checkFile(path);
            if (qstrcmp(kind, "valid") == 0) {
                QCOMPARE(checker.toJson(), QJsonArray());
            } else if (qstrcmp(kind, "loose") == 0) {
                QVERIFY2(checker.errorCount() == 0, qPrintable(path));
                QVERIFY2(!checker.findings().isEmpty(), qPrintable(path));
            } else {
                QVERIFY2(checker.errorCount() > 0, qPrintable(path));
            }
        }
    }
}

// Every kind of document the program writes, through the editor's own paths:
// Save of a full document, of one with a cleared picture and of an empty one,
// Save Spectrum, Copy, and the database compiler, indented and compact.
void TestSchemas::writtenDocumentsValidate()
{
    const MessageBoxCatcher boxes;
    const QDir dir(folder->path());
    QStringList species;
    QStringList spectra;
    {
        const QString path = dir.filePath("full.json");
        QVERIFY(QFile::copy(fixtureFolder + "/valid/species-complete.json", path));
        MainWindow window;
        window.show();
        QVERIFY(window.loadSpeciesFile(path));
        MainWindowDriver::editName(&window, "C<sub>6</sub>H<sub>6</sub><sup>+</sup>");
        MainWindowDriver::trigger(&window, "actionNew");
        QVERIFY(window.saveSpecies());
        species.append(path);

        const QString spectrumPath = dir.filePath("spectrum.json");
        {
            const FileDialogAnswerer answerer(spectrumPath);
            MainWindowDriver::trigger(&window, "actionSaveSpectrumAs");
        }
        spectra.append(spectrumPath);
        MainWindowDriver::trigger(&window, "actionCopy");
        const QString clipboardPath = dir.filePath("clipboard.json");
        QVERIFY(TestFiles::write(clipboardPath, ClipboardText::get().toUtf8()));
        spectra.append(clipboardPath);

        const QString clearedPath = dir.filePath("cleared.json");
        auto* model = window.findChild<SpeciesModel*>();
        QVERIFY(model->setData(model->index(0, SpeciesModel::ImageColumn), QImage()));
        {
            const FileDialogAnswerer answerer(clearedPath);
            MainWindowDriver::trigger(&window, "actionSaveSpeciesAs");
        }
        species.append(clearedPath);
    }
    {
        const QString emptyPath = dir.filePath("empty.json");
        MainWindow window;
        window.show();
        const FileDialogAnswerer answerer(emptyPath);
        MainWindowDriver::trigger(&window, "actionSaveSpeciesAs");
        species.append(emptyPath);
    }
    QStringList databases;
    for (const bool compact : {false, true}) {
        const QString path = dir.filePath(compact ? "compact.json" : "indented.json");
        const DatabaseCompiler::Result result = DatabaseCompiler::compile(
            species, path, {"1.0", "3.0", "Compendium", QDate::currentDate()}, compact);
        QVERIFY2(result.succeeded(), qPrintable(result.message));
        databases.append(path);
    }
    QVERIFY(boxes.boxes().isEmpty());

    const QList<std::pair<QString, QStringList>> written{
        {"species-v1", species}, {"spectrum-v1", spectra}, {"database-v1", databases}};
    for (const auto& [loose, files] : written) {
        for (const QString& schema : {loose, strict(loose)}) {
            const SchemaErrors errors = validate(schema, files);
            for (const QString& file : files) {
                QVERIFY2(QFileInfo::exists(file), qPrintable(file));
                QVERIFY2(errors.contains(file), qPrintable(schema + ": " + file));
                QCOMPARE(errors.value(file), QStringList());
            }
        }
    }
}

// A thousand documents, each the complete one with up to three changes: those
// the checker finds no error in validate, those it has no note on either
// validate strictly, and all kinds occur.
void TestSchemas::checkerAndSchemasAgreeOnGeneratedDocuments()
{
    const QList<Change> pool = changes();
    QRandomGenerator random(1000);
    const QDir dir(folder->path());
    QStringList files;
    QSet<QString> clean;
    QSet<QString> complete;
    for (int i = 0; i < 1000; ++i) {
        QJsonObject document =
            CompleteSpecies::document(QStringLiteral("Species %1").arg(i), QString(), QString());
        const int count = random.bounded(4);
        for (int c = 0; c < count; ++c) {
            const Change& change = pool.at(random.bounded(int(pool.size())));
            document =
                CompleteSpecies::changed(document, QString::fromLatin1(change.path), change.value);
        }
        const QString path = dir.filePath(QStringLiteral("generated%1.json").arg(i));
        QVERIFY(TestFiles::write(path, QJsonDocument(document).toJson()));
        files.append(path);

        CompendiumChecker checker(CompendiumChecker::Notes::Reported);
        checker.checkFile(path);
        if (checker.errorCount() == 0)
            clean.insert(path);
        if (checker.errorCount() == 0 && checker.noteCount() == 0)
            complete.insert(path);
    }
    QVERIFY(clean.size() > 100);
    QVERIFY(clean.size() < 900);
    QVERIFY(complete.size() > 100);
    QVERIFY(complete.size() < clean.size());

    for (const auto& [schema, valid] :
         {std::pair{QStringLiteral("species-v1"), &clean},
          std::pair{strict(QStringLiteral("species-v1")), &complete}}) {
        const SchemaErrors errors = validate(schema, files);
        QCOMPARE(errors.size(), files.size());
        for (const QString& path : std::as_const(*valid)) {
            QVERIFY2(errors.value(path).isEmpty(),
                     qPrintable(schema + ": " + path + ": " + errors.value(path).join("; ") + "\n" +
                                QString::fromUtf8(TestFiles::read(path))));
        }
    }
}

// Two files written by hand with only a name, a formula, a CAS number and
// one spectrum of points: the editor shows no finding on them, the check
// passes them, and a strict check notes the keys left out.
void TestSchemas::minimalFilesHaveNoFindings()
{
    const QStringList files = fixtureFiles("loose", QStringLiteral("species-minimal-*.json"));
    QCOMPARE(files.size(), 2);
    for (const QString& path : files) {
        const MessageBoxCatcher boxes;
        MainWindow window;
        window.show();
        QVERIFY(window.loadSpeciesFile(path));
        const auto* label = window.findChild<QLabel*>(QStringLiteral("labelFindings"));
        QVERIFY(!label || label->isHidden());
        QVERIFY(boxes.boxes().isEmpty());
    }

    const auto check = [&files](const QStringList& options, QString* out) {
        QProcess process;
        process.start(QStringLiteral(COMPILER_PROGRAM), options + files);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitCode();
    };
    QString out;
    QCOMPARE(check({"--check"}, &out), 0);
    QCOMPARE(out, "2 files checked: no findings\n");

    QCOMPARE(check({"--check", "--strict"}, &out), 0);
    QStringList expected;
    for (const QString& path : files) {
        expected.append(path +
                        R"(: note: Species: missing "Aliases", "InChI", "PubChem", "AIE", "VIE", )"
                        R"("AIE_Comment", "VIE_Comment", "Mass")");
        expected.append(path + R"(: note: Dataset1: missing "Title", "Uploader", "DOI", )"
                               R"("FurtherRefs", "T", "FurtherComments", "CreatedDate", )"
                               R"("FacilityDate", "SpectType", "Source", "Resolution", )"
                               R"("Normalization", "LineSpectrum")");
    }
    expected.append("2 files checked: 0 errors, 0 warnings, 4 notes");
    QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts), expected);
}

// The windows are widgets and need the application object that this macro creates.
QTEST_MAIN(TestSchemas)
#include "tst_schemas.moc"
