#include "app/mainwindow.h"
#include "tests/support/mainwindowfixture.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFrame>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

// The window's shell: actions, menus, tool bar, dock, title and last folder.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void menusAndToolBar();
    void centralAreaAndDock();
    void fieldsRefuseDrops();

    void titleAtStart();
    void title_data();
    void title();
    void firstChangeMarksModified();
    void exitClosesTheWindow();

    void lastFolderDefaultsToHome();
    void lastFolderFollowsSetLastFolder_data();
    void lastFolderFollowsSetLastFolder();

private:
    MainWindowFixture fixture;
};

namespace {
QStringList actionNames(const QWidget* widget)
{
    QStringList names;
    for (const QAction* action : widget->actions()) {
        if (action->isSeparator())
            names << QStringLiteral("|");
        else
            names << (action->menu() ? action->menu()->objectName() : action->objectName());
    }
    return names;
}
} // namespace

void TestMainWindow::init()
{
    QVERIFY(fixture.start(MainWindowFixture::Showing::Hidden));
}

void TestMainWindow::cleanup()
{
    fixture.stop();
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("noMenuRole");

    // A tool tip left empty defaults to the text without its mnemonic.
    QTest::addRow("actionLoadSpecies") << "&Open"
                                       << "Ctrl+O"
                                       << "Open"
                                       << "document-open" << false;
    QTest::addRow("actionSaveSpecies") << "&Save"
                                       << "Ctrl+S"
                                       << "Save"
                                       << "document-save" << false;
    QTest::addRow("actionLoadSpectrum") << "&Open"
                                        << "Ctrl+Shift+O"
                                        << "Open"
                                        << "document-open" << false;
    QTest::addRow("actionCopy") << "&Copy"
                                << "Ctrl+Shift+C"
                                << "Copy"
                                << "edit-copy" << false;
    QTest::addRow("actionPaste") << "&Paste"
                                 << "Ctrl+Shift+V"
                                 << "Paste"
                                 << "edit-paste" << false;
    QTest::addRow("actionNew") << "&New"
                               << "Ctrl+Shift+N"
                               << "New"
                               << "document-new" << false;
    QTest::addRow("actionDelete") << "&Delete"
                                  << "Ctrl+Shift+D"
                                  << "Delete"
                                  << "edit-delete" << false;
    QTest::addRow("actionClean") << "&Clean"
                                 << "Ctrl+D"
                                 << "Clean"
                                 << "edit-clear-history" << false;
    QTest::addRow("actionExit") << "E&xit"
                                << ""
                                << "Exit"
                                << "application-exit" << false;
    QTest::addRow("actionSaveSpeciesAs") << "Save &as"
                                         << ""
                                         << "Save as"
                                         << "document-save-as" << false;
    QTest::addRow("actionSaveSpectrumAs") << "Save &as"
                                          << ""
                                          << "Save as"
                                          << "document-save-as" << false;
    QTest::addRow("actionSuperscript") << "sup"
                                       << "Ctrl+P"
                                       << "Ctrl + P"
                                       << "format-text-superscript" << true;
    QTest::addRow("actionSubscript") << "sub"
                                     << "Ctrl+B"
                                     << "Ctrl + B"
                                     << "format-text-subscript" << true;
    QTest::addRow("actionSelectFolder") << "Select Folder"
                                        << ""
                                        << "Select Folder"
                                        << "folder-new" << true;
    QTest::addRow("actionPreviousFile") << "Previous File"
                                        << ""
                                        << "Previous File"
                                        << "go-previous" << true;
    QTest::addRow("actionNextFile") << "Next File"
                                    << ""
                                    << "Next File"
                                    << "go-next" << true;
    QTest::addRow("actionQuickGuide") << "&Quick guide"
                                      << "F1"
                                      << "Quick guide"
                                      << "" << false;
    QTest::addRow("actionKeyboardShortcuts") << "&Keyboard shortcuts"
                                             << ""
                                             << "Keyboard shortcuts"
                                             << "" << false;
    QTest::addRow("actionAbout") << "&About QUORVEL Entry Edit"
                                 << ""
                                 << "About QUORVEL Entry Edit"
                                 << "" << false;
    QTest::addRow("actionAboutQt") << "About Q&t"
                                   << ""
                                   << "About Qt"
                                   << "" << false;
}

void TestMainWindow::actions()
{
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, toolTip);
    QFETCH(QString, icon);
    QFETCH(bool, noMenuRole);

    const auto* action =
        fixture.window()->findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(action);
    QCOMPARE(action->parent(), fixture.window());
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->menuRole(), noMenuRole ? QAction::NoRole : QAction::TextHeuristicRole);

    if (icon.isEmpty()) {
        QVERIFY(action->icon().isNull());
        return;
    }
    // The icon is the resource file itself, and it really renders.
    QVERIFY(!action->icon().isNull());
    const QImage drawn = action->icon().pixmap(16, 16).toImage();
    const QImage expected =
        QIcon(QStringLiteral(":/icons/resources/%1.svg").arg(icon)).pixmap(16, 16).toImage();
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, expected);
}

void TestMainWindow::menusAndToolBar()
{
    const auto* species = fixture.window()->findChild<QMenu*>("menuSpecies");
    const auto* edit = fixture.window()->findChild<QMenu*>("menuEdit");
    const auto* spectrum = fixture.window()->findChild<QMenu*>("menuSpectrum");
    const auto* help = fixture.window()->findChild<QMenu*>("menuHelp");
    const auto* recent = fixture.window()->findChild<QMenu*>("menuOpenRecent");
    QVERIFY(species && edit && spectrum && help && recent);
    QCOMPARE(fixture.window()->menuBar()->actions(),
             QList<QAction*>({species->menuAction(), edit->menuAction(), spectrum->menuAction(),
                              help->menuAction()}));
    QCOMPARE(species->title(), "&Species");
    QCOMPARE(edit->title(), "&Edit");
    QCOMPARE(spectrum->title(), "S&pectrum");
    QCOMPARE(help->title(), "&Help");
    QCOMPARE(recent->title(), "Open &Recent");
    QCOMPARE(actionNames(edit), QStringList({"actionUndo", "actionRedo"}));
    QCOMPARE(actionNames(species),
             QStringList({"actionLoadSpecies", "menuOpenRecent", "actionSaveSpecies",
                          "actionSaveSpeciesAs", "|", "actionClean", "actionExit"}));
    QCOMPARE(actionNames(help), QStringList({"actionQuickGuide", "actionKeyboardShortcuts", "|",
                                             "actionAbout", "actionAboutQt"}));
    QCOMPARE(
        actionNames(spectrum),
        QStringList({"actionNew", "actionDelete", "|", "actionLoadSpectrum", "actionSaveSpectrumAs",
                     "|", "actionCopy", "actionPaste", "|", "actionCompareSpectra"}));

    const auto* toolBar = fixture.window()->findChild<QToolBar*>("toolBar");
    QVERIFY(toolBar);
    QCOMPARE(toolBar->windowTitle(), "toolBar");
    QCOMPARE(fixture.window()->toolBarArea(const_cast<QToolBar*>(toolBar)), Qt::TopToolBarArea);
    QCOMPARE(fixture.window()->iconSize(), QSize(16, 16));
    QCOMPARE(actionNames(toolBar),
             QStringList({"actionUndo", "actionRedo", "|", "actionSuperscript", "actionSubscript",
                          "|", "actionSelectFolder", "actionPreviousFile", "actionNextFile"}));
    QVERIFY(fixture.window()->findChild<QStatusBar*>("statusbar"));
    QCOMPARE(fixture.window()->statusBar()->objectName(), "statusbar");
}

void TestMainWindow::centralAreaAndDock()
{
    QCOMPARE(fixture.window()->size(), QSize(1272, 873));
    auto* mdiArea = fixture.window()->findChild<QMdiArea*>("mdiArea");
    QVERIFY(mdiArea);
    // The centre holds the MDI area below the bar about a change on disk,
    // which is hidden until there is one.
    QWidget* centre = fixture.window()->centralWidget();
    QCOMPARE(mdiArea->parentWidget(), centre);
    auto* bar = centre->findChild<QFrame*>("fileChangedBar");
    QVERIFY(bar);
    QVERIFY(bar->isHidden());
    QCOMPARE(centre->layout()->indexOf(bar), 0);
    QCOMPARE(centre->layout()->indexOf(mdiArea), 1);
    QCOMPARE(mdiArea->viewMode(), QMdiArea::TabbedView);
    QCOMPARE(mdiArea->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(mdiArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(mdiArea->subWindowList().isEmpty());
    // The designer's container widget is discarded once the MDI area replaces it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fixture.window()->findChild<QWidget*>("centralwidget"));

    auto* dock = fixture.window()->findChild<QDockWidget*>("speciesDock");
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), "Species profile");
    QCOMPARE(fixture.window()->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QCOMPARE(dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QVERIFY(!dock->features().testFlag(QDockWidget::DockWidgetClosable));
    QCOMPARE(dock->styleSheet(), "QDockWidget::title { background-color: #a0a0a0; padding: 4px; }\n"
                                 "QWidget { background-color: #c9c9c9; }\n");
}

void TestMainWindow::fieldsRefuseDrops()
{
    const auto fields =
        fixture.window()->findChild<QDockWidget*>("speciesDock")->findChildren<QTextEdit*>();
    QCOMPARE(fields.size(), 11);
    // Drags over a field arrive at its viewport; neither may take them.
    for (const QTextEdit* field : fields) {
        QVERIFY2(!field->acceptDrops(), qPrintable(field->objectName()));
        QVERIFY2(!field->viewport()->acceptDrops(), qPrintable(field->objectName()));
    }
    QVERIFY(fixture.window()->acceptDrops());
}

void TestMainWindow::titleAtStart()
{
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit");
}

void TestMainWindow::title_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("expected");

    // A titled state needs a file adopted by Open or Save, the only way a path
    // reaches the window.
    QTest::addRow("untitled, unchanged") << false << "QUORVEL Entry Edit - (untitled)";
    QTest::addRow("untitled, changed") << true << "QUORVEL Entry Edit - (untitled) *";
}

void TestMainWindow::title()
{
    QFETCH(bool, modified);
    QFETCH(QString, expected);

    fixture.window()->updateWindowTitle(!modified);
    fixture.window()->updateWindowTitle(modified);
    QCOMPARE(fixture.window()->windowTitle(), expected);
}

void TestMainWindow::firstChangeMarksModified()
{
    auto* model = fixture.window()->findChild<QAbstractItemModel*>();
    QVERIFY(model);
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("Methane")));
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit - (untitled) *");

    // A write that changes nothing leaves an unmarked title unmarked.
    fixture.window()->updateWindowTitle(false);
    QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("Methane")));
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit - (untitled)");
}

void TestMainWindow::exitClosesTheWindow()
{
    fixture.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window()));
    fixture.window()->findChild<QAction*>("actionExit")->trigger();
    QVERIFY(!fixture.window()->isVisible());
}

void TestMainWindow::lastFolderDefaultsToHome()
{
    QCOMPARE(fixture.window()->lastfolder(), QDir::homePath());
    // Nothing was written to any other settings folder.
    QVERIFY(QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
                .fileName()
                .startsWith(fixture.settings().path()));
}

// The paths are examples that the test does not create, so the folder has to come from the path
// text and not from a file found on disk.
void TestMainWindow::lastFolderFollowsSetLastFolder_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("folder");

    QTest::addRow("absolute file") << "/data/species/CH4.json"
                                   << "/data/species";
    // A relative path is resolved against the current directory: run in /work, "spectra/a.json"
    // gives "/work/spectra". What is stored therefore stays valid after a change of directory.
    QTest::addRow("relative file")
        << "spectra/a.json" << QDir::current().absoluteFilePath("spectra");
    // The folder of a file directly below the root is "/" and not an empty string.
    QTest::addRow("file in root") << "/CH4.json"
                                  << "/";
}

void TestMainWindow::lastFolderFollowsSetLastFolder()
{
    QFETCH(QString, filePath);
    QFETCH(QString, folder);

    fixture.window()->setlastfolder(filePath);
    QCOMPARE(fixture.window()->lastfolder(), folder);
    // The setting is the store's, not the window's: a new window reads it too.
    MainWindow other;
    QCOMPARE(other.lastfolder(), folder);
    QCOMPARE(QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
                 .value(QStringLiteral("lastOpenFolder"))
                 .toString(),
             folder);
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
