// The main window's way through a folder of species files: Select Folder,
// Previous and Next, and a species file dropped on the window.

#include "app/mainwindow.h"

#include "species/speciesfolder.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {
// The local path of the drag's first URL when it ends in ".json", in any
// letter case; empty otherwise. Further URLs do not count.
QString droppedSpeciesPath(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return QString();
    const QString path = urls.first().toLocalFile();
    return path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? path : QString();
}
} // namespace

void MainWindow::selectSpeciesFolder()
{
    const QString path = openDocument->path();
    const QString start = path.isEmpty() ? lastfolder() : QFileInfo(path).absolutePath();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select Folder"), start,
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        navigateSpeciesFiles(folder, 0);
}

void MainWindow::loadPreviousSpeciesFile()
{
    if (openDocument->path().isEmpty())
        selectSpeciesFolder();
    else
        navigateSpeciesFiles(openDocument->path(), -1);
}

void MainWindow::loadNextSpeciesFile()
{
    if (openDocument->path().isEmpty())
        selectSpeciesFolder();
    else
        navigateSpeciesFiles(openDocument->path(), 1);
}

bool MainWindow::navigateSpeciesFiles(const QString& path, int step)
{
    // The folder is read as a save still running leaves it.
    waitForSave();
    // Each file passed over is read to its end, which takes a while for a
    // large one: away from the window, which goes on drawing and after a
    // second shows the progress, whose Cancel ends the step.
    const auto choice = std::make_shared<SpeciesFolder::Choice>();
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    const bool found = runWithProgress(
        tr("Looking for a species file in %1...").arg(folder),
        [choice, path, step](const std::atomic_bool& stop) {
            *choice = SpeciesFolder::choose(path, step, [&stop](const QString& candidate) {
                return !stop && isValidSpeciesFile(candidate, &stop);
            });
        });
    if (!found)
        return false;
    switch (choice->outcome) {
    case SpeciesFolder::Found:
        // The save prompt comes only now that there is a file to open; a
        // cancelled prompt or a failed load ends the step there.
        return loadSpeciesFile(choice->path);
    case SpeciesFolder::NoJsonFiles:
        QMessageBox::information(this, tr("No JSON Files"),
                                 tr("No JSON files found in the directory."));
        break;
    case SpeciesFolder::NoSpeciesFiles:
        QMessageBox::information(this, tr("No Species Files"),
                                 tr("No species JSON files found in the directory."));
        break;
    case SpeciesFolder::NoOtherSpeciesFiles:
        QMessageBox::information(this, tr("No Other Species Files"),
                                 tr("No other species JSON files found in the directory."));
        break;
    case SpeciesFolder::NotInFolder:
        QMessageBox::warning(this, tr("Error"), tr("Current file is not in the directory."));
        break;
    case SpeciesFolder::NoCurrentFile:
        QMessageBox::information(this, tr("No Current File"),
                                 tr("No current file loaded to step from."));
        break;
    }
    return false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedSpeciesPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = droppedSpeciesPath(event->mimeData());
    if (path.isEmpty() || !promptToSaveChanges() || !isWithinFileSizeLimit(path))
        return;
    // The file is only read: a source offering to move it must keep it.
    event->setDropAction(Qt::CopyAction);
    event->accept();

    // A file that could not be opened leaves the document emptied, without
    // a second prompt.
    if (!loadJSONSpecies(path))
        emptyDocument();
    setlastfolder(path);
}
