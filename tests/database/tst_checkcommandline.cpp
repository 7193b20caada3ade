/*
 * These tests run the --check mode on small sets of species files and compare its output, error
 * stream and exit code to the letter. init writes two records without findings, water and benzene,
 * into the folder "set", so the file counts in the expected summaries start from 2 wherever that
 * folder is given. Most tests call the command line in this process through runHere. Those about
 * exit codes of the process, entries that could block and names that are not UTF-8 start the built
 * program instead.
 */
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
    void entriesNotReadInAFolderAndNamed();
    void pathWithALineBreakStaysOnItsLine();
    void programNamesAFileNameNotUtf8_data();
    void programNamesAFileNameNotUtf8();
    void jsonKeepsTheBytesOfAFileNameNotUtf8();
    void helpNamesTheCheck();

private:
    // Gives the path of the file written, or an empty string when writing failed. The name is
    // relative to the test's folder and may lead into "set".
    QString write(const QString& name, const QJsonObject& document);

    std::unique_ptr<QTemporaryDir> folder;
    // The path of the folder inside the temporary one. Files placed beside it are checked only
    // when named.
    QString set;
};

void TestCheckCommandLine::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(QDir(folder->path()).mkdir("set"));
    set = folder->filePath("set");
    // Water gets a CAS number and an InChI of its own, because document() without them gives those
    // of benzene, and two records that share either one are an error.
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

// In text mode the summary goes to the output stream, and a check without findings says so in
// words where others give two counts.
void TestCheckCommandLine::cleanSetPassesWithItsSummary()
{
    const Run run = runHere({"--check", set});
    QCOMPARE(run.code, CompilerCommandLine::CheckedClean);
    QCOMPARE(run.out, "2 files checked: no findings\n");
    QVERIFY(run.err.isEmpty());
}

// The path names the keys down to the one value that is replaced. The digits before the check
// digit of 71-43-3 give 3*1 + 4*2 + 1*3 + 7*4 = 42, so it should end in 2. A warning alone still
// counts as a clean check for the exit code.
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

    // Written beside "set" and named as well, which makes 3 files. Methane has its own CAS number
    // and InChI, so the changed value is the only cause of a finding.
    const QString path = write(
        "methane.json",
        CompleteSpecies::changed(CompleteSpecies::document("Methane", "74-82-8", "InChI=1S/CH4"),
                                 changedPath, value));
    const Run run = runHere({"--check", set, path});
    QCOMPARE(int(run.code), code);
    QCOMPARE(run.out, findings.arg(path));
    QVERIFY(run.err.isEmpty());
}

// With --json the findings go to the output stream and the summary to the error stream, so a
// script can parse the output whole.
void TestCheckCommandLine::jsonForScripts()
{
    const QString broken = folder->filePath("broken.json");
    // The text is 9 characters long and ends where a value is due, which is why the error is
    // placed at column 10.
    QVERIFY(TestFiles::write(broken, "{\"Type\": "));
    // Has the CAS number and the InChI of benzene under another name and so gives two errors. Both
    // are reported for this later file and name the earlier one.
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
    // The order of the findings counts in this comparison. With the one for the broken file they
    // are 3, out of 4 files: two in the folder and two named.
    QCOMPARE(document.array(), expected);
    QCOMPARE(run.err, "4 files checked: 3 errors, 0 warnings\n");
}

void TestCheckCommandLine::programChecksAFolder()
{
    // A JSON file of another type in a checked folder is an error and is counted, not passed over.
    QVERIFY(!write("set/spectrum.json", QJsonObject{{"Type", "Spectrum v1"}}).isEmpty());
    QProcess process;
    process.start(QStringLiteral(COMPILER_PROGRAM), {"--check", set});
    // Waits for up to 60000 ms. The exit code means something only after a normal exit, so that is
    // checked before it.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
             QStringLiteral("%1: error: not a species file: its \"Type\" is \"Spectrum v1\", not "
                            "\"Species v1\"\n3 files checked: 1 error, 0 warnings\n")
                 .arg(QDir(set).filePath("spectrum.json")));
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// What is no regular file is not among a folder's species files and is an
// error when named; a file above the limit is an error either way. None of
// them is read: a link to /dev/zero would read until memory runs out, a FIFO
// wait for a writer.
void TestCheckCommandLine::entriesNotReadInAFolderAndNamed()
{
    // One of these kinds must be named "above 2 GB"; the expected text below picks it out by that
    // name.
    const QStringList kinds = TestFiles::unreadKinds();
    QStringList named;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // The files lie in "set" and are named too, so each is met twice: once while listing the
        // folder and once as an argument.
        const QString path = QDir(set).filePath(QStringLiteral("unread%1.json").arg(i));
        QVERIFY2(TestFiles::makeUnread(path, kinds.at(i)), qPrintable(kinds.at(i)));
        named.append(path);
    }
    // Run as a program of its own, because an entry that was read after all could block forever;
    // here the wait ends and the test fails.
    QProcess process;
    process.start(QStringLiteral(COMPILER_PROGRAM), QStringList{"--check", set} + named);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);

    QString expected;
    const QString tooLarge = QStringLiteral("%1: error: larger than 2 GB: not read\n");
    const QString notRegular = QStringLiteral("%1: error: not a regular file: not read\n");
    // The folder comes first on the command line, so its findings do too, and only the large file
    // gives one there. The next loop adds a line for every named entry, large or not.
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i) == QLatin1String("above 2 GB"))
            expected.prepend(tooLarge.arg(named.at(i)));
    }
    for (qsizetype i = 0; i < kinds.size(); ++i)
        expected +=
            (kinds.at(i) == QLatin1String("above 2 GB") ? tooLarge : notRegular).arg(named.at(i));
    // Each error line stands for one file counted, and the 2 species files come on top: 5 + 2 = 7.
    // Adding a kind changes both numbers.
    expected += QStringLiteral("7 files checked: 5 errors, 0 warnings\n");
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), expected);
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// Found in a folder and named, as text with the break escaped, and as JSON
// with the path as it is.
void TestCheckCommandLine::pathWithALineBreakStaysOnItsLine()
{
    // The name holds a real line break and one backslash.
    const QString broken = QDir(set).filePath("two\nlines\\.json");
    QVERIFY(TestFiles::write(broken, "{"));
    // As text the break becomes a backslash and an n, and the backslash is doubled, so that the
    // two can't be confused.
    const QString shown = QDir(set).filePath(R"(two\nlines\\.json)");

    const Run text = runHere({"--check", set, broken});
    QCOMPARE(text.code, CompilerCommandLine::CheckFoundErrors);
    const QString finding =
        QStringLiteral("%1: error: unreadable JSON at line 1, column 2: unterminated object\n")
            .arg(shown);
    // The same file is found in the folder and named, and is reported and counted both times: 2 +
    // 1 + 1 = 4. The single brace puts the error at column 2.
    QCOMPARE(text.out, finding + finding + "4 files checked: 2 errors, 0 warnings\n");

    const Run json = runHere({"--check", "--json", broken});
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // JSON has its own escapes, so once parsed the path must equal the real name, without the
    // escapes of the text form.
    QCOMPARE(document.array().at(0).toObject().value("path").toString(), broken);
}

void TestCheckCommandLine::programNamesAFileNameNotUtf8_data()
{
    // Shell words after --check, "$1" standing for the test's folder.
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("code");
    // %1 stands for the test's folder.
    QTest::addColumn<QString>("out");

    // In this raw string \xe9 is four plain characters, the form in which the program prints a
    // byte it can't decode.
    const QString notRead =
        QStringLiteral(R"(%1/other/caf\xe9.json: warning: file name is not valid UTF-8: not read)"
                       "\n");
    // The octal 351 is the byte 0xe9. The code is 1 although there is only a warning, because not
    // a single file was checked; the row for the empty folder ends the same way.
    QTest::addRow("named") << R"("$1/other/caf$(printf '\351').json")" << 1
                           << notRead + "0 files checked: 0 errors, 1 warning\n";
    QTest::addRow("in a folder") << R"("$1/other")" << 1
                                 << notRead + "0 files checked: 0 errors, 1 warning\n";
    // The same warning with 2 files checked gives 0, so a name that can't be read does not by
    // itself fail a check.
    QTest::addRow("beside species files")
        << R"("$1/set" "$1/other")" << 0 << notRead + "2 files checked: 0 errors, 1 warning\n";
    QTest::addRow("empty folder") << R"("$1/empty")" << 1 << "0 files checked: no findings\n";
}

// Given to the program byte for byte through the shell, as the name of a
// file written in another encoding reaches it.
void TestCheckCommandLine::programNamesAFileNameNotUtf8()
{
    QFETCH(QString, words);
    QFETCH(int, code);
    QFETCH(QString, out);

    const QDir dir(folder->path());
    QVERIFY(dir.mkdir("other") && dir.mkdir("empty"));
    // Takes the name as bytes, since a QString could not be relied on to carry 0xe9 to the disk
    // unchanged. The dot after it ends the hexadecimal escape.
    QVERIFY(TestFiles::writeByName(folder->filePath("other"), "caf\xe9.json",
                                   QJsonDocument(CompleteSpecies::document()).toJson()));

    QProcess process;
    // What follows the script becomes $0 and $1, here the program and the test's folder. Because
    // of exec the program replaces the shell, so the exit status and code read below are its own.
    process.start("/bin/sh", {"-c", R"(exec "$0" --check )" + words,
                              QStringLiteral(COMPILER_PROGRAM), folder->path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), code);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out.arg(folder->path()));
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

// As the escape of a lone surrogate, U+DC00 plus the byte.
void TestCheckCommandLine::jsonKeepsTheBytesOfAFileNameNotUtf8()
{
    // The byte 0xe9 added to U+DC00 gives U+DCE9. No such file is written: the finding rests on
    // the name alone.
    const QString cafe = folder->filePath("set/caf") + QChar(0xdce9) + ".json";
    const Run run = runHere({"--check", "--json", cafe});
    QCOMPARE(run.code, CompilerCommandLine::CheckFoundErrors);
    // UTF-8 has no form for a lone surrogate, so it must stand in the output as an escape. This
    // looks at the raw text, as the parsed document would not show how it was written.
    QVERIFY2(run.out.contains(R"("path": ")" + folder->filePath(R"(set/caf\udce9.json")")),
             qPrintable(run.out));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.array(),
             (QJsonArray{QJsonObject{{"path", cafe},
                                     {"severity", "warning"},
                                     {"message", "file name is not valid UTF-8: not read"}}}));
    // The one warning does not count as a file checked, which is why the code above is the one for
    // errors.
    QCOMPARE(run.err, "0 files checked: 0 errors, 1 warning\n");
}

// Looks only for short pieces of the help, so the rest of its wording can change freely. On a
// failure the missing piece is printed.
void TestCheckCommandLine::helpNamesTheCheck()
{
    const Run help = runHere({"--help"});
    QCOMPARE(help.code, CompilerCommandLine::Written);
    for (const char* text : {"--check", "--json", "with --check, species files and folders"})
        QVERIFY2(help.out.contains(QLatin1String(text)), text);
}

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(TestCheckCommandLine)
#include "tst_checkcommandline.moc"
