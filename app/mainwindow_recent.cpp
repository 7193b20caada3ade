// The main window's Species > Open Recent: the species files last opened or
// saved, read from the settings each time the menu opens, so that a file
// another editor opened meanwhile is there too.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QFileInfo>

void MainWindow::showRecentFiles()
{
    QMenu* const menu = ui->menuOpenRecent;
    menu->clear();
    const QStringList paths = recentFiles.paths();
    QStringList missing;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        // 1 to 9, then 0 for the tenth.
        QString text = QStringLiteral("&%1 %2").arg(
            QString::number((i + 1) % 10),
            QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
        const bool exists = QFileInfo::exists(path);
        if (!exists) {
            text = tr("%1 (missing)").arg(text);
            missing.append(path);
        }
        QAction* const action = menu->addAction(text);
        action->setStatusTip(path);
        action->setEnabled(exists);
        connect(action, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    // Shown this once, so that the user sees where it went, and gone from
    // the list the next time.
    recentFiles.remove(missing);

    menu->addSeparator();
    QAction* const clear = menu->addAction(tr("&Clear list"));
    clear->setObjectName(QStringLiteral("actionClearRecentFiles"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { recentFiles.clear(); });
}

void MainWindow::openRecentFile(const QString& path)
{
    // A file gone since the menu opened gets Open's box, and leaves the list.
    if (!loadSpeciesFile(path) && !QFileInfo::exists(path))
        recentFiles.remove({path});
}
