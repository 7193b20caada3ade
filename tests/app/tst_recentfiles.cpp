#include "app/editorcommandline.h"
#include "app/mainwindow.h"
#include "tests/support/compactspecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
struct Entry
{
    QString text;
    QString statusTip;
    bool enabled;
};

QByteArray speciesFile(const QString& name)
{
    return CompactSpecies::speciesFile(R"({"Name":")" + name.toUtf8() + R"("})");
}

QStringList stored()
{
    return QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
        .value(QStringLiteral("recentFiles"))
        .toStringList();
}

// What another editor, running at the same time, leaves in the store.
void storeAsAnotherEditor(const QStringList& paths)
{
    QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
        .setValue(QStringLiteral("recentFiles"), paths);
}

QMenu* recentMenu(const QWidget* window)
{
    return window->findChild<QMenu*>(QStringLiteral("menuOpenRecent"));
}

// The menu as it shows when it opens: its entries, then "|" for the
// separator and the Clear list entry.
QList<Entry> shownEntries(const QWidget* window)
{
    QMenu* menu = recentMenu(window);
    menu->popup(QPoint());
    QList<Entry> entries;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* action : actions)
        entries.append({action->isSeparator() ? QStringLiteral("|") : action->text(),
                        action->statusTip(), action->isEnabled()});
    menu->hide();
    return entries;
}

QStringList shownTexts(const QWidget* window)
{
    QStringList texts;
    const QList<Entry> entries = shownEntries(window);
    for (const Entry& entry : entries)
        texts.append(entry.text);
    return texts;
}

// Opens the menu and presses the key, as a user picks an entry by its
// accelerator.
void pressInMenu(const QWidget* window, Qt::Key key)
{
    QMenu* menu = recentMenu(window);
    menu->popup(QPoint());
    QVERIFY(menu->isVisible());
    QTest::keyClick(menu, key);
}

void chooseClearList(const QWidget* window)
{
    QMenu* menu = recentMenu(window);
    menu->popup(QPoint());
    auto* clear = menu->findChild<QAction*>(QStringLiteral("actionClearRecentFiles"));
    QVERIFY(clear);
    QVERIFY(clear->isEnabled());
    clear->trigger();
    menu->hide();
}
} // namespace

// Species > Open Recent through the window's actions: what records a file,
// the order and the limit, files that are gone, Clear list, and two windows
// sharing one list.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyMenu();
    void recordedBy_data();
    void recordedBy();
    void notRecorded_data();
    void notRecorded();
    void tenNewestFirst();
    void missingFileShownOnceThenRemoved();
    void fileGoneWhenChosen();
    void chosenEntryAsksAboutChangesFirst();
    void clearList();
    void twoWindowsShareTheList();

private:
    QString write(const QString& name) const;
    void open(const QString& path) const;
    void saveAs(const QString& path) const;
    void drop(const QString& path) const;

    MainWindowFixture fixture;
};

void TestRecentFiles::init()
{
    QVERIFY(fixture.start());
}

void TestRecentFiles::cleanup()
{
    fixture.stop();
}

QString TestRecentFiles::write(const QString& name) const
{
    const QString path = fixture.filePath(name);
    if (!TestFiles::write(path, speciesFile(name)))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

void TestRecentFiles::open(const QString& path) const
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionLoadSpecies");
}

void TestRecentFiles::saveAs(const QString& path) const
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionSaveSpeciesAs");
}

void TestRecentFiles::drop(const QString& path) const
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the toolkit's delivery needs a platform drag.
    static_cast<QObject*>(fixture.window())->event(&event);
}

void TestRecentFiles::emptyMenu()
{
    const QList<Entry> entries = shownEntries(fixture.window());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(1).text, QStringLiteral("&Clear list"));
    QVERIFY(!entries.at(1).enabled);
    // The Species menu holds it right after Open.
    const QList<QAction*> species =
        fixture.window()->findChild<QMenu*>(QStringLiteral("menuSpecies"))->actions();
    QCOMPARE(species.at(1)->menu(), recentMenu(fixture.window()));
    QCOMPARE(species.at(1)->text(), QStringLiteral("Open &Recent"));
}

void TestRecentFiles::recordedBy_data()
{
    QTest::addColumn<QString>("operation");

    QTest::addRow("Open") << "open";
    QTest::addRow("Save as") << "save as";
    // Saved to the path it already had: no change of path tells of it.
    QTest::addRow("Save") << "save";
    QTest::addRow("Select Folder") << "select folder";
    QTest::addRow("Next File") << "next file";
    QTest::addRow("drop") << "drop";
    QTest::addRow("command line") << "command line";
}

// Each way a file is opened or saved puts it in front of what another editor
// recorded meanwhile.
void TestRecentFiles::recordedBy()
{
    QFETCH(QString, operation);

    const QString before = write(QStringLiteral("a.json"));
    const QString path = write(QStringLiteral("b.json"));
    const QString other = write(QStringLiteral("other.json"));
    if (operation == "save" || operation == "next file") {
        open(operation == "save" ? path : before);
        MainWindowDriver::editName(fixture.window(), QStringLiteral("Edited"));
    }
    storeAsAnotherEditor({other});

    const MessageBoxCatcher boxes(QMessageBox::Discard);
    if (operation == "open") {
        open(path);
    } else if (operation == "save as") {
        MainWindowDriver::editName(fixture.window(), QStringLiteral("Edited"));
        saveAs(path);
    } else if (operation == "save") {
        fixture.trigger("actionSaveSpecies");
    } else if (operation == "select folder") {
        // The folder's first species file in name order is a.json.
        QVERIFY(QFile::remove(before));
        QVERIFY(QFile::remove(other));
        const FileDialogAnswerer answerer(fixture.folderPath());
        fixture.trigger("actionSelectFolder");
    } else if (operation == "next file") {
        fixture.trigger("actionNextFile");
    } else if (operation == "drop") {
        drop(path);
    } else {
        EditorCommandLine commandLine;
        commandLine.process({QStringLiteral("quorvel-entry-edit"), path});
        commandLine.startIn(fixture.window());
        QCoreApplication::processEvents();
    }

    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("b.json")));
    QCOMPARE(stored().value(0), path);
    QCOMPARE(stored().value(1), other);
    const QList<Entry> entries = shownEntries(fixture.window());
    QCOMPARE(entries.value(0).text, QStringLiteral("&1 b.json"));
    QCOMPARE(entries.value(0).statusTip, path);
    QVERIFY(entries.value(0).enabled);
}

void TestRecentFiles::notRecorded_data()
{
    QTest::addColumn<QString>("operation");

    QTest::addRow("Open cancelled") << "cancelled";
    QTest::addRow("Open of a spectrum file") << "spectrum file";
    QTest::addRow("Open of a missing file") << "missing";
    QTest::addRow("Save as that fails") << "failed save";
    QTest::addRow("save prompt cancelled") << "prompt cancelled";
}

void TestRecentFiles::notRecorded()
{
    QFETCH(QString, operation);

    const QString other = write(QStringLiteral("other.json"));
    open(other);
    const MessageBoxCatcher boxes(QMessageBox::Cancel);
    if (operation == "cancelled") {
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        fixture.trigger("actionLoadSpecies");
    } else if (operation == "spectrum file") {
        const QString path = fixture.filePath(QStringLiteral("spectrum.json"));
        QVERIFY(TestFiles::write(path, R"({"Type":"Spectrum v1","E":[1],"I":[2]})"));
        open(path);
    } else if (operation == "missing") {
        fixture.window()->loadSpeciesFile(fixture.filePath(QStringLiteral("gone.json")));
    } else if (operation == "failed save") {
        // Its parent is a file.
        saveAs(other + QStringLiteral("/under.json"));
    } else {
        MainWindowDriver::editName(fixture.window(), QStringLiteral("Edited"));
        open(write(QStringLiteral("b.json")));
    }
    QCOMPARE(stored(), QStringList{other});
}

void TestRecentFiles::tenNewestFirst()
{
    QStringList paths;
    // A name with the accelerator's mark, and a comma the store must keep.
    const QStringList names = {"a.json",        "b.json", "c.json", "d.json", "e.json", "f.json",
                               "g, h & i.json", "j.json", "k.json", "l.json", "m.json"};
    for (const QString& name : names) {
        paths.append(write(name));
        open(paths.last());
    }
    // Opened again: to the front, and once.
    open(paths.at(5));

    const QList<Entry> entries = shownEntries(fixture.window());
    QCOMPARE(entries.size(), 12);
    const QStringList expected = {"&1 f.json", "&2 m.json",         "&3 l.json", "&4 k.json",
                                  "&5 j.json", "&6 g, h && i.json", "&7 e.json", "&8 d.json",
                                  "&9 c.json", "&0 b.json"};
    const QList<int> order = {5, 10, 9, 8, 7, 6, 4, 3, 2, 1};
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(entries.at(i).text, expected.at(i));
        QCOMPARE(entries.at(i).statusTip, paths.at(order.at(i)));
        QVERIFY(entries.at(i).enabled);
    }
    QCOMPARE(entries.at(10).text, QStringLiteral("|"));
    QCOMPARE(entries.at(11).text, QStringLiteral("&Clear list"));
    QVERIFY(entries.at(11).enabled);
    QCOMPARE(stored().size(), 10);

    // The accelerators open them: the tenth by 0.
    pressInMenu(fixture.window(), Qt::Key_0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("b.json")));
    pressInMenu(fixture.window(), Qt::Key_3);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("m.json")));
    QCOMPARE(stored().mid(0, 3), (QStringList{paths.at(10), paths.at(1), paths.at(5)}));
}

void TestRecentFiles::missingFileShownOnceThenRemoved()
{
    const QString a = write(QStringLiteral("a.json"));
    const QString b = write(QStringLiteral("b.json"));
    const QString c = write(QStringLiteral("c.json"));
    for (const QString& path : {a, b, c})
        open(path);
    QVERIFY(QFile::remove(b));

    const QList<Entry> entries = shownEntries(fixture.window());
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries.at(0).text, QStringLiteral("&1 c.json"));
    QCOMPARE(entries.at(1).text, QStringLiteral("&2 b.json (missing)"));
    QCOMPARE(entries.at(1).statusTip, b);
    QVERIFY(!entries.at(1).enabled);
    QCOMPARE(entries.at(2).text, QStringLiteral("&3 a.json"));
    QVERIFY(entries.at(2).enabled);

    // Gone from the list once shown, for this window and any other.
    QCOMPARE(stored(), (QStringList{c, a}));
    QCOMPARE(shownTexts(fixture.window()),
             (QStringList{"&1 c.json", "&2 a.json", "|", "&Clear list"}));
}

void TestRecentFiles::fileGoneWhenChosen()
{
    const QString a = write(QStringLiteral("a.json"));
    const QString b = write(QStringLiteral("b.json"));
    open(a);
    open(b);
    const MessageBoxCatcher boxes;
    QMenu* menu = recentMenu(fixture.window());
    menu->popup(QPoint());
    QVERIFY(QFile::remove(a));
    QTest::keyClick(menu, Qt::Key_2);

    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("File Not Found"));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("b.json")));
    QCOMPARE(stored(), QStringList{b});
}

void TestRecentFiles::chosenEntryAsksAboutChangesFirst()
{
    const QString a = write(QStringLiteral("a.json"));
    const QString b = write(QStringLiteral("b.json"));
    open(a);
    open(b);
    MainWindowDriver::editName(fixture.window(), QStringLiteral("Edited"));
    {
        const MessageBoxCatcher boxes(QMessageBox::Cancel);
        pressInMenu(fixture.window(), Qt::Key_2);
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY(boxes.boxes().first().buttons.testFlag(QMessageBox::Discard));
    }
    QCOMPARE(fixture.window()->windowTitle(),
             MainWindowDriver::title(QStringLiteral("b.json"), true));
    QCOMPARE(stored(), (QStringList{b, a}));
    {
        const MessageBoxCatcher boxes(QMessageBox::Discard);
        pressInMenu(fixture.window(), Qt::Key_2);
        QCOMPARE(boxes.boxes().size(), 1);
    }
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("a.json")));
    QCOMPARE(fixture.nameShown(), QStringLiteral("a.json"));
    QCOMPARE(stored(), (QStringList{a, b}));
}

void TestRecentFiles::clearList()
{
    open(write(QStringLiteral("a.json")));
    open(write(QStringLiteral("b.json")));
    chooseClearList(fixture.window());

    QVERIFY(stored().isEmpty());
    const QList<Entry> entries = shownEntries(fixture.window());
    QCOMPARE(entries.size(), 2);
    QVERIFY(!entries.at(1).enabled);
    // The open document and its file stay as they were.
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("b.json")));
    QVERIFY(QFile::exists(fixture.filePath(QStringLiteral("b.json"))));
}

void TestRecentFiles::twoWindowsShareTheList()
{
    const QString a = write(QStringLiteral("a.json"));
    const QString b = write(QStringLiteral("b.json"));
    MainWindow second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));

    open(a);
    second.loadSpeciesFile(b);
    // Each window's menu shows what the other recorded since it last opened.
    QCOMPARE(shownTexts(fixture.window()).mid(0, 2), (QStringList{"&1 b.json", "&2 a.json"}));
    QCOMPARE(shownTexts(&second).mid(0, 2), (QStringList{"&1 b.json", "&2 a.json"}));

    chooseClearList(&second);
    QCOMPARE(shownTexts(fixture.window()), (QStringList{"|", "&Clear list"}));
}

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
