#include "database/compilercommandline.h"
#include "database/databasecompiler.h"
#include "tests/database/commandlinerun.h"
#include "tests/database/speciesfixtures.h"
#include "tests/support/savefault.h"
#include "tests/support/testfiles.h"

#include <QDate>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>

using CommandLineRun::program;
using CommandLineRun::Run;
using CommandLineRun::runHere;

class TestCompilerCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesWhatTheDialogWrites_data();
    void writesWhatTheDialogWrites();
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
    void helpAndVersion();
    void programWritesTheDatabase();
    void programNamesTheFailingFile_data();
    void programNamesTheFailingFile();
    void failingPathStaysOnItsLine();
    void outputFaultKeepsTheOldDatabase_data();
    void outputFaultKeepsTheOldDatabase();
    void programRefusesWrongArguments();
    void programKeepsSpeciesFilesNamedAsOutput_data();
    void programKeepsSpeciesFilesNamedAsOutput();

private:
    // The three required header options, each followed by its value.
    QStringList headerArguments() const;

    std::unique_ptr<QTemporaryDir> folder;
    // Where the database is to go, inside the temporary folder. init() sets only the path, so the
    // file does not exist until a test or a run writes it.
    QString output;
    // Paths of the eleven species files, in the order in which they become the entries of the
    // database.
    QStringList files;
};

// Runs before every row as well, so a row may overwrite or break files without affecting the next.
void TestCompilerCommandLine::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    output = folder->filePath(QStringLiteral("database.json"));
    files = SpeciesFixtures::writeMany(QDir(folder->path()), 11);
}

void TestCompilerCommandLine::cleanup()
{
    folder.reset();
}

// wrongArgumentsAreRefused_data() cuts single options out by position: version at 0 and 1, release
// at 2 and 3, title at 4 and 5. Anyone who adds or reorders options here must adapt those cuts.
QStringList TestCompilerCommandLine::headerArguments() const
{
    return {"--db-version", "1.0", "--release", "3.0", "--title", "Compendium of spectra"};
}

void TestCompilerCommandLine::writesWhatTheDialogWrites_data()
{
    QTest::addColumn<bool>("compact");

    QTest::addRow("indented") << false;
    QTest::addRow("compact") << true;
}

// The expected file comes from calling DatabaseCompiler directly with the same inputs, and the two
// are compared byte by byte. That covers indentation and order of keys, which a comparison of
// parsed JSON would miss.
void TestCompilerCommandLine::writesWhatTheDialogWrites()
{
    QFETCH(bool, compact);

    const QString expectedPath = folder->filePath(QStringLiteral("expected.json"));
    // The date is today's: the arguments name none, so the command line has to fill it in by
    // itself.
    const DatabaseCompiler::Header header{"1.0", "3.0", "Compendium of spectra",
                                          QDate::currentDate()};
    QVERIFY(DatabaseCompiler::compile(files, expectedPath, header, compact).succeeded());

    const QStringList compactArgument = compact ? QStringList{"--compact"} : QStringList();
    const Run run =
        runHere(headerArguments() + compactArgument + QStringList{"-o", output} + files);
    QCOMPARE(run.code, CompilerCommandLine::Written);
    // A successful run is silent on both channels, so a script can treat any output as a sign of
    // trouble.
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.isEmpty());
    QCOMPARE(TestFiles::read(output), TestFiles::read(expectedPath));
}

void TestCompilerCommandLine::wrongArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    const QStringList header = headerArguments();
    QTest::addRow("no output") << header + QStringList{"a.json"} << "missing option --output";
    QTest::addRow("no version") << header.mid(2) + QStringList{"-o", "out.json", "a.json"}
                                << "missing option --db-version";
    QTest::addRow("no release") << header.mid(0, 2) + header.mid(4) +
                                       QStringList{"-o", "out.json", "a.json"}
                                << "missing option --release";
    QTest::addRow("no title") << header.mid(0, 4) + QStringList{"-o", "out.json", "a.json"}
                              << "missing option --title";
    QTest::addRow("no species file")
        << header + QStringList{"-o", "out.json"} << "no species file given";
    QTest::addRow("unknown option")
        << header + QStringList{"--indent", "-o", "x", "a.json"} << "Unknown option 'indent'.";
    QTest::addRow("value missing") << QStringList{"--title"} << "Missing value after '--title'.";
    QTest::addRow("nothing to check")
        << QStringList{"--check"} << "no species file or folder to check";
    QTest::addRow("check with an output")
        << QStringList{"--check", "-o", "out.json", "a.json"}
        << "--check writes no database: leave out --output and --compact";
    QTest::addRow("check compact")
        << QStringList{"--check", "--compact", "a.json"}
        << "--check writes no database: leave out --output and --compact";
    QTest::addRow("strict without check")
        << header + QStringList{"--strict", "-o", "out.json", "a.json"}
        << "--strict goes with --check";
    QTest::addRow("JSON without check")
        << header + QStringList{"--json", "-o", "out.json", "a.json"} << "--json goes with --check";
}

void TestCompilerCommandLine::wrongArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);

    const Run run = runHere(arguments);
    QCOMPARE(run.code, CompilerCommandLine::WrongArguments);
    QVERIFY(run.out.isEmpty());
    // The error text is compared in full: one line with the problem and one that points to the
    // help. The program name is filled in twice from the same %1.
    QCOMPARE(
        run.err,
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, problem));
    QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("out.json"))));
}

void TestCompilerCommandLine::helpAndVersion()
{
    // Asking for help is no error, so the text goes to the standard output and the code is that of
    // a successful run.
    const Run help = runHere({"--help"});
    QCOMPARE(help.code, CompilerCommandLine::Written);
    // Looks for the options one by one instead of comparing the whole help, so that the
    // descriptions can be reworded freely. The option is also the failure message and tells which
    // one is missing.
    for (const char* option : {"--db-version <VERSION>", "--release <RELEASE>", "--title <TEXT>",
                               "--compact", "-o, --output <OUT.json>", "SPECIES.json..."})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
    QVERIFY(help.err.isEmpty());

    // Set before the run, because runHere() works within this process and the version printed is
    // the one set on the application.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5"));
    const Run version = runHere({"--version"});
    QCOMPARE(version.code, CompilerCommandLine::Written);
    QCOMPARE(version.out, program + QStringLiteral(" 4.5\n"));
}

void TestCompilerCommandLine::programWritesTheDatabase()
{
    QProcess process;
    process.start(QStringLiteral(COMPILER_PROGRAM),
                  headerArguments() + QStringList{"-o", output} + files);
    // Also fails if the program could not be started or takes longer than the 30 seconds that Qt
    // waits by default.
    QVERIFY(process.waitForFinished());
    // Comes before the exit code, which means something only if the program ended by itself and
    // did not crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardError().isEmpty());

    const QJsonObject database = QJsonDocument::fromJson(TestFiles::read(output)).object();
    QCOMPARE(database.value("Type").toString(), "Database v1");
    QCOMPARE(database.value("Header").toObject().value("Date").toString(),
             QDate::currentDate().toString(Qt::ISODate));
    // Entries are numbered from 1 in the order of the arguments, so the eleventh file, species
    // "s11", is "Entry11".
    QCOMPARE(database.value("Entry11").toObject(), SpeciesFixtures::entry("s11"));
    // Eleven entries plus "Type" and "Header" make 13, so no other key may appear at the top
    // level.
    QCOMPARE(database.size(), 13);
}

void TestCompilerCommandLine::programNamesTheFailingFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The %1 stays in the message, as the path is known only when the test runs in its own folder.
    for (const SpeciesFixtures::BrokenInput& input : SpeciesFixtures::brokenInputs())
        QTest::addRow("%s", input.name) << input.bytes
                                        << QStringLiteral("Invalid species type in file: %1 (") +
                                               input.reason + QLatin1Char(')');
    QTest::addRow("missing") << QByteArray()
                             << "Could not open file: %1 (No such file or directory)";
}

void TestCompilerCommandLine::programNamesTheFailingFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString bad = folder->filePath(QStringLiteral("bad.json"));
    // The row "missing" is known by its name and writes no file. Its empty bytes cannot serve as
    // the sign, since an empty file is a different case from none.
    if (QString::fromLatin1(QTest::currentDataTag()) != QLatin1String("missing"))
        QVERIFY(TestFiles::write(bad, bytes));
    // Puts an old database in place, so that a run which clears the output before reading its
    // inputs would be caught below.
    QVERIFY(TestFiles::write(output, "the database of yesterday"));

    QProcess process;
    // The bad file is the fourth, with good ones before and after it, so the run fails after part
    // of its inputs has been accepted.
    process.start(QStringLiteral(COMPILER_PROGRAM), headerArguments() + QStringList{"-o", output} +
                                                        files.mid(0, 3) + QStringList{bad} +
                                                        files.mid(3));
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             program + QStringLiteral(": ") + message.arg(bad) + QLatin1Char('\n'));
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QCOMPARE(TestFiles::read(output), "the database of yesterday");
}

void TestCompilerCommandLine::failingPathStaysOnItsLine()
{
    // The name holds a real line feed and a real tab. Printed as they are, they would split the
    // message, and its second line would look like an error of its own.
    const QString bad = folder->filePath("bad\n: error: fake\t.json");
    QVERIFY(TestFiles::write(bad, R"({"Type": "species\u000av1"})"));

    const Run run = runHere(headerArguments() + QStringList{"-o", output, bad});
    QCOMPARE(run.code, CompilerCommandLine::CompileFailed);
    QCOMPARE(run.err, QStringLiteral("%1: Invalid species type in file: %2 (its Type is "
                                     "\"species\\nv1\")\n")
                          .arg(program, folder->filePath(R"(bad\n: error: fake\t.json)")));
}

void TestCompilerCommandLine::outputFaultKeepsTheOldDatabase_data()
{
    QTest::addColumn<QString>("fault");

    for (const QString& fault : SaveFault::kinds())
        QTest::addRow("%s", qPrintable(fault)) << fault;
}

// The old database stays as it was, nothing is left beside it, the
// program names the output and why, and a run to a good place works.
void TestCompilerCommandLine::outputFaultKeepsTheOldDatabase()
{
    QFETCH(QString, fault);

    const SaveFault place(fault, folder->path(), QStringLiteral("database.json"),
                          "the database of yesterday");
    // Must come before the next check: a place that cannot be set up on this machine also has a
    // problem to report, and that should skip the row and not fail it.
    if (place.needsSkipping())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(place.problem())));
    QVERIFY2(place.problem().isEmpty(), qPrintable(place.problem()));
    // More than the small disk holds.
    const QStringList inputs =
        place.isFullDisk()
            ? QStringList{SpeciesFixtures::writeLarge(QDir(folder->path()), "Large", 100 * 1024)}
            : files;
    // Taken after the fault is in place and the inputs are written, so a later difference can come
    // only from the run itself.
    const QMap<QString, QByteArray> before = place.snapshot();

    QProcess process;
    process.start(QStringLiteral(COMPILER_PROGRAM),
                  headerArguments() + QStringList{"-o", place.target()} + inputs);
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString named = program + QStringLiteral(": Cannot write %1: ").arg(place.target());
    // The reason is the system's and varies, so it is only required to be there: beyond the fixed
    // start there must be more than the one character of the final line feed.
    QVERIFY2(err.startsWith(named) && err.size() > named.size() + 1, qPrintable(err));
    QCOMPARE(TestFiles::read(place.oldFile()), "the database of yesterday");
    QCOMPARE(place.snapshot(), before);

    // The same inputs now go to a place without a fault. Success shows that the failure above was
    // due to the output and not to the species files.
    const QString good = folder->filePath(QStringLiteral("good.json"));
    process.start(QStringLiteral(COMPILER_PROGRAM),
                  headerArguments() + QStringList{"-o", good} + inputs);
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QJsonDocument::fromJson(TestFiles::read(good)).object().value("Type"),
             QJsonValue(DatabaseCompiler::type));
}

void TestCompilerCommandLine::programRefusesWrongArguments()
{
    QProcess process;
    process.start(QStringLiteral(COMPILER_PROGRAM), headerArguments() + files);
    QVERIFY(process.waitForFinished());
    // The bare number is compared instead of the enum, as it is what scripts calling the program
    // depend on: 0 for success, 1 for a failed run, 2 for wrong arguments.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("%1: missing option --output\nTry '%1 --help' for more information.\n")
                 .arg(program));
}

void TestCompilerCommandLine::programKeepsSpeciesFilesNamedAsOutput_data()
{
    QTest::addColumn<bool>("amongInputs");
    QTest::addColumn<QString>("why");

    QTest::addRow("output among the inputs") << true << "it is one of the species files to compile";
    // -o species/*.json: the shell makes the first species file the output.
    QTest::addRow("output name forgotten") << false << "it is a species file";
}

void TestCompilerCommandLine::programKeepsSpeciesFilesNamedAsOutput()
{
    QFETCH(bool, amongInputs);
    QFETCH(QString, why);

    const QString first = files.constFirst();
    // A copy of the whole folder, so that a change to any species file or a new file beside them
    // shows up, not just a change to the first.
    const QMap<QString, QByteArray> before = TestFiles::tree(folder->path());
    QProcess process;
    // In the first case the output is named and all eleven files follow as inputs. In the second,
    // "-o" takes the first file as its value and ten inputs remain, so the output is not among
    // them and has to be recognised by its content. The local list hides the member of the same
    // name.
    const QStringList output = amongInputs ? QStringList{"-o", first} : QStringList{"-o"};
    process.start(QStringLiteral(COMPILER_PROGRAM), headerArguments() + output + files);
    QVERIFY(process.waitForFinished());
    // Refused as a wrong argument, with code 2, and not as a failed run with code 1.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("%1: Will not write the database over %2: %3\n"
                            "Try '%1 --help' for more information.\n")
                 .arg(program, first, why));
    QCOMPARE(TestFiles::tree(folder->path()), before);
}

QTEST_GUILESS_MAIN(TestCompilerCommandLine)
#include "tst_compilercommandline.moc"
