/*
 * Runs SaveFileDialog::getSaveFileName() against a scripted user and checks the path it returns
 * and the question it asks. Each data row gives the name typed, a file already in the folder, the
 * answer to the replace question and the name expected back. The file is written first, then the
 * helpers that answer the message box and the file dialog are set up, because the call returns
 * only once the dialog has been answered.
 */
#include "widgets/savefiledialog.h"

#include "tests/support/filedialoganswerer.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// The save dialog's answer completed with an extension: a completed name
// that is another file already there is taken only when the user agrees to
// replace it.
class TestSaveFileDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so a file written for one row is gone in the next.
    void init();
    void cleanup();

    void completedName_data();
    void completedName();

private:
    // Deleting the object removes the directory with the files in it.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QWidget> parent;
};

namespace {
const QString caption = QStringLiteral("Save Spectrum");

// The completion handed to the dialog: "uv" becomes "uv.txt", while "uv.txt" stays as it is, so
// the rows can tell a completed name from one taken as typed.
QString withText(const QString& typed)
{
    return typed.endsWith(QStringLiteral(".txt")) ? typed : typed + QStringLiteral(".txt");
}
} // namespace

void TestSaveFileDialog::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    parent = std::make_unique<QWidget>();
}

void TestSaveFileDialog::cleanup()
{
    parent.reset();
    folder.reset();
}

void TestSaveFileDialog::completedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    // NoButton stands for a row in which no question may appear.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("taken");

    // Names below the test's folder; an empty typed name cancels the dialog.
    const auto none = QMessageBox::NoButton;
    QTest::addRow("completed, new") << "uv"
                                    << "" << none << "uv.txt";
    // The dialog was given "uv", which is not there; only the completed "uv.txt" is, so the
    // question has to come after completion.
    QTest::addRow("completed, there, replaced") << "uv"
                                                << "uv.txt" << QMessageBox::Yes << "uv.txt";
    QTest::addRow("completed, there, kept") << "uv"
                                            << "uv.txt" << QMessageBox::No << "";
    // The dialog itself asks about the name typed.
    QTest::addRow("as typed, there") << "uv.txt"
                                     << "uv.txt" << none << "uv.txt";
    // Chosen as it is, an old file to replace, say.
    QTest::addRow("as typed, there without extension") << "uv"
                                                       << "uv" << none << "uv";
    QTest::addRow("cancelled") << ""
                               << "" << none << "";
}

void TestSaveFileDialog::completedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, taken);

    if (!existing.isEmpty())
        QVERIFY(TestFiles::write(folder->filePath(existing), "kept"));
    QString name;
    {
        // NoButton is no answer to a box, so Ok takes its place; the count below still demands
        // that no box appeared.
        const MessageBoxCatcher catcher(answer == QMessageBox::NoButton ? QMessageBox::Ok : answer);
        const auto answerer = typed.isEmpty()
                                  ? std::make_unique<FileDialogAnswerer>(FileDialogAnswerer::Cancel)
                                  : std::make_unique<FileDialogAnswerer>(folder->filePath(typed));
        name = SaveFileDialog::getSaveFileName(parent.get(), caption, folder->path(),
                                               QStringLiteral("Text (*.txt)"), withText);
        // One dialog in every row: answering No ends the call and does not open the dialog again.
        QCOMPARE(answerer->dialogs().size(), 1);
        QCOMPARE(catcher.boxes().size(), answer == QMessageBox::NoButton ? 0 : 1);
        if (!catcher.boxes().isEmpty()) {
            const MessageBoxCatcher::Box& box = catcher.boxes().first();
            QCOMPARE(box.title, caption);
            // The name is written out here, so a new row that expects a question must also
            // complete to "uv.txt".
            QCOMPARE(box.text,
                     QStringLiteral("uv.txt already exists.\nDo you want to replace it?"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.parent.data(), parent.get());
        }
    }
    // A refusal or a cancel gives an empty name. It is handled apart because filePath() of an
    // empty name would give the folder itself.
    QCOMPARE(name, taken.isEmpty() ? QString() : folder->filePath(taken));
}

QTEST_MAIN(TestSaveFileDialog)
#include "tst_savefiledialog.moc"
