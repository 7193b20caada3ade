#include "app/mainwindow.h"
#include "tests/app/progresswatcher.h"
#include "tests/support/mainwindowdriver.h"

#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

namespace {
// A species file whose Name is its own file name, so that what opened shows.
QByteArray speciesFile(const QString& name)
{
    return QJsonDocument(
               QJsonObject{{"Type", "Species v1"}, {"Species", QJsonObject{{"Name", name}}}})
        .toJson();
}

// A JSON document of size bytes that is no species file: nearly all of it
// one text of NUL characters, which the reader takes, and a hole in the
// file, so that it costs no disk.
bool writeHugeText(const QString& path, qint64 size)
{
    // The opening text is 6 bytes and the closing text 2. For a size of 2000000000 the file is
    // stretched to 1999999998 bytes, which leaves 1999999992 NULs between the two, and the last 2
    // bytes bring it to exactly the size asked for. The first step that fails ends the chain and
    // gives false.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("{\"a\":\"") == 6 &&
           file.resize(size - 2) && file.seek(size - 2) && file.write("\"}") == 2;
}

QByteArray spectrumFile()
{
    // Valid JSON whose Type is not the species one, so only its content, not its name or syntax,
    // tells it from a species file.
    return QJsonDocument(QJsonObject{{"Type", "Spectrum v1"},
                                     {"Title", "TPES"},
                                     {"E", QJsonArray{9.2, 9.3}},
                                     {"I", QJsonArray{1, 2}}})
        .toJson();
}
} // namespace

// Select Folder, Previous and Next through the window's tool-bar actions: which
// file of the folder opens, the boxes when none does, and the save prompt.
class TestFolderNavigation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepsWrapAndSkip_data();
    void stepsWrapAndSkip();
    void stepsPastWhatIsNotRead_data();
    void stepsPastWhatIsNotRead();
    void stepPastHugeFiles_data();
    void stepPastHugeFiles();
    void onlySpeciesFileOfItsFolder_data();
    void onlySpeciesFileOfItsFolder();
    void stepsInNumericCaseInsensitiveOrder_data();
    void stepsInNumericCaseInsensitiveOrder();
    void untitledDocumentAsksForAFolder_data();
    void untitledDocumentAsksForAFolder();
    void selectFolderStartsAtTheCurrentFile();
    void cancelledFolderDialogChangesNothing();
    void currentFileNotEndingInJson();
    void selectFolderOpensTheFirstSpeciesFile();
    void folderWithoutSpeciesFiles_data();
    void folderWithoutSpeciesFiles();
    void promptOnlyOnceAFileIsFound();
    void cancelledPromptTriesNoOtherFile();
    void discardedPromptOpensTheFile();

private:
    // Species files for the names starting with "s:", spectrum files for "p:",
    // anything else for "x:", all in the test's folder.
    void createFiles(const QStringList& entries);
    void open(const QString& name);
    void verifyBox(const MessageBoxCatcher::Box& box, QMessageBox::Icon icon, const QString& title,
                   const QString& text);

    MainWindowFixture fixture;
};

void TestFolderNavigation::init()
{
    QVERIFY(fixture.start());
}

void TestFolderNavigation::cleanup()
{
    fixture.stop();
}

void TestFolderNavigation::createFiles(const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString kind = entry.section(u':', 0, 0);
        const QString name = entry.section(u':', 1);
        const QByteArray bytes = kind == "s"   ? speciesFile(name)
                                 : kind == "p" ? spectrumFile()
                                               : QByteArray("not JSON");
        QVERIFY2(TestFiles::write(fixture.filePath(name), bytes), qPrintable(name));
    }
}

void TestFolderNavigation::open(const QString& name)
{
    QVERIFY(fixture.window()->loadSpeciesFile(fixture.filePath(name)));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QFileInfo(name).fileName()));
}

void TestFolderNavigation::verifyBox(const MessageBoxCatcher::Box& box, QMessageBox::Icon icon,
                                     const QString& title, const QString& text)
{
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.parent.data(), fixture.window());
}

void TestFolderNavigation::stepsWrapAndSkip_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("opened");

    // The folder holds a, b and c, with b a spectrum file. Next from a meets b, passes it over and
    // opens c; next from c runs off the end and starts again at a. The other two rows go the same
    // ways backwards.
    QTest::newRow("next skips the spectrum file")
        << "a.json" << QByteArray("actionNextFile") << "c.json";
    QTest::newRow("next wraps to the first")
        << "c.json" << QByteArray("actionNextFile") << "a.json";
    QTest::newRow("previous wraps to the last")
        << "a.json" << QByteArray("actionPreviousFile") << "c.json";
    QTest::newRow("previous skips the spectrum file")
        << "c.json" << QByteArray("actionPreviousFile") << "a.json";
}

void TestFolderNavigation::stepsWrapAndSkip()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, action);
    QFETCH(QString, opened);
    createFiles({"s:a.json", "p:b.json", "s:c.json"});
    open(start);

    const MessageBoxCatcher boxes;
    fixture.trigger(action.constData());
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(opened));
    QCOMPARE(fixture.nameShown(), opened);
    QCOMPARE(QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
                 .value(QStringLiteral("lastOpenFolder"))
                 .toString(),
             QDir(fixture.folderPath()).absolutePath());
}

void TestFolderNavigation::stepsPastWhatIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    // One row for each kind the support code lists, so a kind added there is tested here as well.
    for (const QString& kind : TestFiles::unreadKinds())
        QTest::addRow("%s", qPrintable(kind)) << kind;
}

// Between two species files, never read: each step opens the other species
// file without a word.
void TestFolderNavigation::stepsPastWhatIsNotRead()
{
    QFETCH(QString, kind);
    createFiles({"s:a.json", "s:c.json"});
    QVERIFY(TestFiles::makeUnread(fixture.filePath(QStringLiteral("b.json")), kind));
    open("a.json");

    const MessageBoxCatcher boxes;
    for (const char* expected : {"c.json", "a.json"}) {
        fixture.trigger(qstrcmp(expected, "c.json") == 0 ? "actionNextFile" : "actionPreviousFile");
        QCOMPARE(fixture.window()->windowTitle(),
                 MainWindowDriver::title(QString::fromLatin1(expected)));
    }
    QCOMPARE(boxes.boxes().size(), 0);
}

void TestFolderNavigation::stepPastHugeFiles_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("passed over") << false;
    QTest::newRow("cancelled") << true;
}

// Every file passed over is read to its end: three of 2 GB take long enough
// to show the progress. Until it shows, the window runs its events (the
// watcher's own timer among them); its Cancel ends the step, and the file
// open stays as it was.
void TestFolderNavigation::stepPastHugeFiles()
{
    QFETCH(bool, cancelled);
    createFiles({"s:a.json", "s:z.json"});
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("huge%1.json").arg(i);
        QVERIFY2(writeHugeText(fixture.filePath(name), qint64(2000) * 1000 * 1000),
                 qPrintable(name));
    }
    open("a.json");

    const QString label = QStringLiteral("Looking for a species file in %1...")
                              .arg(QDir(fixture.folderPath()).absolutePath());
    QStringList labels;
    int looks = 0;
    {
        const ProgressWatcher watcher(cancelled ? label : QString());
        fixture.trigger("actionNextFile");
        labels = watcher.labels();
        looks = watcher.looksBeforeProgress();
        QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.boxes().join('\n')));
    }
    QCOMPARE(labels, QStringList{label});
    QVERIFY(looks > 0);
    QCOMPARE(fixture.window()->windowTitle(),
             MainWindowDriver::title(cancelled ? "a.json" : "z.json"));
}

void TestFolderNavigation::onlySpeciesFileOfItsFolder_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("next") << QByteArray("actionNextFile");
    QTest::newRow("previous") << QByteArray("actionPreviousFile");
}

void TestFolderNavigation::onlySpeciesFileOfItsFolder()
{
    QFETCH(QByteArray, action);
    createFiles({"p:a.json", "s:b.json", "x:c.json", "s:notes.txt"});
    open("b.json");

    const MessageBoxCatcher boxes;
    fixture.trigger(action.constData());
    QCOMPARE(boxes.boxes().size(), 1);
    verifyBox(boxes.boxes().first(), QMessageBox::Information,
              QStringLiteral("No Other Species Files"),
              QStringLiteral("No other species JSON files found in the directory."));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("b.json"));
    QCOMPARE(fixture.nameShown(), QStringLiteral("b.json"));
}

void TestFolderNavigation::stepsInNumericCaseInsensitiveOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("next");

    // Plain text order would be file1, file10, file2, where next from file2 wraps to file1 and
    // next from file1 gives file10. Numeric order is file1, file2, file10, and these two rows tell
    // the orders apart from both places.
    QTest::newRow("file2 before file10")
        << QStringList{"s:file1.json", "s:file10.json", "s:file2.json"} << "file2.json"
        << "file10.json";
    QTest::newRow("file10 after file2, not after file1")
        << QStringList{"s:file1.json", "s:file10.json", "s:file2.json"} << "file1.json"
        << "file2.json";
    // With case-sensitive order, B would come before a, so next from a would give c, and next from
    // B would give a.
    QTest::newRow("B between a and c")
        << QStringList{"s:a.json", "s:B.json", "s:c.json"} << "a.json"
        << "B.json";
    QTest::newRow("c after B") << QStringList{"s:a.json", "s:B.json", "s:c.json"} << "B.json"
                               << "c.json";
    QTest::newRow("upper-case extension is a candidate")
        << QStringList{"s:a.json", "s:B.JSON"} << "a.json"
        << "B.JSON";
}

void TestFolderNavigation::stepsInNumericCaseInsensitiveOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, start);
    QFETCH(QString, next);
    createFiles(files);
    open(start);

    const MessageBoxCatcher boxes;
    fixture.trigger("actionNextFile");
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(next));
}

void TestFolderNavigation::untitledDocumentAsksForAFolder_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("select folder") << QByteArray("actionSelectFolder");
    QTest::newRow("previous") << QByteArray("actionPreviousFile");
    QTest::newRow("next") << QByteArray("actionNextFile");
}

void TestFolderNavigation::untitledDocumentAsksForAFolder()
{
    QFETCH(QByteArray, action);
    createFiles({"p:a.json", "s:b.json", "s:c.json"});
    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("last")));
    fixture.window()->setlastfolder(fixture.filePath(QStringLiteral("last/some.json")));

    const MessageBoxCatcher boxes;
    const FileDialogAnswerer answerer(fixture.folderPath());
    fixture.trigger(action.constData());
    QCOMPARE(answerer.dialogs().size(), 1);
    const FileDialogAnswerer::Dialog& dialog = answerer.dialogs().first();
    QCOMPARE(dialog.title, QStringLiteral("Select Folder"));
    QCOMPARE(dialog.folder, fixture.filePath(QStringLiteral("last")));
    QCOMPARE(dialog.fileMode, QFileDialog::Directory);
    QVERIFY(dialog.options.testFlag(QFileDialog::ShowDirsOnly));
    QCOMPARE(dialog.parent.data(), fixture.window());
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("b.json"));
}

void TestFolderNavigation::selectFolderStartsAtTheCurrentFile()
{
    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("sub")));
    createFiles({"s:sub/a.json"});
    open("sub/a.json");
    fixture.window()->setlastfolder(fixture.filePath(QStringLiteral("elsewhere.json")));

    const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
    fixture.trigger("actionSelectFolder");
    QCOMPARE(answerer.dialogs().size(), 1);
    QCOMPARE(answerer.dialogs().first().folder, fixture.filePath(QStringLiteral("sub")));
}

void TestFolderNavigation::cancelledFolderDialogChangesNothing()
{
    createFiles({"s:a.json"});
    fixture.editName("Methane");

    const MessageBoxCatcher boxes;
    const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
    fixture.trigger("actionNextFile");
    QCOMPARE(answerer.dialogs().size(), 1);
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QString(), true));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane"));
}

void TestFolderNavigation::currentFileNotEndingInJson()
{
    createFiles({"s:a.json", "s:c.json", "s:entry.txt"});
    open("entry.txt");

    const MessageBoxCatcher boxes;
    fixture.trigger("actionNextFile");
    QCOMPARE(boxes.boxes().size(), 1);
    verifyBox(boxes.boxes().first(), QMessageBox::Warning, QStringLiteral("Error"),
              QStringLiteral("Current file is not in the directory."));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("entry.txt"));
}

void TestFolderNavigation::selectFolderOpensTheFirstSpeciesFile()
{
    createFiles({"p:a.json", "x:b.json", "s:c.json", "s:d.json"});
    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("0.json")));

    const MessageBoxCatcher boxes;
    const FileDialogAnswerer answerer(fixture.folderPath());
    fixture.trigger("actionSelectFolder");
    QCOMPARE(answerer.dialogs().size(), 1);
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("c.json"));
    QCOMPARE(fixture.nameShown(), QStringLiteral("c.json"));
}

void TestFolderNavigation::folderWithoutSpeciesFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // Both files hold species content, so only their names rule them out: a wrong extension and a
    // leading dot. In the second row the names fit but the contents don't, which gives a different
    // title and text.
    QTest::newRow("no JSON files") << QStringList{"s:a.txt", "s:.hidden.json"} << "No JSON Files"
                                   << "No JSON files found in the directory.";
    QTest::newRow("no species files") << QStringList{"p:a.json", "x:b.json"} << "No Species Files"
                                      << "No species JSON files found in the directory.";
}

void TestFolderNavigation::folderWithoutSpeciesFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, title);
    QFETCH(QString, text);
    createFiles(files);
    fixture.editName("Methane");

    const MessageBoxCatcher boxes;
    const FileDialogAnswerer answerer(fixture.folderPath());
    fixture.trigger("actionSelectFolder");
    QCOMPARE(boxes.boxes().size(), 1);
    verifyBox(boxes.boxes().first(), QMessageBox::Information, title, text);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QString(), true));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane"));
    // Choosing a folder stores nothing; only a file opened would.
    QVERIFY(!QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
                 .contains(QStringLiteral("lastOpenFolder")));
}

// Nothing to open: no reason to ask about the changes.
void TestFolderNavigation::promptOnlyOnceAFileIsFound()
{
    createFiles({"s:a.json", "p:b.json"});
    open("a.json");
    fixture.editName("Methane");

    const MessageBoxCatcher boxes(QMessageBox::Cancel);
    fixture.trigger("actionNextFile");
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("No Other Species Files"));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("a.json", true));
}

void TestFolderNavigation::cancelledPromptTriesNoOtherFile()
{
    createFiles({"s:a.json", "p:b.json", "s:c.json", "s:d.json"});
    open("a.json");
    fixture.editName("Methane");

    const MessageBoxCatcher boxes(QMessageBox::Cancel);
    fixture.trigger("actionNextFile");
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(boxes.boxes().first().buttons.testFlag(QMessageBox::Discard));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("a.json", true));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane"));
}

void TestFolderNavigation::discardedPromptOpensTheFile()
{
    createFiles({"s:a.json", "p:b.json", "s:c.json"});
    open("a.json");
    fixture.editName("Methane");

    const MessageBoxCatcher boxes(QMessageBox::Discard);
    fixture.trigger("actionNextFile");
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(boxes.boxes().first().buttons.testFlag(QMessageBox::Discard));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("c.json"));
    QCOMPARE(fixture.nameShown(), QStringLiteral("c.json"));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the definition.
QTEST_MAIN(TestFolderNavigation)
#include "tst_foldernavigation.moc"
