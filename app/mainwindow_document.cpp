// The main window's document: species files opened and saved, the document
// cleared, and the save prompt that guards every operation dropping changes.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "species/fileidentity.h"
#include "species/speciesfile.h"
#include "species/speciesmodel.h"
#include "species/watchedfile.h"
#include "spectrum/spectrumenvelope.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/filechangedbar.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {
// The wait cursor for as long as it lives, so that no way out of a load
// leaves it behind.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A refusal's text: its own line, then why the file is no species file,
// with the way to open the spectrum file given in its place.
QString withProblem(const QString& text, const QJsonObject& document, const QString& problem)
{
    QString reason = problem;
    if (SpectrumEnvelope::holdsSpectrum(document))
        reason += MainWindow::tr(": open it with Spectrum > Open");
    return text + QLatin1Char('\n') + reason;
}

enum class DiskAnswer
{
    Write,
    SaveAs,
    Cancel
};

// Whether Save may write over a file that is not what was read or saved
// here: the user decides, and by default it stays as it is.
DiskAnswer askAboutChangeOnDisk(QWidget* parent, const QString& path, FileIdentity::Change change)
{
    const bool missing = change == FileIdentity::Missing;
    QMessageBox box(QMessageBox::Question,
                    missing ? MainWindow::tr("File Deleted") : MainWindow::tr("File Changed"),
                    missing ? MainWindow::tr("The file was deleted on disk.")
                            : MainWindow::tr("The file was changed on disk."),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(
        missing ? MainWindow::tr("%1 is no longer there: it was deleted or moved since it was "
                                 "opened or saved here. Save writes it again.")
                      .arg(path)
                : MainWindow::tr("%1 was changed since it was opened or saved here. Overwriting "
                                 "it loses that change.")
                      .arg(path));
    // Writing a file that is gone loses nothing, so that is the default
    // there; over another program's change, keeping the file is.
    QPushButton* write = missing
                             ? box.addButton(QMessageBox::Save)
                             : box.addButton(MainWindow::tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* saveAs = box.addButton(MainWindow::tr("Save As…"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(missing ? write : cancel);
    box.exec();
    if (box.clickedButton() == write)
        return DiskAnswer::Write;
    if (box.clickedButton() == saveAs)
        return DiskAnswer::SaveAs;
    return DiskAnswer::Cancel;
}
} // namespace

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->setAccepted(promptToSaveChanges());
}

bool MainWindow::promptToSaveChanges()
{
    commitFocusedField();
    if (!isModified)
        return true;

    QMessageBox box;
    box.setText(tr("The species has been modified."));
    box.setInformativeText(tr("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // Only changes that reached the disk may be dropped by the caller.
        return saveSpecies();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::cleanUp()
{
    if (!promptToSaveChanges())
        return;

    abandonImageDownload();
    closeAllSpectrumWindows();
    currentFilePath.clear();
    watchFile(FileIdentity());
    unreadDocumentMembers = QJsonObject();
    for (int column = 0; column < speciesModel->columnCount(); ++column)
        speciesModel->setData(speciesModel->index(0, column), QVariant(), Qt::EditRole);
    speciesModel->startNewDocument();
    mapper->toFirst();
    updateWindowTitle(false);
    clearDocumentFindings();
    statusBar()->clearMessage();
}

void MainWindow::loadSpeciesFromFile()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Species JSON File"),
                                                          lastfolder(), jsonFilter());
    if (!fileName.isEmpty())
        loadSpeciesFile(fileName);
}

bool MainWindow::loadSpeciesFile(const QString& fileName)
{
    if (!promptToSaveChanges())
        return false;
    if (!QFileInfo::exists(fileName)) {
        QMessageBox::warning(this, tr("File Not Found"),
                             tr("The file %1 does not exist.").arg(fileName));
        return false;
    }
    if (!isWithinFileSizeLimit(fileName))
        return false;
    // Read once: the document whose type is checked is the one loaded.
    bool cancelled = false;
    QString problem;
    FileIdentity identity;
    const QJsonObject document =
        readSpeciesDocument(fileName, nullptr, &problem, &cancelled, &identity);
    if (cancelled)
        return false;
    if (!SpeciesFile::isSpeciesDocument(document)) {
        QMessageBox::warning(
            this, tr("Invalid Species File"),
            withProblem(tr("The file %1 is not a valid species file.").arg(fileName), document,
                        problem));
        return false;
    }

    // A load refused or cancelled leaves the document as it was.
    if (!loadSpeciesDocument(document))
        return false;
    currentFilePath = fileName;
    watchFile(identity);
    updateWindowTitle(false);
    setlastfolder(fileName);
    checkOpenDocument();
    return true;
}

// A field reaches its model when it loses the focus. Saving, closing or
// replacing the document while the cursor is still in a field must not lose
// what was typed there, so that field is taken up first, by whichever form's
// mapper binds it: the species form's or a spectrum window's.
void MainWindow::commitFocusedField()
{
    QWidget* const field = QApplication::focusWidget();
    for (QWidget* owner = field; owner; owner = owner->parentWidget()) {
        const QList<QDataWidgetMapper*> mappers =
            owner->findChildren<QDataWidgetMapper*>(Qt::FindDirectChildrenOnly);
        for (QDataWidgetMapper* fieldMapper : mappers) {
            if (fieldMapper->mappedSection(field) >= 0) {
                emit fieldMapper->itemDelegate()->commitData(field);
                return;
            }
        }
    }
}

bool MainWindow::isValidSpeciesFile(const QString& fileName, const std::atomic_bool* stop)
{
    return SpeciesFile::isSpeciesFile(fileName, nullptr, stop);
}

bool MainWindow::saveSpecies()
{
    if (currentFilePath.isEmpty())
        return saveSpeciesAs();
    // A file never read or saved here is one the Save as dialog asked about.
    const FileIdentity::Change change = watchedFile->recheck(currentFilePath);
    if (change == FileIdentity::Unchanged)
        return saveSpeciesToFile();
    switch (askAboutChangeOnDisk(this, currentFilePath, change)) {
    case DiskAnswer::Write:
        return saveSpeciesToFile();
    case DiskAnswer::SaveAs:
        return saveSpeciesAs();
    case DiskAnswer::Cancel:
        break;
    }
    return false;
}

bool MainWindow::saveSpeciesAs()
{
    const QString start = currentFilePath.isEmpty() ? lastfolder() : currentFilePath;
    const QString fileName = askJsonSaveName(tr("Save Species JSON File"), start);
    if (fileName.isEmpty())
        return false;
    // A save that fails leaves the document under its old name, which the
    // title shows and the next Save writes to.
    const QString oldPath = currentFilePath;
    currentFilePath = fileName;
    if (!saveSpeciesToFile()) {
        currentFilePath = oldPath;
        return false;
    }
    setlastfolder(fileName);
    return true;
}

bool MainWindow::loadJSONSpecies(const QString& fileName)
{
    bool opened = false;
    bool cancelled = false;
    QString problem;
    FileIdentity identity;
    const QJsonObject document =
        readSpeciesDocument(fileName, &opened, &problem, &cancelled, &identity);
    if (cancelled)
        return false;
    if (!opened) {
        QMessageBox::warning(this, tr("Error"), tr("Could not open file for reading"));
        return false;
    }
    if (!SpeciesFile::isSpeciesDocument(document)) {
        QMessageBox::critical(
            this, tr("Error"),
            withProblem(tr("Species not found in JSON file. Load aborted."), document, problem));
        return false;
    }
    if (!loadSpeciesDocument(document))
        return false;
    watchFile(identity);
    return true;
}

bool MainWindow::loadSpeciesDocument(const QJsonObject& document)
{
    const QList<QJsonObject> records = SpeciesFile::spectrumRecords(document);
    if (!isWithinSpectrumCountLimit(records) || !isWithinSpectrumLimit(records) ||
        !isWithinTextLimit(document))
        return false;

    const WaitCursor waitCursor;
    bool cancelled = false;
    const QList<SpectrumWindow*> windows = buildSpectrumWindows(records, &cancelled);
    if (cancelled)
        return false;
    // The changes were saved or discarded before; Clean must not ask again.
    isModified = false;
    cleanUp();
    speciesModel->loadFromJson(document.value(QStringLiteral("Species")).toObject());
    unreadDocumentMembers = SpeciesFile::unreadMembers(document);
    // Said where it does not stop a walk through a folder; the checker's
    // findings name it too.
    const QString pictureFault = speciesModel->unreadPictureFault();
    if (!pictureFault.isEmpty())
        statusBar()->showMessage(tr("Picture not read: %1. A save keeps it as it is in the file "
                                    "until it is replaced or cleared.")
                                     .arg(pictureFault));
    addSpectrumWindowsToMdiArea(windows);
    return true;
}

bool MainWindow::saveSpeciesToFile()
{
    commitFocusedField();
    const QJsonDocument document(speciesDocument());
    FileIdentity written;
    if (!writeJsonFile(currentFilePath, document, tr("Could not open file for writing."), &written))
        return false;
    // What was just written is no change by another program.
    watchFile(written);
    updateWindowTitle(false);
    showDocumentFindings(document.object());
    return true;
}

void MainWindow::watchFile(const FileIdentity& identity)
{
    watchedFile->watch(identity);
    fileChangedBar->hide();
}

void MainWindow::showChangeOnDisk()
{
    const QString name = QFileInfo(watchedFile->path()).fileName();
    switch (watchedFile->change()) {
    case FileIdentity::Unchanged:
        fileChangedBar->hide();
        break;
    case FileIdentity::Changed:
        fileChangedBar->showNotice(
            isModified ? tr("The file %1 was changed on disk. Reloading it loses the changes not "
                            "saved here.")
                             .arg(name)
                       : tr("The file %1 was changed on disk.").arg(name),
            true);
        break;
    case FileIdentity::Missing:
        fileChangedBar->showNotice(
            tr("The file %1 was deleted on disk. Save writes it again.").arg(name), false);
        break;
    }
}

QJsonObject MainWindow::speciesDocument() const
{
    QList<QJsonObject> spectra;
    const QList<QMdiSubWindow*> subWindows = ui->mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (const QMdiSubWindow* subWindow : subWindows) {
        if (const auto* spectrum = qobject_cast<const SpectrumWindow*>(subWindow->widget()))
            spectra.append(spectrum->toJson());
    }
    return SpeciesFile::compose(speciesModel->toJson(), spectra, unreadDocumentMembers);
}
