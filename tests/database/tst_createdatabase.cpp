/*
 * Drives the database creation dialog through its widgets and public methods, and checks what it
 * shows, returns and refuses. init() gives a test a fresh temporary folder, a hidden parent widget
 * and a dialog, and cleanup() removes them again. File dialogs and message boxes are handled by
 * scoped helper objects, which have to exist before the click or call that opens a box and are
 * asked afterwards what they saw. Widgets are found by object name, so these names are a contract
 * between the form and the tests.
 */
#include "database/createdatabase.h"
#include "tests/database/speciesfixtures.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The texts differ so that a test can tell which check of accept() answered. With neither species
// nor path, this one is expected and the path message must not show.
const QString speciesMessage =
    QStringLiteral("At least one species has to be added to the database.");
const QString pathMessage =
    QStringLiteral("Where shall I save the database to? (Click on Set database)");

// The search goes through nested children and needs both type and name to match, otherwise
// findChild() gives null. Callers use the result at once, so a widget renamed in the form has to
// be renamed here too.
template<typename T>
T* child(const QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Reads what the user sees rather than myfiles(): rows hold bare file names, while myfiles() holds
// full paths.
QStringList rows(const QWidget* dialog)
{
    QStringList texts;
    const auto* list = child<QListWidget>(dialog, "listWidget");
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

} // namespace

// Qt Test runs the private slots in order and calls init() and cleanup() around them, once per
// data row where a _data slot fills a table. No test can therefore rely on the state another one
// left.
class TestCreateDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formAsBuilt();
    void acceptChecksInOrder_data();
    void acceptChecksInOrder();
    void cancelClosesWithoutChecks_data();
    void cancelClosesWithoutChecks();
    void setDatabaseTakesTheChosenPath();
    void cancelledSecondSetDatabaseForgetsThePath();
    void addSpeciesAppendsInOrder();
    void cancelledAddSpeciesChangesNothing();
    void sameNamesFromTwoFoldersShowTwice();
    void clearFilesForgetsThePathAndKeepsTheHeader();

private:
    void chooseDatabase(const QString& path);
    void addSpecies(const QStringList& paths);

    // The toolkit's file dialogs keep their history in the settings.
    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    // Read by the dialog through a lambda that captures this, so the value is looked up when the
    // dialog asks for it.
    QString lastFolder;
    // Owns the dialog as its Qt child.
    std::unique_ptr<QWidget> parent;
    // Not owning: valid from init() until the parent is deleted.
    CreateDatabase* dialog = nullptr;
};

// A failed QVERIFY here makes Qt Test skip the test function, so tests may take the folder and the
// dialog as given.
void TestCreateDatabase::init()
{
    QVERIFY(settings.isValid());
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // A subfolder of its own keeps the start folder apart from the places where databases are
    // saved, so the two can't be mixed up in a comparison.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("last")));
    lastFolder = folder->filePath(QStringLiteral("last"));
    parent = std::make_unique<QWidget>();
    dialog = new CreateDatabase(parent.get(), [this] { return lastFolder; });
}

// The order matters: deleting the parent deletes the dialog, the pointer is cleared because it now
// dangles, and the folder goes once no dialog is left to use it.
void TestCreateDatabase::cleanup()
{
    parent.reset();
    dialog = nullptr;
    folder.reset();
}

// Goes through the button, so its connection is tested as well. A failed QCOMPARE leaves only this
// helper: the test is marked as failed, but the calling function runs on.
void TestCreateDatabase::chooseDatabase(const QString& path)
{
    // Made before the click, because the file dialog opens inside it, and gone at the end of the
    // helper, so it can't answer a later dialog.
    const FileDialogAnswerer answerer(path);
    child<QPushButton>(dialog, "pushButton")->click();
    QCOMPARE(answerer.dialogs().size(), 1);
}

// Several paths stand for several files picked in one dialog, which is why one dialog is expected
// however long the list is.
void TestCreateDatabase::addSpecies(const QStringList& paths)
{
    const FileDialogAnswerer answerer(paths);
    child<QPushButton>(dialog, "pushButton_2")->click();
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestCreateDatabase::formAsBuilt()
{
    QCOMPARE(dialog->objectName(), "CreateDatabase");
    QCOMPARE(dialog->windowTitle(), "Create database");
    QCOMPARE(dialog->size(), QSize(724, 495));
    QCOMPARE(dialog->parentWidget(), parent.get());

    // The last label is empty because it shows the name of the chosen database, and none is chosen
    // yet.
    const struct
    {
        const char* name;
        const char* text;
    } labels[] = {{"label", "Database version:"},
                  {"label_2", "Data release:"},
                  {"label_3", "Title:"},
                  {"label_4", "Files:"},
                  {"label_5", ""}};
    for (const auto& label : labels)
        QCOMPARE(child<QLabel>(dialog, label.name)->text(), label.text);
    QCOMPARE(child<QLineEdit>(dialog, "lineEdit")->text(), "1.0");
    QCOMPARE(child<QLineEdit>(dialog, "lineEdit_2")->text(), "3.0");
    QCOMPARE(child<QLineEdit>(dialog, "lineEdit_3")->text(),
             "Compendium of photoelectron and photoion spectra");
    QCOMPARE(child<QPushButton>(dialog, "pushButton")->text(), "Set database");
    QCOMPARE(child<QPushButton>(dialog, "pushButton_2")->text(), "Add species");
    QCOMPARE(child<QPushButton>(dialog, "pushButton_3")->text(), "Clear files");
    QCOMPARE(child<QCheckBox>(dialog, "checkBox")->text(), "Compact");
    QVERIFY(!child<QCheckBox>(dialog, "checkBox")->isChecked());
    QCOMPARE(child<QListWidget>(dialog, "listWidget")->count(), 0);
    const auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);

    // Rows count from 0, so the six rows end at 5. The field of row 3 is a nested layout and not a
    // widget, hence layout() there and widget() for the other two.
    const auto* form = child<QFormLayout>(dialog, "formLayout");
    QCOMPARE(form->contentsMargins().right(), 0);
    QCOMPARE(form->contentsMargins().bottom(), 0);
    QCOMPARE(form->rowCount(), 6);
    QCOMPARE(form->itemAt(3, QFormLayout::FieldRole)->layout()->objectName(), "horizontalLayout_2");
    QCOMPARE(form->itemAt(4, QFormLayout::LabelRole)->widget()->objectName(), "checkBox");
    QCOMPARE(form->itemAt(5, QFormLayout::FieldRole)->widget()->objectName(), "listWidget");

    // The getters have to agree with the fields checked above: version() gives the first line
    // edit, databaseName() the second and title() the third.
    QCOMPARE(dialog->version(), "1.0");
    QCOMPARE(dialog->databaseName(), "3.0");
    QCOMPARE(dialog->title(), "Compendium of photoelectron and photoion spectra");
    QVERIFY(dialog->myfiles().isEmpty());
    QVERIFY(dialog->createfilename().isEmpty());
    QVERIFY(!dialog->iscompact());
}

// The four combinations of species and path. An empty message marks the row in which Ok is
// accepted.
void TestCreateDatabase::acceptChecksInOrder_data()
{
    QTest::addColumn<bool>("withSpecies");
    QTest::addColumn<bool>("withPath");
    QTest::addColumn<QString>("message");

    QTest::addRow("nothing chosen: only the species message") << false << false << speciesMessage;
    QTest::addRow("path but no species") << false << true << speciesMessage;
    QTest::addRow("species but no path") << true << false << pathMessage;
    QTest::addRow("both: accepted") << true << true << QString();
}

void TestCreateDatabase::acceptChecksInOrder()
{
    QFETCH(bool, withSpecies);
    QFETCH(bool, withPath);
    QFETCH(QString, message);

    if (withSpecies)
        addSpecies({SpeciesFixtures::write(QDir(lastFolder), "Neon")});
    if (withPath)
        chooseDatabase(folder->filePath(QStringLiteral("database.json")));
    // Taken before Ok is clicked, to show below that a refusal leaves the list as it was.
    const QStringList files = dialog->myfiles();
    // Visibility tells a closed dialog from one kept open, so it has to be shown first.
    dialog->show();

    const MessageBoxCatcher catcher;
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();

    if (message.isEmpty()) {
        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        return;
    }
    // One box even when both choices are missing: the first failed check ends accept().
    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().constFirst();
    QCOMPARE(box.title, "Error");
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::Ok);
    QCOMPARE(box.parent.data(), dialog);
    // Kept open with all its values.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->myfiles(), files);
}

void TestCreateDatabase::cancelClosesWithoutChecks_data()
{
    QTest::addColumn<bool>("escape");

    QTest::addRow("Cancel button") << false;
    QTest::addRow("Escape key") << true;
}

// Nothing is chosen here, a state in which Ok would show a message, so the absence of boxes proves
// that cancelling skips the checks.
void TestCreateDatabase::cancelClosesWithoutChecks()
{
    QFETCH(bool, escape);

    dialog->show();
    const MessageBoxCatcher catcher;
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(catcher.boxes().isEmpty());
    // Rejected is also the result of a dialog nobody has answered yet, so it takes the visibility
    // check as well to show that the dialog closed.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
}

void TestCreateDatabase::setDatabaseTakesTheChosenPath()
{
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("out")));
    const QString path = folder->filePath(QStringLiteral("out/database.json"));
    {
        // The inner scope ends this answerer before the next one is made for the second dialog.
        const FileDialogAnswerer answerer(path);
        dialog->setDatabase();
        QCOMPARE(answerer.dialogs().size(), 1);
        const FileDialogAnswerer::Dialog& asked = answerer.dialogs().constFirst();
        QCOMPARE(asked.title, "Database will be saved to...");
        QCOMPARE(asked.folder, lastFolder);
        QCOMPARE(asked.nameFilters, QStringList{"JSON Files (*.json)"});
        QCOMPARE(asked.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(asked.parent.data(), dialog);
    }
    // The full path is kept, but the label shows its last part only: ".../out/database.json"
    // becomes "database.json".
    QCOMPARE(dialog->createfilename(), path);
    QCOMPARE(child<QLabel>(dialog, "label_5")->text(), "database.json");

    // The next choice starts at the chosen file; a name typed without an
    // extension is given ".json".
    const FileDialogAnswerer answerer(folder->filePath(QStringLiteral("out/other")));
    dialog->setDatabase();
    // No longer lastFolder: the earlier choice out/database.json has moved the start to "out".
    QCOMPARE(answerer.dialogs().constFirst().folder, folder->filePath(QStringLiteral("out")));
    QCOMPARE(dialog->createfilename(), folder->filePath(QStringLiteral("out/other.json")));
    QCOMPARE(child<QLabel>(dialog, "label_5")->text(), "other.json");
}

// Cancelling here drops the earlier path, unlike cancelling the species dialog, which keeps the
// list.
void TestCreateDatabase::cancelledSecondSetDatabaseForgetsThePath()
{
    // Without a species, accept() would stop at its first check and the path message would not be
    // reached.
    addSpecies({SpeciesFixtures::write(QDir(lastFolder), "Neon")});
    chooseDatabase(folder->filePath(QStringLiteral("database.json")));
    {
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        dialog->setDatabase();
        QCOMPARE(answerer.dialogs().size(), 1);
    }
    QVERIFY(dialog->createfilename().isEmpty());
    QVERIFY(child<QLabel>(dialog, "label_5")->text().isEmpty());

    const MessageBoxCatcher catcher;
    dialog->accept();
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().constFirst().text, pathMessage);
}

void TestCreateDatabase::addSpeciesAppendsInOrder()
{
    const QDir dir(lastFolder);
    const QString neon = SpeciesFixtures::write(dir, "Neon");
    const QString argon = SpeciesFixtures::write(dir, "Argon");
    {
        const FileDialogAnswerer answerer(QStringList{neon});
        dialog->setFileList();
        const FileDialogAnswerer::Dialog& asked = answerer.dialogs().constFirst();
        QCOMPARE(asked.title, "Select JSON Files to be added to the database");
        QCOMPARE(asked.folder, lastFolder);
        QCOMPARE(asked.nameFilters, QStringList{"JSON Files (*.json)"});
        QCOMPARE(asked.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(asked.parent.data(), dialog);
    }
    // Added again: listed again, after the others.
    addSpecies({argon, neon});

    // The second dialog's files follow in the order it gave them, and the repeated path is kept:
    // neon, then argon and neon.
    QCOMPARE(dialog->myfiles(), QStringList({neon, argon, neon}));
    QCOMPARE(rows(dialog), QStringList({"Neon.json", "Argon.json", "Neon.json"}));
}

void TestCreateDatabase::cancelledAddSpeciesChangesNothing()
{
    const QString neon = SpeciesFixtures::write(QDir(lastFolder), "Neon");
    addSpecies({neon});
    {
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        dialog->setFileList();
        QCOMPARE(answerer.dialogs().size(), 1);
    }
    QCOMPARE(dialog->myfiles(), QStringList{neon});
    QCOMPARE(rows(dialog), QStringList{"Neon.json"});
}

void TestCreateDatabase::sameNamesFromTwoFoldersShowTwice()
{
    // One folder can't hold two files called Neon.json, so the second needs another.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("other")));
    const QString first = SpeciesFixtures::write(QDir(lastFolder), "Neon");
    const QString second = SpeciesFixtures::write(QDir(folder->filePath("other")), "Neon");

    addSpecies({first});
    addSpecies({second});
    // The paths differ while the rows read the same; only myfiles() tells the two apart.
    QCOMPARE(dialog->myfiles(), QStringList({first, second}));
    QCOMPARE(rows(dialog), QStringList({"Neon.json", "Neon.json"}));
}

void TestCreateDatabase::clearFilesForgetsThePathAndKeepsTheHeader()
{
    addSpecies({SpeciesFixtures::write(QDir(lastFolder), "Neon")});
    chooseDatabase(folder->filePath(QStringLiteral("database.json")));
    // The values differ from the form's defaults, so a clear that reset them would show: "2.0"
    // would turn back into "1.0", and the empty title into the long one.
    child<QLineEdit>(dialog, "lineEdit")->setText("2.0");
    child<QLineEdit>(dialog, "lineEdit_2")->setText("4.1");
    child<QLineEdit>(dialog, "lineEdit_3")->setText("");
    child<QCheckBox>(dialog, "checkBox")->setChecked(true);

    child<QPushButton>(dialog, "pushButton_3")->click();

    QVERIFY(dialog->myfiles().isEmpty());
    QVERIFY(rows(dialog).isEmpty());
    QVERIFY(dialog->createfilename().isEmpty());
    QVERIFY(child<QLabel>(dialog, "label_5")->text().isEmpty());
    QCOMPARE(dialog->version(), "2.0");
    QCOMPARE(dialog->databaseName(), "4.1");
    QCOMPARE(dialog->title(), "");
    QVERIFY(dialog->iscompact());
}

// Widgets need the QApplication that this macro makes. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestCreateDatabase)
#include "tst_createdatabase.moc"
