// The main window's operations on whole spectra: their sub-windows, spectrum
// files and the clipboard.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "spectrum/spectrumcomparison.h"
#include "spectrum/spectrumenvelope.h"
#include "spectrum/spectrumwindow.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTabBar>

void MainWindow::createNewSpectrumWindow()
{
    if (hasRoomForSpectrum())
        openDocument->addSpectrum(nullptr, tr("New Spectrum"));
}

void MainWindow::createNewSpectrumWindow(const QJsonObject& json, const QString& step)
{
    openDocument->addSpectrum(&json, step);
}

void MainWindow::addSpectrumWindowToMdiArea(SpectrumWindow* window, int index)
{
    // The spectrum window was built with this window as its parent; the
    // sub-window now takes it, in front.
    QMdiSubWindow* subWindow = ui->mdiArea->addSubWindow(window);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // A spectrum brought back by Undo takes its tab's old place. The area
    // follows a moved tab with its own order of the sub-windows.
    auto* tabs = ui->mdiArea->findChild<QTabBar*>();
    if (tabs && index < tabs->count() - 1)
        tabs->moveTab(tabs->count() - 1, index);
    ui->mdiArea->setActiveSubWindow(subWindow);
}

void MainWindow::removeSpectrumWindow(SpectrumWindow* window)
{
    const QList<QMdiSubWindow*> subWindows = ui->mdiArea->subWindowList();
    // Closed, not destroyed, so that the area brings up the next tab as a
    // close button would, maximized; the spectrum goes with the document.
    for (QMdiSubWindow* subWindow : subWindows) {
        if (subWindow->widget() == window) {
            subWindow->close();
            return;
        }
    }
}

void MainWindow::addSpectrumWindowsToMdiArea(const QList<SpectrumWindow*>& windows)
{
    if (windows.isEmpty())
        return;
    // One by one, every sub-window shown would be activated (the one before
    // it shown normal, itself maximized and laid out, the whole area passed
    // through twice) and every tab added would lay out the whole tab bar
    // again: the time would grow with the square of the count. So the area
    // takes them in untabbed and disabled, where a sub-window shown does not
    // activate itself, and all are shown once all are in, so that none is
    // placed among the others already shown.
    QMdiArea* const area = ui->mdiArea;
    area->setViewMode(QMdiArea::SubWindowView);
    area->setEnabled(false);
    QList<QMdiSubWindow*> subWindows;
    subWindows.reserve(windows.size());
    for (SpectrumWindow* window : windows) {
        QMdiSubWindow* subWindow = area->addSubWindow(window);
        subWindow->setAttribute(Qt::WA_DeleteOnClose);
        subWindows.append(subWindow);
    }
    for (SpectrumWindow* window : windows)
        window->show();
    area->setEnabled(true);
    // Activated before the tabs come back, the first one is the tab in front,
    // maximized, and the others follow it in the order of activation.
    area->setActiveSubWindow(subWindows.first());
    area->setViewMode(QMdiArea::TabbedView);
}

void MainWindow::closeAllSpectrumWindows()
{
    // The comparison goes first, so that it does not draw again for every
    // spectrum that goes after it.
    delete comparisonWindow.data();
    // Each tab closed would bring up the next one, laid out, raised above all
    // the others and with the tab bar laid out again. Untabbed, the area has
    // no tabs to lay out; destroyed from the one longest out of front to the
    // one in front, none that goes brings up another. The spectrum in front
    // is hidden first, so that it is not laid out again when the area shows
    // it normal on the way.
    QMdiArea* const area = ui->mdiArea;
    if (QMdiSubWindow* front = area->currentSubWindow(); front && front->widget())
        front->widget()->hide();
    area->setViewMode(QMdiArea::SubWindowView);
    const QList<QMdiSubWindow*> subWindows = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (QMdiSubWindow* subWindow : subWindows)
        delete subWindow;
    area->setViewMode(QMdiArea::TabbedView);
}

void MainWindow::deleteCurrentSpectrum()
{
    const int index = openDocument->indexOf(activeSpectrumWindow());
    if (index >= 0)
        openDocument->deleteSpectrum(index);
}

bool MainWindow::loadJSONSpectrum()
{
    if (!hasRoomForSpectrum())
        return false;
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
    if (!acceptRefusal(SpeciesDocument::refusalOfSpectrum(object), tr("this spectrum file")))
        return false;
    createNewSpectrumWindow(SpectrumEnvelope::unwrap(object), tr("Load Spectrum"));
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
    if (!hasRoomForSpectrum())
        return;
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
    if (!acceptRefusal(SpeciesDocument::refusalOfSpectrum(document.object()),
                       tr("the spectrum on the clipboard")))
        return;
    createNewSpectrumWindow(SpectrumEnvelope::unwrap(document.object()), tr("Paste Spectrum"));
}

bool MainWindow::hasRoomForSpectrum()
{
    if (openDocument->hasRoomForSpectrum())
        return true;
    QMessageBox::warning(
        this, tr("Too Many Spectra"),
        tr("The document already holds %1 spectra, as many as a "
           "document may hold.")
            .arg(QLocale(QLocale::English).toString(SpeciesDocument::maxSpectrumCount)));
    return false;
}

SpectrumWindow* MainWindow::activeSpectrumWindow() const
{
    // Null also with the comparison in front.
    const QMdiSubWindow* subWindow = ui->mdiArea->activeSubWindow();
    return subWindow ? qobject_cast<SpectrumWindow*>(subWindow->widget()) : nullptr;
}

void MainWindow::showSpectrumComparison()
{
    if (!comparisonWindow) {
        auto* comparison = new SpectrumComparison();
        comparison->setWindowTitle(tr("Compare spectra"));
        comparison->setSpectra(openDocument->spectra());
        comparisonWindow = ui->mdiArea->addSubWindow(comparison);
        comparisonWindow->setAttribute(Qt::WA_DeleteOnClose);
        comparison->show();
    }
    ui->mdiArea->setActiveSubWindow(comparisonWindow);
}

SpectrumComparison* MainWindow::spectrumComparison() const
{
    return comparisonWindow ? qobject_cast<SpectrumComparison*>(comparisonWindow->widget())
                            : nullptr;
}
