// The main window's document: species files opened and saved, the document
// cleared, and the save prompt that guards every operation dropping changes.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/loadprogress.h"

#include "document/recoverykeeper.h"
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
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace {
// How long "Saved" stays before the status bar says again what it said
// before the save.
constexpr int savedMessageMs = 5000;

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
QString withProblem(const QString& text, const SpeciesDocument::OpenResult& result)
{
    QString reason = result.problem;
    if (result.holdsSpectrum)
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
    // A save still running is waited for (in the prompt): the window closes
    // once the file is whole, or asks about what the save did not write.
    const bool closing = promptToSaveChanges();
    event->setAccepted(closing);
    // Saved, or dropped at the user's word: no copy is left to recover.
    if (closing && recovery)
        recovery->discard();
}

bool MainWindow::promptToSaveChanges()
{
    // Whether anything is left to ask about is known once a save still
    // running is over.
    waitForSave();
    commitFocusedField();
    openDocument->takeUpTyping();
    if (!openDocument->isModified())
        return true;

    QMessageBox box;
    box.setText(tr("The species has been modified."));
    box.setInformativeText(tr("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // Only changes that reached the disk may be dropped by the caller:
        // any made while the save ran are asked about again.
        return saveSpecies() && promptToSaveChanges();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::cleanUp()
{
    if (promptToSaveChanges())
        emptyDocument();
}

void MainWindow::emptyDocument()
{
    abandonImageDownload();
    openDocument->clear();
    fileChangedBar->hide();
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
    // A load refused or cancelled leaves the document as it was.
    const WaitCursor waitCursor;
    const SpeciesDocument::OpenResult result = openDocument->open(fileName);
    buildProgress.reset();
    if (result.outcome != SpeciesDocument::OpenResult::Opened) {
        reportOpenFailure(fileName, result);
        return false;
    }
    showOpenedDocument();
    setlastfolder(fileName);
    recentFiles.add(fileName);
    return true;
}

void MainWindow::showOpenedDocument()
{
    abandonImageDownload();
    fileChangedBar->hide();
    mapper->toFirst();
    showWindowTitle();
    statusBar()->clearMessage();
    // Said where it does not stop a walk through a folder; the checker's
    // findings name it too.
    const QString pictureFault = speciesModel->unreadPictureFault();
    if (!pictureFault.isEmpty())
        statusBar()->showMessage(tr("Picture not read: %1. A save keeps it as it is in the file "
                                    "until it is replaced or cleared.")
                                     .arg(pictureFault));
    checkOpenDocument();
}

void MainWindow::reportOpenFailure(const QString& fileName,
                                   const SpeciesDocument::OpenResult& result)
{
    switch (result.outcome) {
    case SpeciesDocument::OpenResult::Opened:
    case SpeciesDocument::OpenResult::Cancelled:
        break;
    case SpeciesDocument::OpenResult::NotFound:
        QMessageBox::warning(this, tr("File Not Found"),
                             tr("The file %1 does not exist.").arg(fileName));
        break;
    case SpeciesDocument::OpenResult::NotOpened:
    case SpeciesDocument::OpenResult::NotSpeciesFile:
        QMessageBox::warning(
            this, tr("Invalid Species File"),
            withProblem(tr("The file %1 is not a valid species file.").arg(fileName), result));
        break;
    case SpeciesDocument::OpenResult::Refused:
        acceptRefusal(result.refusal, result.refusal.kind == SpeciesDocument::Refusal::FileTooLarge
                                          ? fileName
                                          : tr("this file"));
        break;
    }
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
    return saveSpecies(SaveMode::Waited);
}

bool MainWindow::saveSpecies(SaveMode mode)
{
    // A save still running first: it writes the file and may give the
    // document its path.
    waitForSave();
    const QString path = openDocument->path();
    if (path.isEmpty())
        return saveSpeciesAs(mode);
    // A file never read or saved here is one the Save as dialog asked about.
    const FileIdentity::Change change = openDocument->watchedFile()->recheck(path);
    if (change == FileIdentity::Unchanged)
        return saveDocumentTo(path, mode);
    switch (askAboutChangeOnDisk(this, path, change)) {
    case DiskAnswer::Write:
        return saveDocumentTo(path, mode);
    case DiskAnswer::SaveAs:
        return saveSpeciesAs(mode);
    case DiskAnswer::Cancel:
        break;
    }
    return false;
}

bool MainWindow::saveSpeciesAs(SaveMode mode)
{
    waitForSave();
    const QString path = openDocument->path();
    const QString fileName =
        askJsonSaveName(tr("Save Species JSON File"), path.isEmpty() ? lastfolder() : path);
    if (fileName.isEmpty())
        return false;
    // A save that fails leaves the document under its old name, which the
    // title shows and the next Save writes to.
    saveAsName = fileName;
    return saveDocumentTo(fileName, mode);
}

// A drop opens the file as Open does, but a file that is no species file
// leaves the document emptied, with the drop's own words.
bool MainWindow::loadJSONSpecies(const QString& fileName)
{
    const WaitCursor waitCursor;
    const SpeciesDocument::OpenResult result = openDocument->open(fileName);
    buildProgress.reset();
    switch (result.outcome) {
    case SpeciesDocument::OpenResult::Opened:
        showOpenedDocument();
        recentFiles.add(fileName);
        return true;
    case SpeciesDocument::OpenResult::NotOpened:
        QMessageBox::warning(this, tr("Error"), tr("Could not open file for reading"));
        break;
    case SpeciesDocument::OpenResult::NotSpeciesFile:
        QMessageBox::critical(
            this, tr("Error"),
            withProblem(tr("Species not found in JSON file. Load aborted."), result));
        break;
    default:
        reportOpenFailure(fileName, result);
        break;
    }
    return false;
}

bool MainWindow::saveDocumentTo(const QString& path, SaveMode mode)
{
    commitFocusedField();
    const QString shown = statusBar()->currentMessage();
    // "Saved" of the save before is no message to come back to.
    if (shown != tr("Saved"))
        statusBeforeSave = shown;
    statusBar()->showMessage(tr("Saving…"));
    // The busy cursor, which lets the user go on, until the outcome is shown.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    openDocument->startSave(path, true);
    if (mode == SaveMode::Background)
        return true;
    waitForSave();
    return lastSaveSucceeded;
}

void MainWindow::waitForSave()
{
    if (!openDocument->isSaving())
        return;
    const WaitCursor waitCursor;
    QEventLoop loop;
    connect(openDocument, &SpeciesDocument::saveFinished, &loop, &QEventLoop::quit);
    // Drawn, with its timers running, but deaf to the user: nothing may
    // change the document that the caller then saves again or drops.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::showSaveOutcome(const SpeciesDocument::SaveResult& result)
{
    QGuiApplication::restoreOverrideCursor();
    lastSaveSucceeded = result.saved;
    const QString savedAs = std::exchange(saveAsName, QString());
    if (!result.saved) {
        statusBar()->showMessage(statusBeforeSave);
        // Every failure names the file and the system's reason; one that
        // could not be opened says so first, in its familiar words.
        QMessageBox::warning(this, tr("Error"),
                             result.failure == JsonFileWriter::OpenFailure
                                 ? tr("Could not open file for writing.") + QLatin1Char('\n') +
                                       result.errorText
                                 : result.errorText);
        return;
    }
    if (!savedAs.isEmpty())
        setlastfolder(savedAs);
    fileChangedBar->hide();
    // The document itself tells whether it changed while it was written.
    showWindowTitle();
    recentFiles.add(openDocument->path());
    showDocumentFindings(result.findings);
    statusBar()->showMessage(tr("Saved"));
    QTimer::singleShot(savedMessageMs, this, [this] {
        if (statusBar()->currentMessage() == tr("Saved"))
            statusBar()->showMessage(statusBeforeSave);
    });
}

void MainWindow::showChangeOnDisk()
{
    const WatchedFile* watchedFile = openDocument->watchedFile();
    const QString name = QFileInfo(watchedFile->path()).fileName();
    switch (watchedFile->change()) {
    case FileIdentity::Unchanged:
        fileChangedBar->hide();
        break;
    case FileIdentity::Changed:
        fileChangedBar->showNotice(
            openDocument->isModified()
                ? tr("The file %1 was changed on disk. Reloading it loses the changes not "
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
