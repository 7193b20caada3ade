#include "app/mainwindow.h"
#include "tests/app/mainwindowdriver.h"

#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {
QByteArray speciesFile(const QString& name)
{
    return QJsonDocument(
               QJsonObject{{"Type", "Species v1"}, {"Species", QJsonObject{{"Name", name}}}})
        .toJson();
}

QString savedName(const QString& path)
{
    const QJsonObject document = QJsonDocument::fromJson(TestFiles::read(path)).object();
    return document.value("Species").toObject().value("Name").toString();
}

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
const QByteArray theirs = speciesFile(QStringLiteral("Methane, as another program saved it"));
} // namespace

// A file changed on disk by another program while it is open here: Save asks
// before it writes over that change.
class TestChangeOnDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveAfterAChangeOnDisk_data();
    void saveAfterAChangeOnDisk();
    void promptedSaveAsksToo_data();
    void promptedSaveAsksToo();
    void ownSavesAskNothing();

private:
    void trigger(const char* action) { MainWindowDriver::trigger(window.get(), action); }
    void drop(const QString& path);

    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
    std::unique_ptr<MainWindow> window;
};

void TestChangeOnDisk::initTestCase()
{
    QVERIFY(settings.isValid());
}

void TestChangeOnDisk::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    path = folder->filePath(QStringLiteral("CH4.json"));
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestChangeOnDisk::cleanup()
{
    window.reset();
    folder.reset();
    settings.clear();
}

// As the toolkit hands a drop to the window, which takes drops itself.
void TestChangeOnDisk::drop(const QString& dropped)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(window.get())->event(&event);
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
    QTest::addRow("opened, touched") << "opened"
                                     << "touched"
                                     << ""
                                     << ""
                                     << "ours";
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
        MainWindowDriver::editName(window.get(), "Methane");
        const FileDialogAnswerer dialogs(path);
        trigger("actionSaveSpeciesAs");
    } else {
        QVERIFY(TestFiles::write(path, speciesFile("Methane")));
        if (known == "opened")
            QVERIFY(window->loadSpeciesFile(path));
        else
            drop(path);
    }
    QCOMPARE(window->windowTitle(), MainWindowDriver::title("CH4.json"));
    MainWindowDriver::editName(window.get(), ours);

    if (change == "rewritten")
        QVERIFY(TestFiles::replace(path, theirs));
    else if (change == "touched")
        QVERIFY(TestFiles::touch(path));
    else if (change == "same bytes renamed")
        QVERIFY(TestFiles::replace(path, TestFiles::read(path)));
    else if (change == "deleted")
        QVERIFY(QFile::remove(path));

    const QString otherPath = folder->filePath(QStringLiteral("CH4-mine.json"));
    {
        const MessageBoxCatcher boxes(QStringList{answer});
        const FileDialogAnswerer dialogs(otherPath);
        trigger("actionSaveSpecies");
        QCOMPARE(dialogs.dialogs().size(), answer == "Save As…" ? 1 : 0);
        if (box.isEmpty()) {
            QVERIFY(boxes.boxes().isEmpty());
        } else {
            QCOMPARE(boxes.boxes().size(), 1);
            const MessageBoxCatcher::Box& shown = boxes.boxes().first();
            const ExpectedBox expected = expectedBox(box, path);
            QCOMPARE(shown.icon, QMessageBox::Question);
            QCOMPARE(shown.parent.data(), window.get());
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
        QCOMPARE(window->windowTitle(), MainWindowDriver::title("CH4-mine.json"));
    } else {
        QCOMPARE(window->windowTitle(), MainWindowDriver::title("CH4.json", answer == "Cancel"));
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
    QVERIFY(window->loadSpeciesFile(path));
    MainWindowDriver::editName(window.get(), ours);
    QVERIFY(TestFiles::replace(path, theirs));

    {
        const MessageBoxCatcher boxes(QStringList{"Save", answer});
        trigger("actionExit");
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(boxes.boxes().last().text, "The file was changed on disk.");
    }
    QCOMPARE(window->isVisible(), !closed);
    if (closed) {
        QCOMPARE(savedName(path), ours);
    } else {
        QCOMPARE(TestFiles::read(path), theirs);
        QCOMPARE(window->windowTitle(), MainWindowDriver::title("CH4.json", true));
    }
}

void TestChangeOnDisk::ownSavesAskNothing()
{
    QVERIFY(TestFiles::write(path, speciesFile("Methane")));
    QVERIFY(window->loadSpeciesFile(path));
    const MessageBoxCatcher boxes;
    for (const QString& name : QStringList{"Methane, edited", "Methane, edited again"}) {
        MainWindowDriver::editName(window.get(), name);
        trigger("actionSaveSpecies");
        QCOMPARE(savedName(path), name);
    }
    QVERIFY(boxes.boxes().isEmpty());
}

QTEST_MAIN(TestChangeOnDisk)
#include "tst_changeondisk.moc"
