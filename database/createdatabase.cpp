/*
 * Collects the choices for a database in two places: the paths in fileList and databaseFileName,
 * the texts and the compact flag in the widgets themselves. The list and the label show bare file
 * names, so the full paths exist only in the members, and whatever changes a member has to change
 * its widget too. accept() looks at the members, not at what is shown.
 */
#include "database/createdatabase.h"
#include "ui_createdatabase.h"

#include "species/jsonfilename.h"
#include "widgets/savefiledialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <utility>

// The parameter hides the member of the same name: inside this body lastFolder means the
// parameter, which has been moved from. Code added here has to write this->lastFolder.
CreateDatabase::CreateDatabase(QWidget* parent, std::function<QString()> lastFolder)
    : QDialog(parent), ui(new Ui::CreateDatabase), lastFolder(std::move(lastFolder))
{
    // Creates the buttons, so it has to run before the connections below.
    ui->setupUi(this);

    connect(ui->pushButton, &QPushButton::clicked, this, &CreateDatabase::setDatabase);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &CreateDatabase::setFileList);
    connect(ui->pushButton_3, &QPushButton::clicked, this, &CreateDatabase::clearAll);
}

CreateDatabase::~CreateDatabase()
{
    delete ui;
}

void CreateDatabase::setDatabase()
{
    // An earlier choice is the starting point for the next one; the last folder serves only while
    // there is none.
    const QString start = databaseFileName.isEmpty() ? lastFolder() : databaseFileName;
    // A cancelled choice forgets the earlier one. A name typed without an
    // extension is given ".json", which the open dialogs show.
    databaseFileName =
        SaveFileDialog::getSaveFileName(this, tr("Database will be saved to..."), start,
                                        tr("JSON Files (*.json)"), JsonFileName::completed);
    ui->label_5->setText(databaseFileName.isEmpty() ? QString()
                                                    : QFileInfo(databaseFileName).fileName());
}

void CreateDatabase::setFileList()
{
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(tr("JSON Files (*.json)"));
    dialog.setDirectory(lastFolder());
    dialog.setWindowTitle(tr("Select JSON Files to be added to the database"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList selected = dialog.selectedFiles();
    // New paths go after those of earlier calls, and each gets its row at the same index. The
    // order matters, as it becomes the order of the entries.
    for (const QString& path : selected) {
        fileList.append(path);
        ui->listWidget->addItem(QFileInfo(path).fileName());
    }
}

void CreateDatabase::clearAll()
{
    // Empties both members with their widgets; the header texts and the check box keep their
    // state.
    ui->listWidget->clear();
    fileList.clear();
    ui->label_5->clear();
    databaseFileName.clear();
}

void CreateDatabase::accept()
{
    if (fileList.isEmpty()) {
        QMessageBox::warning(this, tr("Error"),
                             tr("At least one species has to be added to the database."));
        return;
    }
    if (databaseFileName.isEmpty()) {
        QMessageBox::warning(this, tr("Error"),
                             tr("Where shall I save the database to? (Click on Set database)"));
        return;
    }
    QDialog::accept();
}

QString CreateDatabase::version() const
{
    return ui->lineEdit->text();
}

QString CreateDatabase::databaseName() const
{
    return ui->lineEdit_2->text();
}

QString CreateDatabase::title() const
{
    return ui->lineEdit_3->text();
}

QStringList CreateDatabase::myfiles() const
{
    return fileList;
}

QString CreateDatabase::createfilename() const
{
    return databaseFileName;
}

bool CreateDatabase::iscompact() const
{
    return ui->checkBox->isChecked();
}
