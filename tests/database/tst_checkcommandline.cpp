#include "database/compilercommandline.h"
#include "tests/database/commandlinerun.h"

#include "tests/support/completespecies.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>

using CommandLineRun::program;
using CommandLineRun::Run;
using CommandLineRun::runHere;

// quorvel-compile-database --check: the findings, the summary and the exit
// status, as text and as JSON, in this process and as the program itself.
class TestCheckCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cleanSetPassesWithItsSummary();
    void findingsThenSummary_data();
    void findingsThenSummary();
    void jsonForScripts();
    void programChecksAFolder();
    void pathWithALineBreakStaysOnItsLine();
    void helpNamesTheCheck();

private:
    QString write(const QString& name, const QJsonObject& document);

    std::unique_ptr<QTemporaryDir> folder;
    QString set;
};

void TestCheckCommandLine::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(QDir(folder->path()).mkdir("set"));
    set = folder->filePath("set");
    QVERIFY(!write("set/water.json",
                   CompleteSpecies::document("Water", "7732-18-5", "InChI=1S/H2O/h1H2"))
                 .isEmpty());
    QVERIFY(!write("set/benzene.json", CompleteSpecies::document()).isEmpty());
}

void TestCheckCommandLine::cleanup()
{
    folder.reset();
}

QString TestCheckCommandLine::write(const QString& name, const QJsonObject& document)
{
    const QString path = folder->filePath(name);
    return TestFiles::write(path, QJsonDocument(document).toJson()) ? path : QString();
}

void TestCheckCommandLine::cleanSetPassesWithItsSummary()
{
    const Run run = runHere({"--check", set});
    QCOMPARE(run.code, CompilerCommandLine::CheckedClean);
    QCOMPARE(run.out, "2 files checked: no findings\n");
    QVERIFY(run.err.isEmpty());
}

void TestCheckCommandLine::findingsThenSummary_data()
{
    QTest::addColumn<QString>("changedPath");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("findings");

    QTest::newRow("an error") << "Species/CAS" << QJsonValue("71-43-3")
                              << int(CompilerCommandLine::CheckFoundErrors)
                              << "%1: error: Species/CAS: 71-43-3 fails its check digit\n"
                                 "3 files checked: 1 error, 0 warnings\n";
    QTest::newRow("only a warning")
        << "Dataset2/E" << QJsonValue(QJsonArray{9.48, 9.36, 9.24})
        << int(CompilerCommandLine::CheckedClean)
        << "%1: warning: Dataset2: energies not in ascending order: lines 2 and 3 are below the "
           "lines before them\n3 files checked: 0 errors, 1 warning\n";
}

void TestCheckCommandLine::findingsThenSummary()
{
    QFETCH(QString, changedPath);
    QFETCH(QJsonValue, value);
    QFETCH(int, code);
    QFETCH(QString, findings);

    const QString path = write(
        "methane.json",
        CompleteSpecies::changed(CompleteSpecies::document("Methane", "74-82-8", "InChI=1S/CH4"),
                                 changedPath, value));
    const Run run = runHere({"--check", set, path});
    QCOMPARE(int(run.code), code);
    QCOMPARE(run.out, findings.arg(path));
    QVERIFY(run.err.isEmpty());
}

void TestCheckCommandLine::jsonForScripts()
{
    const QString broken = folder->filePath("broken.json");
    QVERIFY(TestFiles::write(broken, "{\"Type\": "));
    const QString copy = write("copy.json", CompleteSpecies::document("Copy"));

    const Run run = runHere({"--check", "--json", set, broken, copy});
    QCOMPARE(run.code, CompilerCommandLine::CheckFoundErrors);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QString benzene = QDir(set).filePath("benzene.json");
    const QJsonArray expected{
        QJsonObject{{"path", broken},
                    {"severity", "error"},
                    {"message", "unreadable JSON at line 1, column 10: unterminated object"}},
        QJsonObject{{"path", copy},
                    {"severity", "error"},
                    {"message",
                     QStringLiteral("the CAS number \"71-43-2\" is also that of %1").arg(benzene)}},
        QJsonObject{{"path", copy},
                    {"severity", "error"},
                    {"message", QStringLiteral("the InChI \"InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H\" "
                                               "is also that of %1")
                                    .arg(benzene)}}};
    QCOMPARE(document.array(), expected);
    QCOMPARE(run.err, "4 files checked: 3 errors, 0 warnings\n");
}

void TestCheckCommandLine::programChecksAFolder()
{
    QVERIFY(!write("set/spectrum.json", QJsonObject{{"Type", "Spectrum v1"}}).isEmpty());
    QProcess process;
    process.start(QStringLiteral(COMPILER_PROGRAM), {"--check", set});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
             QStringLiteral("%1: error: not a species file: its \"Type\" is \"Spectrum v1\", not "
                            "\"Species v1\"\n3 files checked: 1 error, 0 warnings\n")
                 .arg(QDir(set).filePath("spectrum.json")));
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// Found in a folder and named, as text with the break escaped, and as JSON
// with the path as it is.
void TestCheckCommandLine::pathWithALineBreakStaysOnItsLine()
{
    const QString broken = QDir(set).filePath("two\nlines\\.json");
    QVERIFY(TestFiles::write(broken, "{"));
    const QString shown = QDir(set).filePath(R"(two\nlines\\.json)");

    const Run text = runHere({"--check", set, broken});
    QCOMPARE(text.code, CompilerCommandLine::CheckFoundErrors);
    const QString finding =
        QStringLiteral("%1: error: unreadable JSON at line 1, column 2: unterminated object\n")
            .arg(shown);
    QCOMPARE(text.out, finding + finding + "4 files checked: 2 errors, 0 warnings\n");

    const Run json = runHere({"--check", "--json", broken});
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.array().at(0).toObject().value("path").toString(), broken);
}

void TestCheckCommandLine::helpNamesTheCheck()
{
    const Run help = runHere({"--help"});
    QCOMPARE(help.code, CompilerCommandLine::Written);
    for (const char* text : {"--check", "--json", "with --check, species files and folders"})
        QVERIFY2(help.out.contains(QLatin1String(text)), text);
}

QTEST_GUILESS_MAIN(TestCheckCommandLine)
#include "tst_checkcommandline.moc"
