#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDropEvent>
#include <QFile>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace {
QByteArray speciesFile(const QString& name)
{
    return QJsonDocument(
               QJsonObject{{"Type", "Species v1"}, {"Species", QJsonObject{{"Name", name}}}})
        .toJson();
}

// Reads the name through JSON instead of comparing bytes, since a file the window wrote need not
// have the layout speciesFile() gives. Bytes that do not parse yield an empty string, so the
// comparison fails in the test.
QString savedName(const QString& path)
{
    const QJsonObject document = QJsonDocument::fromJson(TestFiles::read(path)).object();
    return document.value("Species").toObject().value("Name").toString();
}

// Message boxes lay out their buttons in an order that depends on the platform, so both lists are
// sorted before they are compared. The list comes by value, so the caller's stays as it is.
QStringList sorted(QStringList texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct ExpectedBox
{
    QString title;
    QString text;
    QString informativeText;
    QStringList buttons;
    QString defaultButton;
};

// The box Save shows for a file that was "changed" or "deleted".
ExpectedBox expectedBox(const QString& kind, const QString& path)
{
    // The default button follows what is at stake: Enter cancels where writing would lose the
    // other program's change, and saves where the file is gone.
    if (kind == "changed")
        return {"File Changed",
                "The file was changed on disk.",
                path + " was changed since it was opened or saved here. Overwriting it loses "
                       "that change.",
                {"Overwrite", "Save As…", "Cancel"},
                "Cancel"};
    return {"File Deleted",
            "The file was deleted on disk.",
            path + " is no longer there: it was deleted or moved since it was opened or saved "
                   "here. Save writes it again.",
            {"Save", "Save As…", "Cancel"},
            "Save"};
}

const QString ours = QStringLiteral("Methane, edited");
// Kept as bytes, so that a test can check that the file was left exactly as the other program
// wrote it.
const QByteArray theirs = speciesFile(QStringLiteral("Methane, as another program saved it"));
} // namespace

// A file changed on disk by another program while it is open here: Save asks
// before it writes over that change, and a bar above the spectra tells of it
// as it happens and offers to reload the file.
class TestChangeOnDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAfterAChangeOnDisk_data();
    void saveAfterAChangeOnDisk();
    void promptedSaveAsksToo_data();
    void promptedSaveAsksToo();
    void ownSavesAskNothing();
    void barTellsOfTheChange_data();
    void barTellsOfTheChange();
    void barGoesWhenTheFileIsBack();
    void reloadReadsTheFileAgain_data();
    void reloadReadsTheFileAgain();
    void ignoreHidesTheBarUntilTheNextChange();
    void watchEndsWithTheDocument_data();
    void watchEndsWithTheDocument();

private:
    void drop(const QString& path);
    void open(const QString& name);
    QFrame* bar() const { return fixture.window()->findChild<QFrame*>("fileChangedBar"); }
    QString barText() const { return bar()->findChild<QLabel*>("fileChangedText")->text(); }
    QPushButton* barButton(const char* name) const
    {
        return bar()->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QFileSystemWatcher* watcher() const
    {
        return fixture.window()->findChild<QFileSystemWatcher*>();
    }

    MainWindowFixture fixture;
    QString path;
};

void TestChangeOnDisk::init()
{
    QVERIFY(fixture.start());
    path = fixture.filePath(QStringLiteral("CH4.json"));
    QVERIFY(bar());
    QVERIFY(watcher());
}

void TestChangeOnDisk::cleanup()
{
    fixture.stop();
}

// Opens a species file of that name in the test's folder, as another program
// saved it.
void TestChangeOnDisk::open(const QString& name)
{
    QVERIFY(TestFiles::write(path, speciesFile(name)));
    QVERIFY(fixture.window()->loadSpeciesFile(path));
}

// As the toolkit hands a drop to the window, which takes drops itself.
void TestChangeOnDisk::drop(const QString& dropped)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(fixture.window())->event(&event);
}

void TestChangeOnDisk::saveAfterAChangeOnDisk_data()
{
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("fileHolds");

    // How the file came to be known here, what another program then did to
    // it, the answer given to the box ("" where none may come), the box and
    // what the file holds afterwards. Save As… saves to another file.
    QTest::addRow("opened, rewritten, Overwrite") << "opened"
                                                  << "rewritten"
                                                  << "Overwrite"
                                                  << "changed"
                                                  << "ours";
    // Save As… leaves the other program's file alone: CH4.json keeps theirs while ours goes to
    // CH4-mine.json.
    QTest::addRow("opened, rewritten, Save As…") << "opened"
                                                 << "rewritten"
                                                 << "Save As…"
                                                 << "changed"
                                                 << "theirs";
    QTest::addRow("opened, rewritten, Cancel") << "opened"
                                               << "rewritten"
                                               << "Cancel"
                                               << "changed"
                                               << "theirs";
    // Touching the file must raise no question, so a touch does not count as a change.
    QTest::addRow("opened, touched") << "opened"
                                     << "touched"
                                     << ""
                                     << ""
                                     << "ours";
    // The file is replaced by its own bytes, as by an editor that saves without an edit. The
    // content is what counts, so Save goes ahead unasked.
    QTest::addRow("opened, saved unchanged by an editor") << "opened"
                                                          << "same bytes renamed"
                                                          << ""
                                                          << ""
                                                          << "ours";
    QTest::addRow("opened, deleted, Save") << "opened"
                                           << "deleted"
                                           << "Save"
                                           << "deleted"
                                           << "ours";
    QTest::addRow("opened, deleted, Save As…") << "opened"
                                               << "deleted"
                                               << "Save As…"
                                               << "deleted"
                                               << "nothing";
    QTest::addRow("opened, deleted, Cancel") << "opened"
                                             << "deleted"
                                             << "Cancel"
                                             << "deleted"
                                             << "nothing";
    QTest::addRow("dropped, rewritten, Cancel") << "dropped"
                                                << "rewritten"
                                                << "Cancel"
                                                << "changed"
                                                << "theirs";
    QTest::addRow("dropped, touched") << "dropped"
                                      << "touched"
                                      << ""
                                      << ""
                                      << "ours";
    // Here the window wrote the file itself, and the later change is measured against what it
    // wrote, not against something it opened.
    QTest::addRow("saved here, rewritten, Cancel") << "saved"
                                                   << "rewritten"
                                                   << "Cancel"
                                                   << "changed"
                                                   << "theirs";
    QTest::addRow("saved here, touched") << "saved"
                                         << "touched"
                                         << ""
                                         << ""
                                         << "ours";
}

void TestChangeOnDisk::saveAfterAChangeOnDisk()
{
    QFETCH(QString, known);
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(QString, fileHolds);

    if (known == "saved") {
        fixture.editName("Methane");
        const FileDialogAnswerer dialogs(path);
        fixture.trigger("actionSaveSpeciesAs");
    } else {
        QVERIFY(TestFiles::write(path, speciesFile("Methane")));
        if (known == "opened")
            QVERIFY(fixture.window()->loadSpeciesFile(path));
        else
            drop(path);
    }
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("CH4.json"));
    fixture.editName(ours);

    if (change == "rewritten")
        QVERIFY(TestFiles::replace(path, theirs));
    else if (change == "touched")
        QVERIFY(TestFiles::touch(path));
    else if (change == "same bytes renamed")
        QVERIFY(TestFiles::replace(path, TestFiles::read(path)));
    else if (change == "deleted")
        QVERIFY(QFile::remove(path));

    const QString otherPath = fixture.filePath(QStringLiteral("CH4-mine.json"));
    {
        const MessageBoxCatcher boxes(QStringList{answer});
        const FileDialogAnswerer dialogs(otherPath);
        fixture.trigger("actionSaveSpecies");
        QCOMPARE(dialogs.dialogs().size(), answer == "Save As…" ? 1 : 0);
        if (box.isEmpty()) {
            QVERIFY(boxes.boxes().isEmpty());
        } else {
            QCOMPARE(boxes.boxes().size(), 1);
            const MessageBoxCatcher::Box& shown = boxes.boxes().first();
            const ExpectedBox expected = expectedBox(box, path);
            QCOMPARE(shown.icon, QMessageBox::Question);
            QCOMPARE(shown.parent.data(), fixture.window());
            QCOMPARE(shown.title, expected.title);
            QCOMPARE(shown.text, expected.text);
            QCOMPARE(shown.informativeText, expected.informativeText);
            QCOMPARE(sorted(shown.buttonTexts), sorted(expected.buttons));
            QCOMPARE(shown.defaultButtonText, expected.defaultButton);
        }
    }

    if (fileHolds == "ours")
        QCOMPARE(savedName(path), ours);
    else if (fileHolds == "theirs")
        QCOMPARE(TestFiles::read(path), theirs);
    else
        QVERIFY(!QFile::exists(path));
    if (answer == "Save As…") {
        QCOMPARE(savedName(otherPath), ours);
        QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("CH4-mine.json"));
    } else {
        QCOMPARE(fixture.window()->windowTitle(),
                 MainWindowDriver::title("CH4.json", answer == "Cancel"));
    }
}

void TestChangeOnDisk::promptedSaveAsksToo_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");

    QTest::addRow("Overwrite") << "Overwrite" << true;
    QTest::addRow("Cancel") << "Cancel" << false;
}

// Save in the prompt before closing writes as Save does: a cancelled write
// keeps the window and the changes.
void TestChangeOnDisk::promptedSaveAsksToo()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);

    QVERIFY(TestFiles::write(path, speciesFile("Methane")));
    QVERIFY(fixture.window()->loadSpeciesFile(path));
    fixture.editName(ours);
    QVERIFY(TestFiles::replace(path, theirs));

    {
        const MessageBoxCatcher boxes(QStringList{"Save", answer});
        fixture.trigger("actionExit");
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(boxes.boxes().last().text, "The file was changed on disk.");
    }
    QCOMPARE(fixture.window()->isVisible(), !closed);
    if (closed) {
        QCOMPARE(savedName(path), ours);
    } else {
        QCOMPARE(TestFiles::read(path), theirs);
        QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("CH4.json", true));
    }
}

// Each save here is seen by the watch, and known for what it is.
void TestChangeOnDisk::ownSavesAskNothing()
{
    open("Methane");
    const MessageBoxCatcher boxes;
    QSignalSpy fileSignals(watcher(), &QFileSystemWatcher::fileChanged);
    QSignalSpy folderSignals(watcher(), &QFileSystemWatcher::directoryChanged);
    for (const QString& name : QStringList{"Methane, edited", "Methane, edited again"}) {
        fixture.editName(name);
        fixture.trigger("actionSaveSpecies");
        QCOMPARE(savedName(path), name);
        QTRY_VERIFY(fileSignals.count() + folderSignals.count() > 0);
        QVERIFY(bar()->isHidden());
        fileSignals.clear();
        folderSignals.clear();
    }
    QVERIFY(boxes.boxes().isEmpty());
}

void TestChangeOnDisk::barTellsOfTheChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reload");

    // The document edited here before the change, after it, or not at all.
    const QString changed = QStringLiteral("The file CH4.json was changed on disk.");
    // The longer text is due whenever there are unsaved edits, whichever came first, the edit or
    // the change on disk.
    const QString lost = changed + " Reloading it loses the changes not saved here.";
    QTest::addRow("replaced") << "replaced"
                              << "no" << changed << true;
    QTest::addRow("written in place") << "in place"
                                      << "no" << changed << true;
    QTest::addRow("replaced, edited here") << "replaced"
                                           << "before" << lost << true;
    // The bar is already up when the edit comes, so its text has to follow the state of the
    // document.
    QTest::addRow("replaced, then edited here") << "replaced"
                                                << "after" << lost << true;
    QTest::addRow("deleted") << "deleted"
                             << "no"
                             << "The file CH4.json was deleted on disk. Save writes it again."
                             << false;
}

void TestChangeOnDisk::barTellsOfTheChange()
{
    QFETCH(QString, change);
    QFETCH(QString, edited);
    QFETCH(QString, text);
    QFETCH(bool, reload);

    open("Methane");
    if (edited == "before")
        fixture.editName(ours);
    QVERIFY(bar()->isHidden());
    if (change == "replaced")
        QVERIFY(TestFiles::replace(path, theirs));
    else if (change == "in place")
        QVERIFY(TestFiles::write(path, theirs));
    else
        QVERIFY(QFile::remove(path));
    QTRY_VERIFY(bar()->isVisible());
    if (edited == "after")
        fixture.editName(ours);
    QCOMPARE(barText(), text);
    QCOMPARE(barButton("buttonReload")->isVisible(), reload);
    QVERIFY(barButton("buttonIgnore")->isVisible());
    // Nothing was read or written by the change.
    QCOMPARE(fixture.nameShown(), edited == "no" ? "Methane" : ours);
}

void TestChangeOnDisk::barGoesWhenTheFileIsBack()
{
    open("Methane");
    const QByteArray bytes = TestFiles::read(path);
    QVERIFY(QFile::remove(path));
    QTRY_VERIFY(bar()->isVisible());
    // With the same bytes back nothing differs any more, and the bar goes without a click.
    // QFileSystemWatcher stops watching a file once it is removed, but a watch on the folder can
    // still report its return.
    QVERIFY(TestFiles::write(path, bytes));
    QTRY_VERIFY(bar()->isHidden());
}

void TestChangeOnDisk::reloadReadsTheFileAgain_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("reloaded");

    // No box is expected without edits. If one came after all, Cancel would keep the file from
    // being reloaded and the test would fail.
    QTest::addRow("no changes here") << false << int(QMessageBox::Cancel) << true;
    QTest::addRow("changes here, discarded") << true << int(QMessageBox::Discard) << true;
    QTest::addRow("changes here, kept") << true << int(QMessageBox::Cancel) << false;
}

// Reload opens the file as Open does, asking about the changes not saved.
void TestChangeOnDisk::reloadReadsTheFileAgain()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, reloaded);

    open("Methane");
    if (edited)
        fixture.editName(ours);
    QVERIFY(TestFiles::replace(path, theirs));
    QTRY_VERIFY(bar()->isVisible());
    {
        const MessageBoxCatcher boxes{QMessageBox::StandardButton(answer)};
        barButton("buttonReload")->click();
        QCOMPARE(boxes.boxes().size(), edited ? 1 : 0);
    }
    if (!reloaded) {
        QVERIFY(bar()->isVisible());
        QCOMPARE(fixture.nameShown(), ours);
        QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("CH4.json", true));
        return;
    }
    QVERIFY(bar()->isHidden());
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane, as another program saved it"));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("CH4.json"));
    // What was reloaded is what Save may now write over.
    const MessageBoxCatcher boxes;
    fixture.editName(ours);
    fixture.trigger("actionSaveSpecies");
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(savedName(path), ours);
}

void TestChangeOnDisk::ignoreHidesTheBarUntilTheNextChange()
{
    open("Methane");
    fixture.editName(ours);
    QVERIFY(TestFiles::replace(path, theirs));
    QTRY_VERIFY(bar()->isVisible());
    barButton("buttonIgnore")->click();
    QVERIFY(bar()->isHidden());
    QCOMPARE(fixture.nameShown(), ours);

    // The change is still there for Save to ask about.
    {
        const MessageBoxCatcher boxes(QMessageBox::Cancel);
        fixture.trigger("actionSaveSpecies");
        QCOMPARE(boxes.boxes().size(), 1);
    }
    QCOMPARE(TestFiles::read(path), theirs);
    QVERIFY(bar()->isHidden());

    QVERIFY(TestFiles::replace(path, speciesFile("Methane, saved again elsewhere")));
    QTRY_VERIFY(bar()->isVisible());
}

void TestChangeOnDisk::watchEndsWithTheDocument_data()
{
    QTest::addColumn<QString>("operation");

    QTest::addRow("Clean") << "clean";
    QTest::addRow("Open of another file") << "open";
}

void TestChangeOnDisk::watchEndsWithTheDocument()
{
    QFETCH(QString, operation);

    open("Methane");
    QCOMPARE(watcher()->files(), QStringList{path});
    QCOMPARE(watcher()->directories(), QStringList{fixture.folderPath()});
    QVERIFY(TestFiles::replace(path, theirs));
    QTRY_VERIFY(bar()->isVisible());

    QTemporaryDir otherFolder;
    QVERIFY(otherFolder.isValid());
    const QString otherPath = otherFolder.filePath(QStringLiteral("C2H6.json"));
    if (operation == "clean") {
        fixture.trigger("actionClean");
        QVERIFY(watcher()->files().isEmpty());
        QVERIFY(watcher()->directories().isEmpty());
    } else {
        QVERIFY(TestFiles::write(otherPath, speciesFile("Ethane")));
        QVERIFY(fixture.window()->loadSpeciesFile(otherPath));
        QCOMPARE(watcher()->files(), QStringList{otherPath});
        QCOMPARE(watcher()->directories(), QStringList{otherFolder.path()});
    }
    QVERIFY(bar()->isHidden());

    // The file left changes once more, and nothing is told of it.
    QSignalSpy folderSignals(watcher(), &QFileSystemWatcher::directoryChanged);
    QVERIFY(TestFiles::replace(path, speciesFile("Methane, changed once more")));
    if (operation == "open") {
        QVERIFY(TestFiles::replace(otherPath, TestFiles::read(otherPath)));
        QTRY_VERIFY(!folderSignals.isEmpty());
    }
    QCoreApplication::processEvents();
    QVERIFY(bar()->isHidden());
}

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestChangeOnDisk)
#include "tst_changeondisk.moc"
