#include "app/mainwindow.h"

#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"
#include "widgets/cleantextedit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Counts the resizes of spectrum windows while it lives.
class SpectrumResizeCounter : public QObject
{
public:
    // A filter on the application object sees events before their receivers do, so spectrum
    // windows made or destroyed meanwhile need no registering. Qt drops the filter when the
    // counter is destroyed.
    SpectrumResizeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return resizes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && qobject_cast<SpectrumWindow*>(watched))
            ++resizes;
        // The event must go on to its receiver: returning true would swallow the resize and change
        // the very layout being measured.
        return false;
    }

private:
    int resizes = 0;
};

// While it lives, answers every message box as the test's user would: the
// save prompt as told, any other box with Ok, or with its default button
// where it has no Ok. File dialogs are left to a
// FileDialogAnswerer; any other dialog is rejected, so that nothing hangs.
class BoxAnswerer : public QObject
{
public:
    // The first three press the button of that name. Escape sends the key instead, to go through
    // the box's own key handling.
    enum Answer
    {
        Save,
        Discard,
        Cancel,
        Escape
    };

    // A copy of what a box showed, taken while it was open, since the box itself may be gone by
    // the time a test compares. The parent is a QPointer, so it turns null rather than dangling if
    // that widget is destroyed.
    struct Box
    {
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QPointer<QWidget> parent;
    };

    // Cancel is the default for tests that expect no prompt: one that does come up is recorded and
    // stops the operation, so the test fails on its checks instead of hanging.
    explicit BoxAnswerer(Answer promptAnswer = Cancel) : answer(promptAnswer)
    {
        // The timer keeps firing inside the nested event loop of a modal dialog, which is how a
        // box gets answered while the call that opened it is still waiting.
        pollTimer.setInterval(10);
        connect(&pollTimer, &QTimer::timeout, this, &BoxAnswerer::poll);
        pollTimer.start();
    }

    // A reference into the live list. A Box taken from it by reference holds only while the
    // answerer lives and no further box is appended.
    const QList<Box>& boxes() const { return seen; }
    // The save prompt is the one box with a Discard button.
    QList<Box> prompts() const
    {
        QList<Box> found;
        for (const Box& box : seen) {
            if (box.buttons.testFlag(QMessageBox::Discard))
                found.append(box);
        }
        return found;
    }
    // The complement of prompts(), so both sizes add up to that of boxes(). The list is returned
    // by value: a Box needed beyond the statement has to be copied, as openFailure does.
    QList<Box> others() const
    {
        QList<Box> found;
        for (const Box& box : seen) {
            if (!box.buttons.testFlag(QMessageBox::Discard))
                found.append(box);
        }
        return found;
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // A file dialog is left open only if some FileDialogAnswerer is alive to handle it;
            // without one it is rejected here. The cast requires that any modal widget coming up
            // in these tests is a QDialog.
            if (modal && !(qobject_cast<QFileDialog*>(modal) && FileDialogAnswerer::isAnyAlive()))
                static_cast<QDialog*>(modal)->reject();
            return;
        }
        QPushButton* defaultButton = box->defaultButton();
        // Recorded before any click, because the click ends the box and hands control back to the
        // code that opened it. A box without a default button is noted as NoButton.
        seen.append({box->windowTitle(), box->text(), box->informativeText(), box->icon(),
                     box->standardButtons(),
                     defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton,
                     box->parentWidget()});
        if (!box->button(QMessageBox::Discard)) {
            // A box that has no Ok must have a default button, since one of the two is clicked
            // here.
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            (ok ? ok : defaultButton)->click();
            return;
        }
        switch (answer) {
        case Save:
            box->button(QMessageBox::Save)->click();
            break;
        case Discard:
            box->button(QMessageBox::Discard)->click();
            break;
        case Cancel:
            box->button(QMessageBox::Cancel)->click();
            break;
        case Escape:
            // Qt treats the Cancel button of a message box as its escape button, so the tests
            // expect the same outcome as for Cancel.
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        }
    }

    const Answer answer;
    // A member, so polling ends with the answerer's scope and a later box is not answered by it.
    QTimer pollTimer;
    // Kept in the order the boxes came up; the tests rely on this when they take the first or last
    // one.
    QList<Box> seen;
};

// The title of a new window that has not been touched. Once the document is edited or cleaned, the
// title takes the form of untitled below.
const QString program = QStringLiteral("QUORVEL Entry Edit");
const QString untitled = QStringLiteral("QUORVEL Entry Edit - (untitled)");
// The box of a save whose file cannot be opened, under a parent that is a file.
QString cannotOpen(const QString& path)
{
    // The reason at the end is the system's own wording for a path that runs through a regular
    // file, so the comparison depends on the platform and on untranslated system messages.
    return QStringLiteral("Could not open file for writing.\nCannot write %1: Not a directory")
        .arg(path);
}
// Shared by the checks of the Open and the Save as dialog, which are expected to offer the same
// filters in the same order.
const QStringList jsonFilters = {"JSON Files (*.json)", "All Files (*)"};

QString titleOf(const QString& fileName, bool marked)
{
    // titleOf("CH4.json", true) ends in "CH4.json *" and titleOf("CH4.json", false) in "CH4.json".
    // The name is passed without its folder.
    return QStringLiteral("QUORVEL Entry Edit - ") + fileName +
           (marked ? QStringLiteral(" *") : QString());
}

// A species file of the given name with one spectrum, as another run saved it.
QByteArray speciesFile(const QString& name, const QString& spectrumTitle)
{
    // One dataset, so that an opened file gives exactly one spectrum window. The species name and
    // the spectrum title are separate arguments, which lets verifyDone tell that both parts were
    // loaded.
    const QJsonObject document{{"Type", "Species v1"},
                               {"Species", QJsonObject{{"Name", name}, {"Mass", 30.07}}},
                               {"Dataset1", QJsonObject{{"Title", spectrumTitle},
                                                        {"E", QJsonArray{11.5, 11.6}},
                                                        {"I", QJsonArray{1, 2}}}}};
    return QJsonDocument(document).toJson();
}

QString savedName(const QString& path)
{
    // Reads the file, not the window, so it proves what was written. Content that is not JSON, or
    // has no such entry, falls through the defaults to an empty string and fails the comparison
    // without a crash.
    const QJsonObject document = QJsonDocument::fromJson(TestFiles::read(path)).object();
    return document.value("Species").toObject().value("Name").toString();
}
} // namespace

// The document's lifecycle through the window's actions: open, save, save
// as, clean and close, the save prompt in front of them, and the title on
// the way.
class TestDocumentLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleFollowsTheDocument();
    void promptAnswers_data();
    void promptAnswers();
    void unchangedDocumentIsNotPrompted_data();
    void unchangedDocumentIsNotPrompted();
    void failedSaveInThePromptStops_data();
    void failedSaveInThePromptStops();
    void fullDiskKeepsTheOldFileAndTheChanges();
    void failedSaveAsKeepsTheOldPath_data();
    void failedSaveAsKeepsTheOldPath();
    void saveAsDialog_data();
    void saveAsDialog();
    void saveAsAddsTheExtension();
    void openDialogStartsInTheLastFolder();
    void openFailure_data();
    void openFailure();
    void cleanEmptiesTheDocument();
    void cleanLaysOutNoSpectrum();
    void onlyTheFirstSpectrumComesToTheFront();
    void waitCursorOnlyWhileLoading();

private:
    void runOperation(const QString& operation, const QString& openPath);
    SpeciesModel* model() const;
    void saveAs(const QString& path);
    void open(const QString& path);
    void verifyErrorBox(const BoxAnswerer::Box& box, const QString& text);
    void verifyDone(const QString& operation);
    void verifyOpenDialogStartsIn(const QString& expected);

    MainWindowFixture fixture;
    QString otherPath;
};

void TestDocumentLifecycle::init()
{
    QVERIFY(fixture.start());
    otherPath = fixture.filePath(QStringLiteral("C2H6.json"));
    QVERIFY(TestFiles::write(otherPath, speciesFile("Ethane", "Ethane TPES")));
}

void TestDocumentLifecycle::cleanup()
{
    fixture.stop();
}

// Close, Clean or Open as the user starts them; Open chooses openPath in its
// dialog and cancels any dialog after it.
void TestDocumentLifecycle::runOperation(const QString& operation, const QString& openPath)
{
    if (operation == "close") {
        fixture.trigger("actionExit");
    } else if (operation == "clean") {
        fixture.trigger("actionClean");
    } else {
        const FileDialogAnswerer answerer(openPath);
        fixture.trigger("actionLoadSpecies");
    }
}

SpeciesModel* TestDocumentLifecycle::model() const
{
    return fixture.window()->findChild<SpeciesModel*>();
}

void TestDocumentLifecycle::saveAs(const QString& path)
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionSaveSpeciesAs");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestDocumentLifecycle::open(const QString& path)
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionLoadSpecies");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestDocumentLifecycle::verifyErrorBox(const BoxAnswerer::Box& box, const QString& text)
{
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.parent.data(), fixture.window());
}

// What a close, Clean or Open of the other file leaves once it went on.
void TestDocumentLifecycle::verifyDone(const QString& operation)
{
    if (operation == "close") {
        QVERIFY(!fixture.window()->isVisible());
        return;
    }
    QVERIFY(fixture.window()->isVisible());
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    if (operation == "clean") {
        QCOMPARE(fixture.window()->windowTitle(), untitled);
        QCOMPARE(fixture.nameShown(), QString());
        QVERIFY(windows.isEmpty());
    } else {
        QCOMPARE(fixture.window()->windowTitle(), titleOf("C2H6.json", false));
        QCOMPARE(fixture.nameShown(), QStringLiteral("Ethane"));
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->toJson().value("Title").toString(),
                 QStringLiteral("Ethane TPES"));
    }
}

void TestDocumentLifecycle::titleFollowsTheDocument()
{
    QCOMPARE(fixture.window()->windowTitle(), program);
    fixture.editName("Methane");
    QCOMPARE(fixture.window()->windowTitle(), untitled + " *");
    {
        const BoxAnswerer answerer(BoxAnswerer::Discard);
        fixture.trigger("actionClean");
        QCOMPARE(answerer.prompts().size(), 1);
    }
    QCOMPARE(fixture.window()->windowTitle(), untitled);

    // Save on an untitled document asks for a name; the title shows the
    // name, never the folder.
    fixture.editName("Methane");
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionSaveSpecies");
        QCOMPARE(answerer.dialogs().size(), 1);
    }
    QCOMPARE(fixture.window()->windowTitle(), titleOf("CH4.json", false));
    fixture.editName("Methane, edited");
    QCOMPARE(fixture.window()->windowTitle(), titleOf("CH4.json", true));
    {
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        fixture.trigger("actionSaveSpecies");
        QVERIFY(answerer.dialogs().isEmpty());
    }
    QCOMPARE(fixture.window()->windowTitle(), titleOf("CH4.json", false));
    QCOMPARE(savedName(path), QStringLiteral("Methane, edited"));

    open(otherPath);
    QCOMPARE(fixture.window()->windowTitle(), titleOf("C2H6.json", false));
    fixture.trigger("actionNew");
    QCOMPARE(fixture.window()->windowTitle(), titleOf("C2H6.json", true));
    saveAs(fixture.filePath(QStringLiteral("C2H6-copy.json")));
    QCOMPARE(fixture.window()->windowTitle(), titleOf("C2H6-copy.json", false));
}

void TestDocumentLifecycle::promptAnswers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");

    for (const char* operation : {"close", "clean", "open"}) {
        // The answer travels as an int, so the enum needs no metatype declaration; promptAnswers
        // casts it back. Three operations with four answers make twelve rows, and only the Save
        // rows expect the file to change.
        QTest::addRow("%s, Save", operation) << operation << int(BoxAnswerer::Save) << true << true;
        QTest::addRow("%s, Discard", operation)
            << operation << int(BoxAnswerer::Discard) << true << false;
        QTest::addRow("%s, Cancel", operation)
            << operation << int(BoxAnswerer::Cancel) << false << false;
        QTest::addRow("%s, Escape", operation)
            << operation << int(BoxAnswerer::Escape) << false << false;
    }
}

void TestDocumentLifecycle::promptAnswers()
{
    QFETCH(QString, operation);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);

    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    fixture.editName("Methane");
    saveAs(path);
    fixture.editName("Methane, edited");
    fixture.trigger("actionNew");

    {
        const BoxAnswerer answerer{BoxAnswerer::Answer(answer)};
        runOperation(operation, otherPath);
        QCOMPARE(answerer.boxes().size(), 1);
        const BoxAnswerer::Box& prompt = answerer.boxes().first();
        QCOMPARE(prompt.text, QStringLiteral("The species has been modified."));
        QCOMPARE(prompt.informativeText, QStringLiteral("Do you want to save your changes?"));
        QCOMPARE(prompt.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(prompt.defaultButton, QMessageBox::Save);
        QCOMPARE(prompt.icon, QMessageBox::NoIcon);
        QCOMPARE(prompt.title, QString());
        QVERIFY(!prompt.parent);
    }

    QCOMPARE(savedName(path),
             saved ? QStringLiteral("Methane, edited") : QStringLiteral("Methane"));
    if (goesOn) {
        verifyDone(operation);
        return;
    }
    QVERIFY(fixture.window()->isVisible());
    QCOMPARE(fixture.window()->windowTitle(), titleOf("CH4.json", true));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane, edited"));
    QCOMPARE(fixture.spectrumWindows().size(), 1);
}

void TestDocumentLifecycle::unchangedDocumentIsNotPrompted_data()
{
    QTest::addColumn<QString>("operation");

    QTest::addRow("close") << "close";
    QTest::addRow("clean") << "clean";
    QTest::addRow("open") << "open";
}

void TestDocumentLifecycle::unchangedDocumentIsNotPrompted()
{
    QFETCH(QString, operation);

    fixture.editName("Methane");
    fixture.trigger("actionNew");
    saveAs(fixture.filePath(QStringLiteral("CH4.json")));
    {
        const BoxAnswerer answerer;
        runOperation(operation, otherPath);
        QVERIFY(answerer.boxes().isEmpty());
    }
    verifyDone(operation);
}

void TestDocumentLifecycle::failedSaveInThePromptStops_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failure");

    // An Open answers its own dialog, so its Save as can only be cancelled.
    for (const char* operation : {"close", "clean", "open"}) {
        QTest::addRow("%s, Save as cancelled", operation) << operation << "save as cancelled";
        QTest::addRow("%s, saved file's folder now a file", operation)
            << operation << "folder now a file";
    }
    QTest::addRow("close, Save as into a file") << "close"
                                                << "save as into a file";
    QTest::addRow("clean, Save as into a file") << "clean"
                                                << "save as into a file";
}

void TestDocumentLifecycle::failedSaveInThePromptStops()
{
    QFETCH(QString, operation);
    QFETCH(QString, failure);

    // Tests run as root, whom no permission stops: a parent that is a
    // regular file makes the save fail.
    const QString plain = fixture.filePath(QStringLiteral("plain"));
    QVERIFY(TestFiles::write(plain, "text"));
    QString savedPath;
    if (failure == "folder now a file") {
        QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("sub")));
        savedPath = fixture.filePath(QStringLiteral("sub/CH4.json"));
        fixture.editName("Methane");
        saveAs(savedPath);
        QVERIFY(QDir(fixture.filePath(QStringLiteral("sub"))).removeRecursively());
        QVERIFY(TestFiles::write(fixture.filePath(QStringLiteral("sub")), "text"));
    }
    fixture.editName("Methane, edited");
    fixture.trigger("actionNew");
    const QString title = fixture.window()->windowTitle();

    {
        const BoxAnswerer answerer(BoxAnswerer::Save);
        std::unique_ptr<FileDialogAnswerer> saveAsAnswerer;
        if (failure == "save as into a file")
            saveAsAnswerer = std::make_unique<FileDialogAnswerer>(plain + "/CH4.json");
        else if (operation != "open")
            saveAsAnswerer = std::make_unique<FileDialogAnswerer>(FileDialogAnswerer::Cancel);
        runOperation(operation, otherPath);
        QCOMPARE(answerer.prompts().size(), 1);
        if (failure == "save as cancelled") {
            QVERIFY(answerer.others().isEmpty());
        } else {
            // The saved file went with its folder: Save says so first, and
            // its default, writing it again, fails.
            QCOMPARE(answerer.others().size(), failure == "folder now a file" ? 2 : 1);
            if (failure == "folder now a file")
                QCOMPARE(answerer.others().first().title, QStringLiteral("File Deleted"));
            verifyErrorBox(
                answerer.others().last(),
                cannotOpen(failure == "save as into a file" ? plain + "/CH4.json" : savedPath));
        }
    }

    // The changes are still there to be saved elsewhere.
    QVERIFY(fixture.window()->isVisible());
    QCOMPARE(fixture.window()->windowTitle(), title);
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane, edited"));
    QCOMPARE(fixture.spectrumWindows().size(), 1);
    QCOMPARE(TestFiles::read(plain), QByteArray("text"));
}

void TestDocumentLifecycle::fullDiskKeepsTheOldFileAndTheChanges()
{
    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));

    const QString path = QDir(disk.path()).filePath(QStringLiteral("CH4.json"));
    fixture.editName("Methane");
    saveAs(path);
    const QByteArray old = TestFiles::read(path);
    QCOMPARE(savedName(path), QStringLiteral("Methane"));
    // Far more than the disk holds.
    fixture.editName(QString(70 * 1024, u'x'));
    const QString title = fixture.window()->windowTitle();
    const QString noSpace = QStringLiteral("Cannot write %1: No space left on device").arg(path);

    {
        const BoxAnswerer answerer;
        fixture.trigger("actionSaveSpecies");
        QCOMPARE(answerer.boxes().size(), 1);
        verifyErrorBox(answerer.boxes().first(), noSpace);
    }
    QCOMPARE(fixture.window()->windowTitle(), title);

    {
        const BoxAnswerer answerer(BoxAnswerer::Save);
        fixture.trigger("actionExit");
        QCOMPARE(answerer.prompts().size(), 1);
        QCOMPARE(answerer.others().size(), 1);
        verifyErrorBox(answerer.others().first(), noSpace);
    }
    QVERIFY(fixture.window()->isVisible());
    QCOMPARE(fixture.window()->windowTitle(), title);
    // Nothing half-written is left beside the old file either.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CH4.json"});
    QCOMPARE(TestFiles::read(path), old);
}

void TestDocumentLifecycle::failedSaveAsKeepsTheOldPath_data()
{
    QTest::addColumn<bool>("titled");

    QTest::newRow("titled") << true;
    QTest::newRow("untitled") << false;
}

// A Save as that fails leaves the document as it was before: the title, the
// file Save writes to (or the name it asks for) and the last folder.
void TestDocumentLifecycle::failedSaveAsKeepsTheOldPath()
{
    QFETCH(bool, titled);

    const QString plain = fixture.filePath(QStringLiteral("plain"));
    QVERIFY(TestFiles::write(plain, "text"));
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    fixture.editName("Methane");
    if (titled)
        saveAs(path);
    const QString lastFolder = fixture.window()->lastfolder();
    fixture.editName("Methane, edited");
    const QString title = fixture.window()->windowTitle();
    QCOMPARE(title, titled ? titleOf("CH4.json", true) : untitled + " *");

    const QString failed = plain + "/C2H6.json";
    {
        const BoxAnswerer answerer;
        saveAs(failed);
        QCOMPARE(answerer.boxes().size(), 1);
        verifyErrorBox(answerer.boxes().first(), cannotOpen(failed));
    }
    QCOMPARE(fixture.window()->windowTitle(), title);
    QCOMPARE(fixture.window()->lastfolder(), lastFolder);

    {
        const BoxAnswerer answerer;
        const FileDialogAnswerer dialogs(path);
        fixture.trigger("actionSaveSpecies");
        QCOMPARE(dialogs.dialogs().size(), titled ? 0 : 1);
        QVERIFY(answerer.boxes().isEmpty());
    }
    QCOMPARE(savedName(path), QStringLiteral("Methane, edited"));
    QCOMPARE(fixture.window()->windowTitle(), titleOf("CH4.json", false));
}

void TestDocumentLifecycle::saveAsDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("expected");

    // "home", or a folder below the test's folder.
    QTest::addRow("Save, untitled, no folder stored")
        << "actionSaveSpecies" << false << false << "home";
    QTest::addRow("Save, untitled, folder stored")
        << "actionSaveSpecies" << false << true << "stored";
    QTest::addRow("Save as, untitled, folder stored")
        << "actionSaveSpeciesAs" << false << true << "stored";
    QTest::addRow("Save as, titled, other folder stored")
        << "actionSaveSpeciesAs" << true << true << "titled";
}

void TestDocumentLifecycle::saveAsDialog()
{
    QFETCH(QString, action);
    QFETCH(bool, titled);
    QFETCH(bool, stored);
    QFETCH(QString, expected);

    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("titled")));
    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("stored")));
    fixture.editName("Methane");
    if (titled)
        saveAs(fixture.filePath(QStringLiteral("titled/CH4.json")));
    if (stored)
        fixture.window()->setlastfolder(fixture.filePath(QStringLiteral("stored/earlier.json")));
    fixture.editName("Methane, edited");
    const QString title = fixture.window()->windowTitle();

    {
        const BoxAnswerer answerer;
        const FileDialogAnswerer dialogs(FileDialogAnswerer::Cancel);
        fixture.trigger(action.toLatin1().constData());
        QCOMPARE(dialogs.dialogs().size(), 1);
        const FileDialogAnswerer::Dialog& dialog = dialogs.dialogs().first();
        QCOMPARE(dialog.title, QStringLiteral("Save Species JSON File"));
        QCOMPARE(dialog.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(dialog.nameFilters, jsonFilters);
        QCOMPARE(dialog.parent.data(), fixture.window());
        QCOMPARE(dialog.folder, expected == "home" ? QDir::homePath() : fixture.filePath(expected));
        QVERIFY(answerer.boxes().isEmpty());
    }
    QCOMPARE(fixture.window()->windowTitle(), title);
}

// A name typed without an extension is given ".json", which the Open
// dialog shows, and the document goes on under that name.
void TestDocumentLifecycle::saveAsAddsTheExtension()
{
    fixture.editName("Methane");
    {
        const BoxAnswerer answerer;
        saveAs(fixture.filePath(QStringLiteral("CH4")));
        QVERIFY(answerer.boxes().isEmpty());
    }
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    QCOMPARE(savedName(path), QStringLiteral("Methane"));
    QCOMPARE(fixture.window()->windowTitle(), titleOf("CH4.json", false));

    fixture.editName("Methane, edited");
    fixture.trigger("actionSaveSpecies");
    QCOMPARE(savedName(path), QStringLiteral("Methane, edited"));
    QCOMPARE(TestFiles::entries(fixture.folderPath()), (QStringList{"C2H6.json", "CH4.json"}));
}

// Cancels the Open dialog, which asks nothing, though the document has
// changes, and changes nothing.
void TestDocumentLifecycle::verifyOpenDialogStartsIn(const QString& expected)
{
    const QString title = fixture.window()->windowTitle();
    const BoxAnswerer answerer;
    const FileDialogAnswerer dialogs(FileDialogAnswerer::Cancel);
    fixture.trigger("actionLoadSpecies");
    QCOMPARE(dialogs.dialogs().size(), 1);
    const FileDialogAnswerer::Dialog& dialog = dialogs.dialogs().first();
    QCOMPARE(dialog.title, QStringLiteral("Open Species JSON File"));
    QCOMPARE(dialog.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(dialog.nameFilters, jsonFilters);
    QCOMPARE(dialog.parent.data(), fixture.window());
    QCOMPARE(dialog.folder, expected);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(fixture.window()->windowTitle(), title);
}

void TestDocumentLifecycle::openDialogStartsInTheLastFolder()
{
    fixture.editName("Methane");
    verifyOpenDialogStartsIn(QDir::homePath());
    if (QTest::currentTestFailed())
        return;

    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("sub")));
    saveAs(fixture.filePath(QStringLiteral("sub/CH4.json")));
    fixture.editName("Methane, edited");
    verifyOpenDialogStartsIn(fixture.filePath(QStringLiteral("sub")));
}

void TestDocumentLifecycle::openFailure_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("edited");

    // "given" is the file given.json (none when null); "chosen" is below the
    // test's folder, which holds a folder named folder.
    const QString notFound = QStringLiteral("File Not Found");
    const QString invalid = QStringLiteral("Invalid Species File");
    // The %1 stays in the table, because the test's folder does not exist yet when the rows are
    // built; openFailure fills in the path.
    const QString notThere = QStringLiteral("The file %1 does not exist.");
    // The refusal's own line, then why.
    const auto notSpecies = [](const char* reason) {
        return QStringLiteral("The file %1 is not a valid species file.\n") +
               QString::fromUtf8(reason);
    };

    // The document refused in front of: an edited one, or one just opened.
    for (const bool edited : {true, false}) {
        const char* document = edited ? "edited" : "unchanged";
        QTest::addRow("no such file, %s", document)
            << QByteArray() << "missing.json" << notFound << notThere << edited;
        QTest::addRow("a folder, %s", document)
            << QByteArray() << "folder" << invalid
            << notSpecies("it cannot be read (file to open is a directory)") << edited;
        QTest::addRow("a spectrum file, %s", document)
            << QByteArray(R"({"Type": "Spectrum v1", "Title": "TPES", "E": [1], "I": [2]})")
            << "given.json" << invalid
            << notSpecies(R"(its Type is "Spectrum v1": open it with Spectrum > Open)") << edited;
        QTest::addRow("a database file, %s", document)
            << QByteArray(R"({"Type": "Database v1", "Header": {}})") << "given.json" << invalid
            << notSpecies(R"(its Type is "Database v1")") << edited;
        QTest::addRow("not JSON, %s", document)
            << QByteArray("Name: Methane\n") << "given.json" << invalid
            << notSpecies("it is not JSON (illegal value at offset 1)") << edited;
        // The text is 23 bytes long: 9 up to the value, 12 for the quoted type, then a comma and a
        // space. The offset reported is therefore the end of the input.
        QTest::addRow("cut-off JSON, %s", document)
            << QByteArray(R"({"Type": "Species v1", )") << "given.json" << invalid
            << notSpecies("it is not JSON (unterminated object at offset 23)") << edited;
        // Empty but not null, so openFailure does write the file, with no bytes in it. The
        // QByteArray() of the first rows is null and leaves given.json out.
        QTest::addRow("empty file, %s", document)
            << QByteArray("") << "given.json" << invalid << notSpecies("it is empty") << edited;
        QTest::addRow("species inside an array, %s", document)
            << QByteArray(R"([{"Type": "Species v1"}])") << "given.json" << invalid
            << notSpecies("its top level is not an object") << edited;
        // The type is compared with regard to case. The two strings differ in one letter's case,
        // so this message also names the expected one.
        QTest::addRow("type in other case, %s", document)
            << QByteArray(R"({"Type": "species v1"})") << "given.json" << invalid
            << notSpecies(R"(its Type is "species v1", not "Species v1")") << edited;
        QTest::addRow("type not text, %s", document)
            << QByteArray(R"({"Type": ["Species v1"]})") << "given.json" << invalid
            << notSpecies("its Type is not text") << edited;
        QTest::addRow("no type, %s", document)
            << QByteArray(R"({"Species": {"Name": "Methane"}})") << "given.json" << invalid
            << notSpecies("its Type is missing") << edited;
    }
}

void TestDocumentLifecycle::openFailure()
{
    QFETCH(QByteArray, given);
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, edited);

    if (!given.isNull())
        QVERIFY(TestFiles::write(fixture.filePath(QStringLiteral("given.json")), given));
    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("folder")));
    if (edited) {
        fixture.editName("Methane");
        fixture.trigger("actionNew");
    } else {
        QVERIFY(fixture.window()->loadSpeciesFile(otherPath));
    }
    const QString titleBefore = fixture.window()->windowTitle();
    QCOMPARE(titleBefore, edited ? untitled + " *" : titleOf("C2H6.json", false));
    const QString nameBefore = fixture.nameShown();
    const QString folderBefore = fixture.window()->lastfolder();
    const QString path = fixture.filePath(chosen);

    {
        // Discarded, yet the document stays: the checks come after the prompt.
        const BoxAnswerer answerer(BoxAnswerer::Discard);
        open(path);
        QCOMPARE(answerer.prompts().size(), edited ? 1 : 0);
        QCOMPARE(answerer.others().size(), 1);
        const BoxAnswerer::Box box = answerer.others().first();
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text.arg(path));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent.data(), fixture.window());
    }
    QCOMPARE(fixture.window()->windowTitle(), titleBefore);
    QCOMPARE(fixture.nameShown(), nameBefore);
    QCOMPARE(fixture.spectrumWindows().size(), 1);
    QCOMPARE(fixture.window()->lastfolder(), folderBefore);
}

void TestDocumentLifecycle::cleanEmptiesTheDocument()
{
    for (int column = 0; column < SpeciesModel::ImageColumn; ++column)
        QVERIFY(model()->setData(model()->index(0, column), QStringLiteral("1<sub>2</sub>")));
    QImage picture(32, 24, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(model()->setData(model()->index(0, SpeciesModel::ImageColumn), picture));
    fixture.trigger("actionNew");
    fixture.trigger("actionNew");
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    saveAs(path);
    const QByteArray saved = TestFiles::read(path);
    auto* label = fixture.window()->findChild<QLabel*>(QStringLiteral("imageLabel"));
    QVERIFY(!label->pixmap().isNull());

    {
        const BoxAnswerer answerer;
        fixture.trigger("actionClean");
        QVERIFY(answerer.boxes().isEmpty());
    }
    const QList<CleanTextEdit*> fields =
        fixture.window()
            ->findChild<QDockWidget*>(QStringLiteral("speciesDock"))
            ->findChildren<CleanTextEdit*>();
    QCOMPARE(fields.size(), 11);
    for (const CleanTextEdit* field : fields)
        QVERIFY2(field->cleanedHtml().isEmpty(), qPrintable(field->objectName()));
    QVERIFY(label->pixmap().isNull());
    QVERIFY(model()->getImage().isNull());
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QCOMPARE(fixture.window()->windowTitle(), untitled);
    QCOMPARE(TestFiles::read(path), saved);

    // Untitled again: Save asks for a name.
    const FileDialogAnswerer dialogs(FileDialogAnswerer::Cancel);
    fixture.trigger("actionSaveSpecies");
    QCOMPARE(dialogs.dialogs().size(), 1);
}

// Closing the first tab brings up the next one, maximized; the spectra
// must not be laid out and drawn again on their way out.
void TestDocumentLifecycle::cleanLaysOutNoSpectrum()
{
    for (int i = 0; i < 3; ++i)
        fixture.trigger("actionNew");
    auto* area = fixture.window()->findChild<QMdiArea*>();
    area->setActiveSubWindow(area->subWindowList(QMdiArea::CreationOrder).first());
    QCoreApplication::processEvents();
    {
        const BoxAnswerer answerer(BoxAnswerer::Discard);
        const SpectrumResizeCounter resizes;
        fixture.trigger("actionClean");
        QCoreApplication::processEvents();
        QCOMPARE(resizes.count(), 0);
    }
    QVERIFY(fixture.spectrumWindows().isEmpty());
}

// A spectrum brought to the front is laid out to the size of the area and
// raised over all the others: an open brings up its first spectrum alone,
// and Clean none at all.
void TestDocumentLifecycle::onlyTheFirstSpectrumComesToTheFront()
{
    QJsonObject document{{"Type", "Species v1"}};
    for (int number = 1; number <= 5; ++number) {
        document.insert(QStringLiteral("Dataset%1").arg(number),
                        QJsonObject{{"Title", QStringLiteral("Band %1").arg(number)}});
    }
    const QString path = fixture.filePath(QStringLiteral("five.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(document).toJson()));
    auto* area = fixture.window()->findChild<QMdiArea*>();
    QList<const QMdiSubWindow*> broughtUp;
    const QObject context;
    connect(area, &QMdiArea::subWindowActivated, &context,
            [&broughtUp](const QMdiSubWindow* subWindow) {
                if (subWindow)
                    broughtUp.append(subWindow);
            });

    open(path);
    const QList<QMdiSubWindow*> subWindows = area->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(subWindows.size(), 5);
    QCOMPARE(broughtUp, QList<const QMdiSubWindow*>{subWindows.first()});

    broughtUp.clear();
    const BoxAnswerer answerer(BoxAnswerer::Discard);
    fixture.trigger("actionClean");
    QVERIFY(broughtUp.isEmpty());
    QVERIFY(fixture.spectrumWindows().isEmpty());
}

void TestDocumentLifecycle::waitCursorOnlyWhileLoading()
{
    // A fresh window is empty, so the Clean in front of the load changes
    // nothing: every change seen is the load's own.
    QList<int> shapes;
    const QObject context;
    connect(model(), &QAbstractItemModel::dataChanged, &context, [&shapes] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes.append(cursor ? int(cursor->shape()) : -1);
    });
    QVERIFY(!QGuiApplication::overrideCursor());
    open(otherPath);
    QCOMPARE(fixture.window()->windowTitle(), titleOf("C2H6.json", false));
    QVERIFY(!shapes.isEmpty());
    QCOMPARE(shapes, QList<int>(shapes.size(), int(Qt::WaitCursor)));
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Q_OBJECT in a source file needs the moc output included after the class, under the base name of
// this file.
QTEST_MAIN(TestDocumentLifecycle)
#include "tst_documentlifecycle.moc"
