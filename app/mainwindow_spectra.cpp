// The main window's operations on whole spectra: their sub-windows, spectrum
// files and the clipboard.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "spectrum/spectrumenvelope.h"
#include "spectrum/spectrumwindow.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMessageBox>

void MainWindow::createNewSpectrumWindow()
{
    addSpectrumWindowToMdiArea(new SpectrumWindow(this));
}

void MainWindow::createNewSpectrumWindow(const QJsonObject& json)
{
    addSpectrumWindowToMdiArea(new SpectrumWindow(json, this));
}

void MainWindow::addSpectrumWindowToMdiArea(SpectrumWindow* window)
{
    // The spectrum window was built with this window as its parent and has
    // connected its changes to setModified(); the sub-window now takes it.
    QMdiSubWindow* subWindow = ui->mdiArea->addSubWindow(window);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    updateWindowTitle(true);
}

void MainWindow::deleteCurrentSpectrum()
{
    QMdiSubWindow* subWindow = ui->mdiArea->activeSubWindow();
    if (!subWindow)
        return;
    subWindow->close();
    updateWindowTitle(true);
}

bool MainWindow::loadJSONSpectrum()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Spectrum JSON File"),
                                                          lastfolder(), jsonFilter());
    if (fileName.isEmpty())
        return false;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, tr("Error"), tr("Could not open file for reading"));
        return false;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (!SpectrumEnvelope::holdsSpectrum(object)) {
        QMessageBox::critical(this, tr("Error"),
                              tr("Spectrum not found in JSON file. Load aborted."));
        return false;
    }
    // Refused here as a species file's spectrum is, so that no way in takes
    // a spectrum that Open would then refuse.
    if (!isWithinSpectrumLimit({object}) || !isWithinTextLimit(object, tr("this spectrum file")))
        return false;
    createNewSpectrumWindow(SpectrumEnvelope::unwrap(object));
    setlastfolder(fileName);
    return true;
}

void MainWindow::saveSpectrumToFile()
{
    commitFocusedField();
    const SpectrumWindow* window = activeSpectrumWindow();
    if (!window) {
        QMessageBox::warning(this, tr("Error"), tr("No active spectrum window to save."));
        return;
    }
    const QString fileName = askJsonSaveName(tr("Save Spectrum"), lastfolder());
    if (fileName.isEmpty())
        return;

    if (!writeJsonFile(fileName, SpectrumEnvelope::wrap(window->toJson()),
                       tr("Could not open file for writing")))
        return;
    setlastfolder(fileName);
}

void MainWindow::copySpectrumToClipboard()
{
    commitFocusedField();
    const SpectrumWindow* window = activeSpectrumWindow();
    if (!window) {
        QMessageBox::warning(this, tr("Error"), tr("No spectrum window is selected."));
        return;
    }
    const QByteArray text = SpectrumEnvelope::wrap(window->toJson()).toJson(QJsonDocument::Compact);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

void MainWindow::pasteSpectrumFromClipboard()
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QGuiApplication::clipboard()->text().toUtf8());
    if (!document.isObject()) {
        QMessageBox::warning(this, tr("Error"), tr("Clipboard does not contain a valid spectrum."));
        return;
    }
    if (!SpectrumEnvelope::holdsSpectrum(document.object())) {
        QMessageBox::critical(this, tr("Error"), tr("Format error, cannot paste."));
        return;
    }
    if (!isWithinSpectrumLimit({document.object()}) ||
        !isWithinTextLimit(document.object(), tr("the spectrum on the clipboard")))
        return;
    createNewSpectrumWindow(SpectrumEnvelope::unwrap(document.object()));
}

SpectrumWindow* MainWindow::activeSpectrumWindow() const
{
    const QMdiSubWindow* subWindow = ui->mdiArea->activeSubWindow();
    return subWindow ? qobject_cast<SpectrumWindow*>(subWindow->widget()) : nullptr;
}
