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
#include <QMimeData>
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
    void removeAndMoveSelectedFiles_data();
    void removeAndMoveSelectedFiles();
    void droppedSpeciesFilesAreAdded();
    void setFilesReplacesTheList();
    void addSpeciesStartsInTheSpeciesFolder_data();
    void addSpeciesStartsInTheSpeciesFolder();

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
    QCOMPARE(child<QPushButton>(dialog, "pushButtonRemove")->text(), "Remove");
    QCOMPARE(child<QPushButton>(dialog, "pushButtonMoveUp")->text(), "Move up");
    QCOMPARE(child<QPushButton>(dialog, "pushButtonMoveDown")->text(), "Move down");
    QCOMPARE(child<QCheckBox>(dialog, "checkBox")->text(), "Compact");
    QVERIFY(!child<QCheckBox>(dialog, "checkBox")->isChecked());
    QCOMPARE(child<QListWidget>(dialog, "listWidget")->count(), 0);
    const auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);

    const auto* form = child<QFormLayout>(dialog, "formLayout");
    QCOMPARE(form->contentsMargins().right(), 0);
    QCOMPARE(form->contentsMargins().bottom(), 0);
    QCOMPARE(form->rowCount(), 7);
    QCOMPARE(form->itemAt(3, QFormLayout::FieldRole)->layout()->objectName(), "horizontalLayout_2");
    QCOMPARE(form->itemAt(4, QFormLayout::LabelRole)->widget()->objectName(), "checkBox");
    QCOMPARE(form->itemAt(5, QFormLayout::FieldRole)->widget()->objectName(), "listWidget");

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

// Files a, b, c, d, e; the selected rows, then one action: the list after it
// (and the files compiled follow it).
void TestCreateDatabase::removeAndMoveSelectedFiles_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    QTest::addRow("Remove button, one") << QList<int>{2} << "remove"
                                        << "abde";
    QTest::addRow("Remove button, several apart") << QList<int>{0, 3} << "remove"
                                                  << "bce";
    QTest::addRow("Delete key") << QList<int>{1, 2} << "delete"
                                << "ade";
    QTest::addRow("remove with nothing selected") << QList<int>{} << "remove"
                                                  << "abcde";
    QTest::addRow("up") << QList<int>{2} << "up"
                        << "acbde";
    QTest::addRow("up, a block keeps its order") << QList<int>{2, 3} << "up"
                                                 << "acdbe";
    QTest::addRow("up, rows apart") << QList<int>{1, 3} << "up"
                                    << "badce";
    QTest::addRow("up at the top stays") << QList<int>{0, 2} << "up"
                                         << "abcde";
    QTest::addRow("down") << QList<int>{2} << "down"
                          << "abdce";
    QTest::addRow("down, a block keeps its order") << QList<int>{1, 2} << "down"
                                                   << "adbce";
    QTest::addRow("down at the bottom stays") << QList<int>{2, 4} << "down"
                                              << "abcde";
}

void TestCreateDatabase::removeAndMoveSelectedFiles()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, action);
    QFETCH(QString, expected);

    const QDir dir(lastFolder);
    QStringList paths;
    for (const char* name : {"a", "b", "c", "d", "e"})
        paths.append(SpeciesFixtures::write(dir, name));
    addSpecies(paths);
    auto* list = child<QListWidget>(dialog, "listWidget");
    for (const int row : std::as_const(selected))
        list->item(row)->setSelected(true);

    if (action == "delete") {
        dialog->show();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        const char* button = action == "remove" ? "pushButtonRemove"
                             : action == "up"   ? "pushButtonMoveUp"
                                                : "pushButtonMoveDown";
        child<QPushButton>(dialog, button)->click();
    }

    QStringList names;
    QStringList files;
    for (const QChar name : expected) {
        names.append(QString(name) + ".json");
        files.append(dir.filePath(QString(name) + ".json"));
    }
    QCOMPARE(rows(dialog), names);
    QCOMPARE(dialog->myfiles(), files);
    // What moved stays selected, so that it can move on.
    if (action == "up" || action == "down")
        QCOMPARE(list->selectedItems().size(), selected.size());
}

// A drag of files over the list reaches the dialog, which takes the species
// files among them and leaves the rest; a drag without any is refused.
void TestCreateDatabase::droppedSpeciesFilesAreAdded()
{
    const QDir dir(lastFolder);
    const QString neon = SpeciesFixtures::write(dir, "Neon");
    const QString argon = SpeciesFixtures::write(dir, "Argon");
    const QString text = dir.filePath("notes.txt");
    QVERIFY(TestFiles::write(text, "not a species"));
    addSpecies({neon});
    dialog->show();

    auto* list = child<QListWidget>(dialog, "listWidget");
    QWidget* target = dialog->childAt(list->mapTo(dialog, list->rect().center()));
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    QCOMPARE(target, dialog);

    const auto drag = [&](const QList<QUrl>& urls, bool drop) {
        QMimeData data;
        data.setUrls(urls);
        if (!drop) {
            QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &data,
                                  Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            static_cast<QObject*>(target)->event(&enter);
            return enter.isAccepted();
        }
        QDropEvent event(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
        event.setAccepted(false);
        static_cast<QObject*>(target)->event(&event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };
    const QList<QUrl> refused{QUrl::fromLocalFile(text),
                              QUrl::fromLocalFile(dir.filePath("gone.json")),
                              QUrl("https://example.org/x.json")};
    QVERIFY(!drag(refused, false));
    QVERIFY(!drag(refused, true));
    QCOMPARE(dialog->myfiles(), QStringList{neon});

    const QList<QUrl> taken{QUrl::fromLocalFile(argon), QUrl::fromLocalFile(text),
                            QUrl::fromLocalFile(neon)};
    QVERIFY(drag(taken, false));
    QVERIFY(drag(taken, true));
    QCOMPARE(dialog->myfiles(), QStringList({neon, argon, neon}));
    QCOMPARE(rows(dialog), QStringList({"Neon.json", "Argon.json", "Neon.json"}));
}

void TestCreateDatabase::setFilesReplacesTheList()
{
    const QDir dir(lastFolder);
    const QString neon = SpeciesFixtures::write(dir, "Neon");
    const QString argon = SpeciesFixtures::write(dir, "Argon");
    addSpecies({neon});
    const QString output = folder->filePath(QStringLiteral("database.json"));
    chooseDatabase(output);

    dialog->setFiles({argon, neon, argon});
    QCOMPARE(dialog->myfiles(), QStringList({argon, neon, argon}));
    QCOMPARE(rows(dialog), QStringList({"Argon.json", "Neon.json", "Argon.json"}));
    QCOMPARE(child<QListWidget>(dialog, "listWidget")->item(1)->toolTip(), neon);
    QCOMPARE(dialog->createfilename(), output);
}

void TestCreateDatabase::addSpeciesStartsInTheSpeciesFolder_data()
{
    QTest::addColumn<QString>("speciesFolder");
    QTest::addColumn<bool>("inSpeciesFolder");

    QTest::addRow("a species folder") << "species" << true;
    QTest::addRow("none: the last folder") << "" << false;
}

// "Set database" keeps starting in the last folder.
void TestCreateDatabase::addSpeciesStartsInTheSpeciesFolder()
{
    QFETCH(QString, speciesFolder);
    QFETCH(bool, inSpeciesFolder);

    const QString species = speciesFolder.isEmpty() ? QString() : folder->filePath(speciesFolder);
    if (!species.isEmpty())
        QVERIFY(QDir(folder->path()).mkpath(speciesFolder));
    auto* other = new CreateDatabase(
        parent.get(), [this] { return lastFolder; }, [species] { return species; });
    const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
    other->setFileList();
    other->setDatabase();
    QCOMPARE(answerer.dialogs().size(), 2);
    QCOMPARE(answerer.dialogs().at(0).folder, inSpeciesFolder ? species : lastFolder);
    QCOMPARE(answerer.dialogs().at(1).folder, lastFolder);
}

// Widgets need the QApplication that this macro makes. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestCreateDatabase)
#include "tst_createdatabase.moc"
