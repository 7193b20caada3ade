#include "app/editorcommandline.h"
#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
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
    void initTestCase();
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

    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
    QString startFolder;
};

void TestCommandLineFile::initTestCase()
{
    QVERIFY(settings.isValid());
}

void TestCommandLineFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    startFolder = QDir::currentPath();
    window = std::make_unique<MainWindow>();
    window->show();
}

void TestCommandLineFile::cleanup()
{
    window.reset();
    QDir::setCurrent(startFolder);
    folder.reset();
    settings.clear();
}

void TestCommandLineFile::start(const QStringList& arguments)
{
    EditorCommandLine commandLine;
    commandLine.process(QStringList{QStringLiteral("quorvel-entry-edit")} + arguments);
    commandLine.startIn(window.get());
    // Not before the event loop runs, so that the file opens over the shown
    // window.
    QCOMPARE(window->windowTitle(), startTitle);
    QCoreApplication::processEvents();
}

void TestCommandLineFile::speciesFileOpensAtStart()
{
    const QString path = folder->filePath(QStringLiteral("water.json"));
    QVERIFY(TestFiles::write(path, speciesFile()));
    const MessageBoxCatcher catcher;

    start({path});

    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("water.json")));
    QCOMPARE(MainWindowDriver::nameShown(window.get()), QStringLiteral("Water"));
    QCOMPARE(MainWindowDriver::spectrumWindows(window.get()).size(), 1);
    QCOMPARE(window->lastfolder(), folder->path());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestCommandLineFile::refusedFileGetsOpensBox_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::addRow("missing file") << QByteArray() << "File Not Found"
                                  << "The file %1 does not exist.";
    QTest::addRow("spectrum file") << spectrumFile() << "Invalid Species File"
                                   << "The file %1 is not a valid species file.\n"
                                      R"(its Type is "Spectrum v1": open it with Spectrum > Open)";
    QTest::addRow("not JSON") << QByteArray("{\"Type\": \"Species v1\"") << "Invalid Species File"
                              << "The file %1 is not a valid species file.\n"
                                 "it is not JSON (unterminated string at offset 21)";
}

void TestCommandLineFile::refusedFileGetsOpensBox()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QString path = folder->filePath(QStringLiteral("entry.json"));
    if (!contents.isEmpty())
        QVERIFY(TestFiles::write(path, contents));
    const QString folderBefore = window->lastfolder();
    const MessageBoxCatcher catcher;

    start({path});

    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().constFirst();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text.arg(path));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent.data(), window.get());
    // The editor goes on with the empty document of a start without a file.
    QCOMPARE(window->windowTitle(), startTitle);
    QVERIFY(MainWindowDriver::spectrumWindows(window.get()).isEmpty());
    QCOMPARE(window->lastfolder(), folderBefore);
}

void TestCommandLineFile::relativeNameOpensByWholePath()
{
    QVERIFY(TestFiles::write(folder->filePath(QStringLiteral("water.json")), speciesFile()));
    QVERIFY(QDir::setCurrent(folder->path()));
    const MessageBoxCatcher catcher;

    start({QStringLiteral("water.json")});

    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("water.json")));
    // Kept as a whole path, it stays right once the editor works elsewhere.
    QCOMPARE(window->lastfolder(), QDir(folder->path()).absolutePath());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestCommandLineFile::noFileLeavesTheStartAsItIs()
{
    const MessageBoxCatcher catcher;

    start({});

    QCOMPARE(window->windowTitle(), startTitle);
    QVERIFY(MainWindowDriver::spectrumWindows(window.get()).isEmpty());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestCommandLineFile::helpNamesTheFile()
{
    QProcess process;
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
    const QString path = folder->filePath(QStringLiteral("water.json"));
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
