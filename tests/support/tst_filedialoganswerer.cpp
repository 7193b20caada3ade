/*
 * Checks how FileDialogAnswerer deals with the modal dialogs that QFileDialog's static functions
 * open: it accepts one with the path or paths it was given, or cancels it, and keeps a record of
 * what each dialog was asked for. A static function returns once its dialog is closed, so each
 * test creates the answerer before it opens a dialog and reads the record afterwards. The tests
 * share a folder and a parent widget through members, which init() makes anew for each data row.
 */
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The file dialogs of the toolkit's static functions, answered as the tests
// of every window operation rely on.
class TestFileDialogAnswerer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void acceptsWithThePath_data();
    void acceptsWithThePath();
    void selectsSeveralFiles_data();
    void selectsSeveralFiles();
    void cancels();
    void laterDialogsAreCancelled();
    void leftToItByAMessageBoxCatcher();

private:
    QString ask(QFileDialog::AcceptMode mode);

    // The toolkit's file dialogs keep their history in the settings.
    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QWidget> parent;
};

namespace {
const QString title = QStringLiteral("Choose");
const QString filter = QStringLiteral("JSON files (*.json)");
} // namespace

void TestFileDialogAnswerer::init()
{
    QVERIFY(settings.isValid());
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    parent = std::make_unique<QWidget>();
}

// Also runs after a failed check, so files left by one row are not found by the next.
void TestFileDialogAnswerer::cleanup()
{
    parent.reset();
    folder.reset();
}

// Blocks until the dialog is closed, so an answerer must be alive at the call. A cancelled dialog
// gives an empty string.
QString TestFileDialogAnswerer::ask(QFileDialog::AcceptMode mode)
{
    return mode == QFileDialog::AcceptSave
               ? QFileDialog::getSaveFileName(parent.get(), title, folder->path(), filter)
               : QFileDialog::getOpenFileName(parent.get(), title, folder->path(), filter);
}

void TestFileDialogAnswerer::acceptsWithThePath_data()
{
    QTest::addColumn<QFileDialog::AcceptMode>("mode");
    QTest::addColumn<QString>("relativePath");

    // The last two are what failure tests need: the dialog must not refuse them.
    QTest::addRow("save, new file") << QFileDialog::AcceptSave << "new.json";
    QTest::addRow("save over an existing file") << QFileDialog::AcceptSave << "old.json";
    QTest::addRow("open an existing file") << QFileDialog::AcceptOpen << "old.json";
    // old.json is a regular file here, so nothing can be created below it: the failure has to come
    // from the code that writes, after the dialog was accepted.
    QTest::addRow("save below a regular file") << QFileDialog::AcceptSave << "old.json/new.json";
    QTest::addRow("open a missing file") << QFileDialog::AcceptOpen << "missing.json";
}

void TestFileDialogAnswerer::acceptsWithThePath()
{
    QFETCH(QFileDialog::AcceptMode, mode);
    QFETCH(QString, relativePath);

    // Made for each row, although the rows for a new and a missing file do not use it.
    QFile old(folder->filePath(QStringLiteral("old.json")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    const QString path = folder->filePath(relativePath);

    const FileDialogAnswerer answerer(path);
    QCOMPARE(ask(mode), path);

    QCOMPARE(answerer.dialogs().size(), 1);
    const FileDialogAnswerer::Dialog& dialog = answerer.dialogs().first();
    QCOMPARE(dialog.title, title);
    QCOMPARE(dialog.folder, folder->path());
    QCOMPARE(dialog.nameFilters, QStringList(filter));
    QCOMPARE(dialog.acceptMode, mode);
    QCOMPARE(dialog.parent.data(), parent.get());
}

void TestFileDialogAnswerer::selectsSeveralFiles_data()
{
    QTest::addColumn<QStringList>("names");

    QTest::addRow("one") << QStringList{"b.json"};
    // Not in alphabetical order, so an answer sorted by name would fail.
    QTest::addRow("two, in the order given") << QStringList{"b.json", "a.json"};
    // The space must not split the second name in two.
    QTest::addRow("with a space in a name") << QStringList{"a.json", "c d.json"};
}

void TestFileDialogAnswerer::selectsSeveralFiles()
{
    QFETCH(QStringList, names);

    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // fileName() is the full path given to the constructor, the form in which the dialog's
        // result is compared. The file is closed when the loop turn ends.
        paths.append(file.fileName());
    }

    const FileDialogAnswerer answerer(paths);
    QCOMPARE(QFileDialog::getOpenFileNames(parent.get(), title, folder->path(), filter), paths);
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestFileDialogAnswerer::cancels()
{
    const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
    // A cancelled dialog returns an empty string, but it is recorded like an accepted one.
    QVERIFY(ask(QFileDialog::AcceptOpen).isEmpty());
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestFileDialogAnswerer::laterDialogsAreCancelled()
{
    const QString path = folder->filePath(QStringLiteral("a.json"));
    const FileDialogAnswerer answerer(path);
    QCOMPARE(ask(QFileDialog::AcceptSave), path);
    // The first dialog used up the path, so this one is cancelled; it still counts, which makes
    // two records.
    QVERIFY(ask(QFileDialog::AcceptSave).isEmpty());
    QCOMPARE(answerer.dialogs().size(), 2);
}

void TestFileDialogAnswerer::leftToItByAMessageBoxCatcher()
{
    // The catcher's timer starts first, so it would see the dialog first.
    const MessageBoxCatcher catcher;
    const QString path = folder->filePath(QStringLiteral("a.json"));
    const FileDialogAnswerer answerer(path);

    QCOMPARE(ask(QFileDialog::AcceptSave), path);
    QMessageBox::warning(parent.get(), QStringLiteral("Error"), QStringLiteral("After the dialog"));
    // One box, not two: the file dialog was open while the catcher was active and was not taken
    // for a message box.
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().text, QStringLiteral("After the dialog"));
}

QTEST_MAIN(TestFileDialogAnswerer)
#include "tst_filedialoganswerer.moc"
