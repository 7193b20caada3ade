#include "app/editorcommandline.h"
#include "app/mainwindow.h"
#include "database/createdatabase.h"
#include "database/databasecompiler.h"
#include "tests/database/speciesfixtures.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/savefault.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// The whole text of the closing box after a failed input, and the first line of the box after a
// failed output, which adds the reason below it.
const QString failedText = QStringLiteral("Failed to create species database.");

// Fills the shown dialog as a user does, through its buttons and file dialogs.
void choose(CreateDatabase* dialog, const QStringList& files, const QString& output)
{
    {
        // The inner scope ends this answerer before the next one is made, so the two file dialogs
        // are never answered by the wrong one. It has to exist before the click, which opens the
        // file dialog.
        const FileDialogAnswerer answerer(files);
        dialog->findChild<QPushButton*>(QStringLiteral("pushButton_2"))->click();
    }
    const FileDialogAnswerer answerer(output);
    dialog->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
}

} // namespace

// The database command of the main window: its dialog, the compile and what
// the user is told; and the command line that starts the editor with it.
class TestMainWindowDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesTheDatabaseAndSaysSo();
    void inputThatFailsShowsTwoBoxes_data();
    void inputThatFailsShowsTwoBoxes();
    void outputThatFailsShowsOneBox_data();
    void outputThatFailsShowsOneBox();
    void outputFaultKeepsTheOldDatabase_data();
    void outputFaultKeepsTheOldDatabase();
    void inputChosenAsOutputIsKept();
    void cancelledDialogDoesNothing();
    void dialogKeepsItsValuesAcrossRuns();
    void dialogStartsInTheLastFolder();
    void menuActionOpensTheDialog();
    void givenFilesAreCompiledInTheirOrder();
    void addSpeciesStartsInTheOpenFilesFolder();
    void createDatabaseOptionOpensTheDialog_data();
    void createDatabaseOptionOpensTheDialog();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void unknownOptionIsRefused();

private:
    // Runs the window's database command: fill acts on the shown dialog, then
    // Ok is pressed; the boxes that follow are caught and given back.
    // start runs the command, by default as the menu does.
    QList<MessageBoxCatcher::Box> run(const std::function<void(CreateDatabase*)>& fill,
                                      const std::function<void()>& start = {});

    MainWindowFixture fixture;
    // Default target inside the temporary folder. init() sets the path only, so no file is there
    // until a test writes one.
    QString output;
    // The species files to compile: three small ones from init(), replaced by a single large one
    // in the tests that fill a disk.
    QStringList files;
};

void TestMainWindowDatabase::init()
{
    QVERIFY(fixture.start(MainWindowFixture::Showing::Shown));
    output = fixture.filePath(QStringLiteral("database.json"));
    files = SpeciesFixtures::writeMany(QDir(fixture.folderPath()), 3);
}

void TestMainWindowDatabase::cleanup()
{
    fixture.stop();
}

QList<MessageBoxCatcher::Box>
TestMainWindowDatabase::run(const std::function<void(CreateDatabase*)>& fill,
                            const std::function<void()>& start)
{
    std::optional<MessageBoxCatcher> catcher;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<CreateDatabase*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        fill(dialog);
        // From here on every box is caught, and a dialog its checks keep open
        // is rejected.
        catcher.emplace();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    poll.start();
    if (start)
        start();
    else if (!QMetaObject::invokeMethod(fixture.window(), "createSpeciesDatabase"))
        return {};
    return catcher ? catcher->boxes() : QList<MessageBoxCatcher::Box>();
}

void TestMainWindowDatabase::writesTheDatabaseAndSaysSo()
{
    const QList<MessageBoxCatcher::Box> boxes =
        run([this](CreateDatabase* dialog) { choose(dialog, files, output); });

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, "Success");
    QCOMPARE(boxes.at(0).text, "Species database created successfully.");
    QCOMPARE(boxes.at(0).icon, QMessageBox::Information);
    QCOMPARE(boxes.at(0).buttons, QMessageBox::Ok);
    QCOMPARE(boxes.at(0).parent.data(), fixture.window());

    // What the compiler writes for the form's defaults, indented.
    const QString expected = fixture.filePath(QStringLiteral("expected.json"));
    const DatabaseCompiler::Header header{
        "1.0", "3.0", "Compendium of photoelectron and photoion spectra", QDate::currentDate()};
    QVERIFY(DatabaseCompiler::compile(files, expected, header, false).succeeded());
    QCOMPARE(TestFiles::read(output), TestFiles::read(expected));
}

void TestMainWindowDatabase::inputThatFailsShowsTwoBoxes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMessageBox::Icon>("icon");

    // Differs from the accepted "Species v1" only in the case of one letter, so the type has to be
    // matched exactly.
    QTest::addRow("type in other letter case")
        << QByteArray(R"({"Type": "species v1"})") << "Invalid species type in file: %1"
        << QMessageBox::Critical;
    // Text that cannot be parsed is reported like a wrong type; there is no message of its own for
    // it.
    QTest::addRow("broken JSON") << QByteArray(R"({"Type": "Species v1",)")
                                 << "Invalid species type in file: %1" << QMessageBox::Critical;
    // The bytes do not matter here, because the file is removed again before Ok is pressed.
    QTest::addRow("cannot be opened")
        << QByteArray() << "Could not open file: %1" << QMessageBox::Warning;
}

void TestMainWindowDatabase::inputThatFailsShowsTwoBoxes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);

    const QString bad = fixture.filePath(QStringLiteral("bad.json"));
    QVERIFY(TestFiles::write(bad, bytes));
    QVERIFY(TestFiles::write(output, "the database of yesterday"));
    const QStringList withBad{files.at(0), bad, files.at(1)};

    const QList<MessageBoxCatcher::Box> boxes = run([&](CreateDatabase* dialog) {
        choose(dialog, withBad, output);
        // Gone after it was chosen.
        if (icon == QMessageBox::Warning)
            QFile::remove(bad);
    });

    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).title, "Error");
    QCOMPARE(boxes.at(0).text, text.arg(bad));
    QCOMPARE(boxes.at(0).icon, icon);
    QCOMPARE(boxes.at(0).buttons, QMessageBox::Ok);
    QCOMPARE(boxes.at(0).parent.data(), fixture.window());
    QCOMPARE(boxes.at(1).title, "Error");
    QCOMPARE(boxes.at(1).text, failedText);
    QCOMPARE(boxes.at(1).icon, QMessageBox::Warning);
    QCOMPARE(boxes.at(1).parent.data(), fixture.window());
    QCOMPARE(TestFiles::read(output), "the database of yesterday");
}

void TestMainWindowDatabase::outputThatFailsShowsOneBox_data()
{
    QTest::addColumn<bool>("fullDisk");

    QTest::addRow("parent is a file") << false;
    QTest::addRow("full disk") << true;
}

void TestMainWindowDatabase::outputThatFailsShowsOneBox()
{
    QFETCH(bool, fullDisk);

    std::optional<SmallDisk> disk;
    QString target = files.at(0) + QStringLiteral("/database.json");
    if (fullDisk) {
        disk.emplace();
        if (!disk->problem().isEmpty())
            QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk->problem())));
        files = QStringList{
            SpeciesFixtures::writeLarge(QDir(fixture.folderPath()), "Large", 100 * 1024)};
        target = QDir(disk->path()).filePath(QStringLiteral("database.json"));
        QVERIFY(TestFiles::write(target, "the database of yesterday"));
    }

    {
        bool cancelled = true;
        const MessageBoxCatcher catcher;
        QVERIFY(!fixture.window()->compileSpeciesFiles(files, target, "1.0", "3.0", "Title", false,
                                                       &cancelled));
        QVERIFY(!cancelled);
        // The compile itself says nothing about its output.
        QVERIFY(catcher.boxes().isEmpty());
    }

    const QList<MessageBoxCatcher::Box> boxes =
        run([&](CreateDatabase* dialog) { choose(dialog, files, target); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text,
             failedText + QStringLiteral("\nCannot write %1: %2")
                              .arg(target, fullDisk ? QStringLiteral("No space left on device")
                                                    : QStringLiteral("Not a directory")));
    QCOMPARE(boxes.at(0).icon, QMessageBox::Warning);
    if (fullDisk)
        QCOMPARE(TestFiles::read(target), "the database of yesterday");
}

void TestMainWindowDatabase::outputFaultKeepsTheOldDatabase_data()
{
    QTest::addColumn<QString>("fault");

    // The rows come from SaveFault itself, so a kind added there is tested here without a change.
    for (const QString& fault : SaveFault::kinds())
        QTest::addRow("%s", qPrintable(fault)) << fault;
}

// The old database stays as it was, nothing is left beside it, the user is
// told, the document keeps its mark, and a compile to a good place works.
void TestMainWindowDatabase::outputFaultKeepsTheOldDatabase()
{
    QFETCH(QString, fault);

    const SaveFault place(fault, fixture.folderPath(), QStringLiteral("database.json"),
                          "the database of yesterday");
    if (place.needsSkipping())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(place.problem())));
    QVERIFY2(place.problem().isEmpty(), qPrintable(place.problem()));
    if (place.isFullDisk())
        files = QStringList{
            SpeciesFixtures::writeLarge(QDir(fixture.folderPath()), "Large", 100 * 1024)};
    fixture.editName(QStringLiteral("Benzene"));
    const QString title = fixture.window()->windowTitle();
    const QMap<QString, QByteArray> before = place.snapshot();

    QList<MessageBoxCatcher::Box> boxes =
        run([&](CreateDatabase* dialog) { choose(dialog, files, place.target()); });
    QCOMPARE(boxes.size(), 1);
    // The file dialog may name a path in a missing folder otherwise.
    const QString chosen = fixture.window()->findChild<CreateDatabase*>()->createfilename();
    QVERIFY(chosen.endsWith(QFileInfo(place.target()).fileName()));
    QCOMPARE(boxes.at(0).text,
             failedText + QStringLiteral("\nCannot write %1: %2").arg(chosen, place.reason()));
    QCOMPARE(boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(TestFiles::read(place.oldFile()), "the database of yesterday");
    QCOMPARE(place.snapshot(), before);
    QCOMPARE(fixture.window()->windowTitle(), title);

    const QString good = fixture.filePath(QStringLiteral("good.json"));
    boxes = run([&](CreateDatabase* dialog) { choose(dialog, files, good); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text, QStringLiteral("Species database created successfully."));
    QCOMPARE(QJsonDocument::fromJson(TestFiles::read(good)).object().value("Type"),
             QJsonValue(DatabaseCompiler::type));
}

void TestMainWindowDatabase::inputChosenAsOutputIsKept()
{
    const QMap<QString, QByteArray> before = TestFiles::tree(fixture.folderPath());
    const QList<MessageBoxCatcher::Box> boxes =
        run([this](CreateDatabase* dialog) { choose(dialog, files, files.at(1)); });

    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).title, "Error");
    QCOMPARE(boxes.at(0).text,
             QStringLiteral("Will not write the database over %1: it is one of the species files "
                            "to compile")
                 .arg(files.at(1)));
    QCOMPARE(boxes.at(0).icon, QMessageBox::Warning);
    QCOMPARE(boxes.at(0).parent.data(), fixture.window());
    QCOMPARE(boxes.at(1).text, failedText);
    QCOMPARE(TestFiles::tree(fixture.folderPath()), before);
}

void TestMainWindowDatabase::cancelledDialogDoesNothing()
{
    const MessageBoxCatcher catcher;
    QVERIFY(QMetaObject::invokeMethod(fixture.window(), "createSpeciesDatabase"));
    // The catcher rejected the dialog, which it saw first.
    QCOMPARE(catcher.boxes().size(), 0);
    QVERIFY(fixture.window()->findChild<CreateDatabase*>());
    QVERIFY(!QFile::exists(output));
}

void TestMainWindowDatabase::dialogKeepsItsValuesAcrossRuns()
{
    QCOMPARE(run([this](CreateDatabase* dialog) {
                 choose(dialog, files.mid(0, 2), output);
                 dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_3"))->setText("Mine");
             }).size(),
             1);

    CreateDatabase* first = nullptr;
    const QList<MessageBoxCatcher::Box> boxes = run([&](CreateDatabase* dialog) {
        first = dialog;
        QCOMPARE(dialog->myfiles(), files.mid(0, 2));
        QCOMPARE(dialog->createfilename(), output);
        QCOMPARE(dialog->title(), "Mine");
    });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, "Success");
    QCOMPARE(fixture.window()->findChildren<CreateDatabase*>(), QList<CreateDatabase*>{first});
    QCOMPARE(QJsonDocument::fromJson(TestFiles::read(output))
                 .object()
                 .value("Header")
                 .toObject()
                 .value("Title")
                 .toString(),
             "Mine");
}

void TestMainWindowDatabase::dialogStartsInTheLastFolder()
{
    fixture.window()->setlastfolder(files.at(0));
    QList<FileDialogAnswerer::Dialog> asked;
    const QList<MessageBoxCatcher::Box> boxes = run([&](CreateDatabase* dialog) {
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        dialog->setFileList();
        dialog->setDatabase();
        asked = answerer.dialogs();
    });
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).folder, fixture.folderPath());
    QCOMPARE(asked.at(1).folder, fixture.folderPath());
    // Neither file dialog changes it.
    QCOMPARE(fixture.window()->lastfolder(), fixture.folderPath());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text, "At least one species has to be added to the database.");
}

void TestMainWindowDatabase::menuActionOpensTheDialog()
{
    auto* action = fixture.window()->findChild<QAction*>(QStringLiteral("actionCreateDatabase"));
    QVERIFY(action);
    QCOMPARE(action->text(), "Create &database…");
    auto* menu = fixture.window()->findChild<QMenu*>(QStringLiteral("menuSpecies"));
    QVERIFY(menu->actions().contains(action));

    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto* dialog = qobject_cast<CreateDatabase*>(QApplication::activeModalWidget())) {
            poll.stop();
            opened = true;
            dialog->reject();
        }
    });
    poll.start();
    QTimer::singleShot(5000, &poll, [&] {
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    action->trigger();
    QVERIFY(opened);
}

// The entry point for a list made elsewhere: its files, in its order.
void TestMainWindowDatabase::givenFilesAreCompiledInTheirOrder()
{
    const QStringList given{files.at(2), files.at(0)};
    QStringList listed;
    const QList<MessageBoxCatcher::Box> boxes = run(
        [&](CreateDatabase* dialog) {
            listed = dialog->myfiles();
            const FileDialogAnswerer answerer(output);
            dialog->setDatabase();
        },
        [&] { fixture.window()->createSpeciesDatabase(given); });
    QCOMPARE(listed, given);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).title, "Success");

    const QString expected = fixture.filePath(QStringLiteral("expected.json"));
    const DatabaseCompiler::Header header{
        "1.0", "3.0", "Compendium of photoelectron and photoion spectra", QDate::currentDate()};
    QVERIFY(DatabaseCompiler::compile(given, expected, header, false).succeeded());
    QCOMPARE(TestFiles::read(output), TestFiles::read(expected));
}

void TestMainWindowDatabase::addSpeciesStartsInTheOpenFilesFolder()
{
    QVERIFY(QDir(fixture.folderPath()).mkpath(QStringLiteral("open")));
    const QString open =
        SpeciesFixtures::write(QDir(fixture.filePath(QStringLiteral("open"))), "Neon");
    QVERIFY(fixture.window()->loadSpeciesFile(open));
    fixture.window()->setlastfolder(files.at(0));
    QList<FileDialogAnswerer::Dialog> asked;
    run([&](CreateDatabase* dialog) {
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        dialog->setFileList();
        dialog->setDatabase();
        asked = answerer.dialogs();
    });
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).folder, fixture.filePath(QStringLiteral("open")));
    QCOMPARE(asked.at(1).folder, fixture.folderPath());
}

void TestMainWindowDatabase::createDatabaseOptionOpensTheDialog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opens");

    QTest::addRow("--create-database") << QStringList{"--create-database"} << true;
    QTest::addRow("no option") << QStringList() << false;
}

void TestMainWindowDatabase::createDatabaseOptionOpensTheDialog()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, opens);

    EditorCommandLine commandLine;
    commandLine.process(QStringList{"quorvel-entry-edit"} + arguments);
    commandLine.startIn(fixture.window());
    // Not before the event loop runs.
    QVERIFY(!fixture.window()->findChild<CreateDatabase*>());

    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, &poll, [&seen] {
        if (auto* dialog = qobject_cast<CreateDatabase*>(QApplication::activeModalWidget())) {
            seen = true;
            dialog->reject();
        }
    });
    poll.start();
    QCoreApplication::processEvents();
    QCOMPARE(seen, opens);
    QCOMPARE(fixture.window()->findChild<CreateDatabase*>() != nullptr, opens);
}

void TestMainWindowDatabase::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    QTest::addRow("--help") << "--help"
                            << "  --create-database  ";
    QTest::addRow("-h") << "-h"
                        << "Usage: ";
    // PROJECT_VERSION is a string literal joined to its neighbours at compile time, so the
    // expected text follows the version of the build.
    QTest::addRow("--version") << "--version"
                               << "quorvel-entry-edit " PROJECT_VERSION "\n";
}

void TestMainWindowDatabase::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these variables gone the child process is told of no platform or display, so an option
    // handled only after connecting to one would fail here.
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(display));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(EDITOR_PROGRAM), {option});
    QVERIFY(process.waitForFinished());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(expected));
    // Even a warning on standard error fails the test, such as a complaint about a missing
    // display.
    QVERIFY(process.readAllStandardError().isEmpty());
}

void TestMainWindowDatabase::unknownOptionIsRefused()
{
    QProcess process;
    // One letter longer than the real option, so a near match must be refused and not taken for
    // it. The message quotes the name without its dashes.
    process.start(QStringLiteral(EDITOR_PROGRAM), {QStringLiteral("--create-databases")});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromLocal8Bit(process.readAllStandardError())
                .contains("Unknown option 'create-databases'."));
}

QTEST_MAIN(TestMainWindowDatabase)
#include "tst_mainwindowdatabase.moc"
