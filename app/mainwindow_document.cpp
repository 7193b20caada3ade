// The main window's document: species files opened and saved, the document
// cleared, and the save prompt that guards every operation dropping changes.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "species/speciesfile.h"
#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"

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
    for (int column = 0; column < speciesModel->columnCount(); ++column)
        speciesModel->setData(speciesModel->index(0, column), QVariant(), Qt::EditRole);
    mapper->toFirst();
    updateWindowTitle(false);
    clearDocumentFindings();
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
    // Read once: the document whose type is checked is the one loaded.
    bool cancelled = false;
    const QJsonObject document = readSpeciesDocument(fileName, nullptr, &cancelled);
    if (cancelled)
        return false;
    if (!SpeciesFile::isSpeciesDocument(document)) {
        QMessageBox::warning(this, tr("Invalid Species File"),
                             tr("The file %1 is not a valid species file.").arg(fileName));
        return false;
    }

    // A load refused or cancelled leaves the document as it was.
    if (!loadSpeciesDocument(document))
        return false;
    currentFilePath = fileName;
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

bool MainWindow::isValidSpeciesFile(const QString& fileName)
{
    return SpeciesFile::isSpeciesFile(fileName);
}

bool MainWindow::saveSpecies()
{
    return currentFilePath.isEmpty() ? saveSpeciesAs() : saveSpeciesToFile();
}

bool MainWindow::saveSpeciesAs()
{
    const QString start = currentFilePath.isEmpty() ? lastfolder() : currentFilePath;
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save Species JSON File"), start, jsonFilter());
    if (fileName.isEmpty())
        return false;
    currentFilePath = fileName;
    setlastfolder(fileName);
    return saveSpeciesToFile();
}

bool MainWindow::loadJSONSpecies(const QString& fileName)
{
    bool opened = false;
    bool cancelled = false;
    const QJsonObject document = readSpeciesDocument(fileName, &opened, &cancelled);
    if (cancelled)
        return false;
    if (!opened) {
        QMessageBox::warning(this, tr("Error"), tr("Could not open file for reading"));
        return false;
    }
    return loadSpeciesDocument(document);
}

bool MainWindow::loadSpeciesDocument(const QJsonObject& document)
{
    if (!SpeciesFile::isSpeciesDocument(document)) {
        QMessageBox::critical(this, tr("Error"),
                              tr("Species not found in JSON file. Load aborted."));
        return false;
    }

    const QList<QJsonObject> records = SpeciesFile::spectrumRecords(document);
    if (!isWithinSpectrumCountLimit(records) || !isWithinSpectrumLimit(records))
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
    addSpectrumWindowsToMdiArea(windows);
    return true;
}

bool MainWindow::saveSpeciesToFile()
{
    commitFocusedField();
    const QJsonDocument document(speciesDocument());
    if (!writeJsonFile(currentFilePath, document, tr("Could not open file for writing.")))
        return false;
    updateWindowTitle(false);
    showDocumentFindings(document.object());
    return true;
}

QJsonObject MainWindow::speciesDocument() const
{
    QList<QJsonObject> spectra;
    const QList<QMdiSubWindow*> subWindows = ui->mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (const QMdiSubWindow* subWindow : subWindows) {
        if (const auto* spectrum = qobject_cast<const SpectrumWindow*>(subWindow->widget()))
            spectra.append(spectrum->toJson());
    }
    return SpeciesFile::compose(speciesModel->toJson(), spectra);
}
