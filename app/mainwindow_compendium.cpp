#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/compendiumdock.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace {
// Beside the last folder in the editor's settings.
const char* const browserShownKey = "browserShown";

void setBrowserShown(bool shown)
{
    QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
        .setValue(QLatin1String(browserShownKey), shown);
}
} // namespace

void MainWindow::setupCompendiumDock()
{
    compendiumDock = new CompendiumDock(this);
    addDockWidget(Qt::LeftDockWidgetArea, compendiumDock);
    const bool shown = QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
                           .value(QLatin1String(browserShownKey), false)
                           .toBool();
    compendiumDock->setVisible(shown);

    QAction* const toggle = compendiumDock->toggleViewAction();
    // The dock tells its action when it is shown or hidden, not when it is
    // hidden before the window is first shown.
    toggle->setChecked(shown);
    toggle->setObjectName(QStringLiteral("actionCompendium"));
    toggle->setIcon(QIcon(QStringLiteral(":/icons/resources/document-open.svg")));
    toggle->setToolTip(tr("Show or hide the list of the folder's species files"));
    // The dock's action changes with the dock's own showing and hiding, not
    // with the window's, so closing the window keeps what the user chose.
    connect(toggle, &QAction::toggled, this, &setBrowserShown);

    ui->menuView->addAction(toggle);
    ui->toolBar->addSeparator();
    ui->toolBar->addAction(toggle);

    connect(openDocument, &SpeciesDocument::pathChanged, compendiumDock,
            [this] { compendiumDock->followFile(openDocument->path()); });
    // Through Open, which asks about changes not saved first.
    connect(compendiumDock, &CompendiumDock::openRequested, this,
            [this](const QString& path) { loadSpeciesFile(path); });
    connect(compendiumDock, &CompendiumDock::databaseRequested, this,
            [this](const QStringList& files) { createSpeciesDatabase(files); });
}
