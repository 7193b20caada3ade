#include "database/createdatabase.h"
#include "ui_createdatabase.h"

#include "species/jsonfilename.h"
#include "widgets/savefiledialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The local ".json" files among what a drag carries, in its order.
QStringList droppedSpeciesFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        const QFileInfo info(url.toLocalFile());
        if (url.isLocalFile() && info.isFile() &&
            info.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
            paths.append(info.absoluteFilePath());
    }
    return paths;
}

} // namespace

CreateDatabase::CreateDatabase(QWidget* parent, std::function<QString()> lastFolder,
                               std::function<QString()> speciesFolder)
    : QDialog(parent), ui(new Ui::CreateDatabase), lastFolder(std::move(lastFolder)),
      speciesFolder(std::move(speciesFolder))
{
    ui->setupUi(this);
    ui->listWidget->installEventFilter(this);

    connect(ui->pushButton, &QPushButton::clicked, this, &CreateDatabase::setDatabase);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &CreateDatabase::setFileList);
    connect(ui->pushButton_3, &QPushButton::clicked, this, &CreateDatabase::clearAll);
    connect(ui->pushButtonRemove, &QPushButton::clicked, this,
            &CreateDatabase::removeSelectedFiles);
    connect(ui->pushButtonMoveUp, &QPushButton::clicked, this, [this] { moveSelectedFiles(-1); });
    connect(ui->pushButtonMoveDown, &QPushButton::clicked, this, [this] { moveSelectedFiles(1); });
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
    const QString folder = speciesFolder ? speciesFolder() : QString();
    dialog.setDirectory(folder.isEmpty() ? lastFolder() : folder);
    dialog.setWindowTitle(tr("Select JSON Files to be added to the database"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    addFiles(dialog.selectedFiles());
}

void CreateDatabase::clearAll()
{
    ui->listWidget->clear();
    ui->label_5->clear();
    databaseFileName.clear();
}

void CreateDatabase::setFiles(const QStringList& paths)
{
    ui->listWidget->clear();
    addFiles(paths);
}

// Each row shows the file name and keeps the path, which its tool tip shows:
// two folders may hold files of the same name.
void CreateDatabase::addFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), ui->listWidget);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
}

void CreateDatabase::removeSelectedFiles()
{
    const QList<QListWidgetItem*> selected = ui->listWidget->selectedItems();
    for (QListWidgetItem* item : selected)
        delete item;
}

void CreateDatabase::moveSelectedFiles(int step)
{
    QListWidget* list = ui->listWidget;
    QList<int> rows;
    for (const QListWidgetItem* item : list->selectedItems())
        rows.append(list->row(item));
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    // The block keeps its order and stops at the end it reaches.
    if ((step < 0 && rows.constFirst() == 0) || (step > 0 && rows.constLast() == list->count() - 1))
        return;
    if (step > 0)
        std::reverse(rows.begin(), rows.end());
    QListWidgetItem* current = list->currentItem();
    for (const int row : std::as_const(rows)) {
        QListWidgetItem* item = list->takeItem(row);
        list->insertItem(row + step, item);
        item->setSelected(true);
    }
    if (current)
        list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
}

void CreateDatabase::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedSpeciesFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CreateDatabase::dropEvent(QDropEvent* event)
{
    const QStringList paths = droppedSpeciesFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    // The files are only named here: a source offering to move them keeps them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    addFiles(paths);
}

bool CreateDatabase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->listWidget && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        removeSelectedFiles();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CreateDatabase::accept()
{
    if (ui->listWidget->count() == 0) {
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
    QStringList paths;
    for (int row = 0; row < ui->listWidget->count(); ++row)
        paths.append(ui->listWidget->item(row)->data(Qt::UserRole).toString());
    return paths;
}

QString CreateDatabase::createfilename() const
{
    return databaseFileName;
}

bool CreateDatabase::iscompact() const
{
    return ui->checkBox->isChecked();
}
