#include "app/mainwindow.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {
struct Picture
{
    QString name;
    QSize size;
};

// The pictures the page shows, with the size it gives them.
QList<Picture> pictures(const QTextDocument* document)
{
    QList<Picture> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                found.append({image.name(), QSize(int(image.width()), int(image.height()))});
            }
        }
    }
    return found;
}

QStringList rowsOf(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(table->item(row, column)->text());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

QString shortcutText(const QAction* action)
{
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts())
        keys.append(key.toString(QKeySequence::NativeText));
    return keys.join(QStringLiteral(", "));
}
} // namespace

// The Help menu: each entry opens what it names, and the table of shortcuts
// follows the window's actions.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quickGuide();
    void shortcutsListEveryActionWithAShortcut();
    void shortcutsFollowTheActions();
    void about();
    void aboutQt();

private:
    QTableWidget* openShortcuts() const;

    MainWindowFixture fixture;
};

void TestHelp::init()
{
    QVERIFY(fixture.start());
}

void TestHelp::cleanup()
{
    fixture.stop();
}

void TestHelp::quickGuide()
{
    fixture.trigger("actionQuickGuide");
    auto* guide = fixture.window()->findChild<QDialog*>(QStringLiteral("quickGuide"));
    QVERIFY(guide);
    QVERIFY(guide->isVisible());
    QVERIFY(!guide->isModal());
    auto* browser = guide->findChild<QTextBrowser*>();
    QVERIFY(browser);
    QCOMPARE(browser->documentTitle(), QStringLiteral("Quick guide"));
    const QString text = browser->toPlainText();
    for (const char* heading :
         {"The main window", "A spectrum", "Open and save", "Undo", "The database"})
        QVERIFY2(text.contains(QLatin1String(heading)), heading);

    // Every picture is there, at the size the page gives it.
    const QList<Picture> shown = pictures(browser->document());
    QVERIFY(shown.size() >= 2);
    for (const Picture& picture : shown) {
        const QVariant data =
            browser->loadResource(QTextDocument::ImageResource, QUrl(picture.name));
        const QImage image = QImage::fromData(data.toByteArray());
        QVERIFY2(!image.isNull(), qPrintable(picture.name));
        QCOMPARE(image.size(), picture.size);
    }

    // A second time brings the same page up again; Close puts it away.
    fixture.trigger("actionQuickGuide");
    QCOMPARE(fixture.window()->findChildren<QDialog*>(QStringLiteral("quickGuide")).size(), 1);
    guide->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    QVERIFY(!guide->isVisible());
}

QTableWidget* TestHelp::openShortcuts() const
{
    fixture.trigger("actionKeyboardShortcuts");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QDialog*> dialogs =
        fixture.window()->findChildren<QDialog*>(QStringLiteral("keyboardShortcuts"));
    if (dialogs.size() != 1 || !dialogs.first()->isVisible())
        return nullptr;
    return dialogs.first()->findChild<QTableWidget*>();
}

void TestHelp::shortcutsListEveryActionWithAShortcut()
{
    const QTableWidget* table = openShortcuts();
    QVERIFY(table);
    const QStringList rows = rowsOf(table);

    // Every action of the window that has a shortcut, once, by its name
    // without the mnemonic mark.
    QStringList expected;
    const QList<QAction*> actions = fixture.window()->findChildren<QAction*>();
    for (const QAction* action : actions) {
        if (!action->shortcuts().isEmpty())
            expected.append(QString(action->text()).remove(QLatin1Char('&')) +
                            QStringLiteral(" | ") + shortcutText(action));
    }
    QStringList listed;
    for (const QString& row : rows)
        listed.append(row.section(QStringLiteral(" | "), 1));
    expected.sort();
    listed.sort();
    QCOMPARE(listed, expected);

    // Where each is found, in the order of the menus; the two Opens apart.
    QCOMPARE(rows.first(), QStringLiteral("Species | Open | Ctrl+O"));
    QVERIFY(rows.contains(QStringLiteral("Spectrum | Open | Ctrl+Shift+O")));
    QVERIFY(rows.contains(QStringLiteral("Edit | Undo | ") +
                          QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)));
    QVERIFY(rows.contains(QStringLiteral("Help | Quick guide | F1")));
    QVERIFY(rows.contains(QStringLiteral("Tool bar | sup | Ctrl+P")));
    QVERIFY(!rows.join(QLatin1Char('\n')).contains(QStringLiteral("Exit")));
}

void TestHelp::shortcutsFollowTheActions()
{
    // Undo keeps its name while its text names the step.
    auto* model = fixture.window()->findChild<QAbstractItemModel*>();
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("Methane")));
    fixture.window()->document()->setPicture(QImage(4, 4, QImage::Format_RGB32),
                                             QStringLiteral("Paste Picture"));
    QCOMPARE(fixture.window()->findChild<QAction*>(QStringLiteral("actionUndo"))->text(),
             QStringLiteral("Undo Paste Picture"));

    // An action given a shortcut after the window was made is listed too.
    auto* spectrumMenu = fixture.window()->findChild<QMenu*>(QStringLiteral("menuSpectrum"));
    QAction* added = spectrumMenu->addAction(QStringLiteral("&Smooth"));
    added->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+M")));

    const QStringList rows = rowsOf(openShortcuts());
    QVERIFY(rows.contains(QStringLiteral("Spectrum | Smooth | Ctrl+Shift+M")));
    QVERIFY(rows.contains(QStringLiteral("Edit | Undo | ") +
                          QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)));
    // Made anew each time, never two at once.
    QVERIFY(openShortcuts());
}

void TestHelp::about()
{
    const MessageBoxCatcher boxes;
    fixture.trigger("actionAbout");
    QCOMPARE(boxes.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = boxes.boxes().first();
    QCOMPARE(box.title, QStringLiteral("About QUORVEL Entry Edit"));
    QCOMPARE(box.parent.data(), fixture.window());
    QTextDocument shown;
    shown.setHtml(box.text);
    const QString text = shown.toPlainText();
    const QString settings =
        QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL")).fileName();
    const QString recovery =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/recovery";
    for (const QString& expected :
         {QStringLiteral("QUORVEL Entry Edit " PROJECT_VERSION), QString::fromLatin1(qVersion()),
          QStringLiteral("Species v1"), QStringLiteral("Spectrum v1"),
          QStringLiteral("Database v1"), settings, recovery})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
}

void TestHelp::aboutQt()
{
    const MessageBoxCatcher boxes;
    fixture.trigger("actionAboutQt");
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("About Qt"));
    QCOMPARE(boxes.boxes().first().parent.data(), fixture.window());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
