#include "app/editorcommandline.h"
#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {
// The title before any document is loaded. It has no file part, unlike the "(untitled)" title
// MainWindowDriver::title() gives for an empty name, so comparing with it shows that nothing was
// opened.
const QString startTitle = QStringLiteral("QUORVEL Entry Edit");

QByteArray speciesFile()
{
    const QJsonObject spectrum{
        {"Title", "Water TPES"}, {"E", QJsonArray{12.6, 12.7}}, {"I", QJsonArray{1, 2}}};
    return QJsonDocument(QJsonObject{{"Type", "Species v1"},
                                     {"Species", QJsonObject{{"Name", "Water"}}},
                                     {"Dataset1", spectrum}})
        .toJson();
}

QByteArray spectrumFile()
{
    // Well-formed JSON, so that the refusal comes from its Type and not from its syntax.
    return QJsonDocument(QJsonObject{{"Type", "Spectrum v1"},
                                     {"Title", "Water TPES"},
                                     {"E", QJsonArray{12.6}},
                                     {"I", QJsonArray{1}}})
        .toJson();
}
} // namespace

// The species file given on the editor's command line, as the desktop entry
// and "Open with" give it: opened at start as Open opens the file chosen in
// its dialog, with Open's boxes for a file it refuses.
class TestCommandLineFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void speciesFileOpensAtStart();
    void refusedFileGetsOpensBox_data();
    void refusedFileGetsOpensBox();
    void relativeNameOpensByWholePath();
    void noFileLeavesTheStartAsItIs();
    void helpNamesTheFile();
    void moreThanOneFileIsRefused();

private:
    // Starts the window as the program does with these arguments after its
    // name, and lets the event loop run what they ask.
    void start(const QStringList& arguments);

    MainWindowFixture fixture;
    QString startFolder;
};

void TestCommandLineFile::init()
{
    startFolder = QDir::currentPath();
    QVERIFY(fixture.start(MainWindowFixture::Showing::Shown));
}

void TestCommandLineFile::cleanup()
{
    // Out of the folder before it goes.
    QDir::setCurrent(startFolder);
    fixture.stop();
}

void TestCommandLineFile::start(const QStringList& arguments)
{
    EditorCommandLine commandLine;
    commandLine.process(QStringList{QStringLiteral("quorvel-entry-edit")} + arguments);
    commandLine.startIn(fixture.window());
    // Not before the event loop runs, so that the file opens over the shown
    // window.
    QCOMPARE(fixture.window()->windowTitle(), startTitle);
    QCoreApplication::processEvents();
}

void TestCommandLineFile::speciesFileOpensAtStart()
{
    const QString path = fixture.filePath(QStringLiteral("water.json"));
    QVERIFY(TestFiles::write(path, speciesFile()));
    const MessageBoxCatcher catcher;

    start({path});

    QCOMPARE(fixture.window()->windowTitle(),
             MainWindowDriver::title(QStringLiteral("water.json")));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Water"));
    QCOMPARE(fixture.spectrumWindows().size(), 1);
    QCOMPARE(fixture.window()->lastfolder(), fixture.folderPath());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestCommandLineFile::refusedFileGetsOpensBox_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Empty contents mean that no file is written at all, so the path names nothing.
    QTest::addRow("missing file") << QByteArray() << "File Not Found"
                                  << "The file %1 does not exist.";
    QTest::addRow("spectrum file") << spectrumFile() << "Invalid Species File"
                                   << "The file %1 is not a valid species file.\n"
                                      R"(its Type is "Spectrum v1": open it with Spectrum > Open)";
    // The text lacks its closing brace and is 21 bytes long: 9 up to the space after the colon and
    // 12 for the quoted value. The error is therefore reported at its very end, offset 21.
    QTest::addRow("not JSON") << QByteArray("{\"Type\": \"Species v1\"") << "Invalid Species File"
                              << "The file %1 is not a valid species file.\n"
                                 "it is not JSON (unterminated string at offset 21)";
}

void TestCommandLineFile::refusedFileGetsOpensBox()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QString path = fixture.filePath(QStringLiteral("entry.json"));
    if (!contents.isEmpty())
        QVERIFY(TestFiles::write(path, contents));
    const QString folderBefore = fixture.window()->lastfolder();
    const MessageBoxCatcher catcher;

    start({path});

    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().constFirst();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text.arg(path));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent.data(), fixture.window());
    // The editor goes on with the empty document of a start without a file.
    QCOMPARE(fixture.window()->windowTitle(), startTitle);
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QCOMPARE(fixture.window()->lastfolder(), folderBefore);
}

void TestCommandLineFile::relativeNameOpensByWholePath()
{
    QVERIFY(TestFiles::write(fixture.filePath(QStringLiteral("water.json")), speciesFile()));
    QVERIFY(QDir::setCurrent(fixture.folderPath()));
    const MessageBoxCatcher catcher;

    start({QStringLiteral("water.json")});

    QCOMPARE(fixture.window()->windowTitle(),
             MainWindowDriver::title(QStringLiteral("water.json")));
    // Kept as a whole path, it stays right once the editor works elsewhere.
    QCOMPARE(fixture.window()->lastfolder(), QDir(fixture.folderPath()).absolutePath());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestCommandLineFile::noFileLeavesTheStartAsItIs()
{
    const MessageBoxCatcher catcher;

    start({});

    QCOMPARE(fixture.window()->windowTitle(), startTitle);
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestCommandLineFile::helpNamesTheFile()
{
    QProcess process;
    // The program prints its help and exits, so it runs as a process of its own and not through
    // start().
    process.start(QStringLiteral(EDITOR_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral(" [options] [file]\n")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("A species file to open at start, as Open does.")),
             qPrintable(help));
}

void TestCommandLineFile::moreThanOneFileIsRefused()
{
    const QString path = fixture.filePath(QStringLiteral("water.json"));
    QVERIFY(TestFiles::write(path, speciesFile()));
    QProcess process;
    process.start(QStringLiteral(EDITOR_PROGRAM), {path, path});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // After what the toolkit says of the platform, if anything.
    const QStringList errors = QString::fromLocal8Bit(process.readAllStandardError())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.constLast(),
             QStringLiteral("quorvel-entry-edit: Only one species file can be opened at a time."));
}

QTEST_MAIN(TestCommandLineFile)
#include "tst_commandlinefile.moc"
