#include "app/compendiumdock.h"

#include "compendium/compendiumfilter.h"
#include "compendium/compendiummodel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

CompendiumDock::CompendiumDock(QWidget* parent)
    : QDockWidget(tr("Compendium"), parent), compendium(new CompendiumModel(this)),
      filtered(new CompendiumFilter(this))
{
    setObjectName(QStringLiteral("compendiumDock"));
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    filterEdit = new QLineEdit(content);
    filterEdit->setObjectName(QStringLiteral("compendiumFilter"));
    filterEdit->setPlaceholderText(tr("Filter by name, alias, formula, CAS, InChI or file"));
    filterEdit->setClearButtonEnabled(true);
    auto* folderButton = new QPushButton(tr("Folder…"), content);
    folderButton->setObjectName(QStringLiteral("compendiumFolderButton"));
    top->addWidget(filterEdit);
    top->addWidget(folderButton);
    layout->addLayout(top);

    filtered->setSourceModel(compendium);
    view = new QTreeView(content);
    view->setObjectName(QStringLiteral("compendiumView"));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSortingEnabled(true);
    view->setModel(filtered);
    view->sortByColumn(CompendiumModel::FileColumn, Qt::AscendingOrder);
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(view);

    auto* bottom = new QHBoxLayout;
    progress = new QLabel(content);
    progress->setObjectName(QStringLiteral("compendiumProgress"));
    auto* databaseButton = new QPushButton(tr("Create database from the shown files"), content);
    databaseButton->setObjectName(QStringLiteral("compendiumDatabaseButton"));
    bottom->addWidget(progress, 1);
    bottom->addWidget(databaseButton);
    layout->addLayout(bottom);
    setWidget(content);
    connect(databaseButton, &QPushButton::clicked, this,
            [this] { emit databaseRequested(shownFiles()); });

    connect(filterEdit, &QLineEdit::textChanged, filtered, &CompendiumFilter::setFilterText);
    connect(folderButton, &QPushButton::clicked, this, &CompendiumDock::pickFolder);
    // Enter, and a double click, whichever the style makes activation.
    connect(view, &QTreeView::activated, this, [this](const QModelIndex& index) {
        emit openRequested(index.data(CompendiumModel::PathRole).toString());
    });
    connect(compendium, &CompendiumModel::progressChanged, this, &CompendiumDock::showProgress);
}

QStringList CompendiumDock::shownFiles() const
{
    QStringList files;
    for (int row = 0; row < filtered->rowCount(); ++row)
        files.append(filtered->index(row, 0).data(CompendiumModel::PathRole).toString());
    return files;
}

void CompendiumDock::followFile(const QString& path)
{
    openPath = path;
    if (!path.isEmpty())
        wantedFolder = QFileInfo(path).absolutePath();
    applyFolder();
}

void CompendiumDock::showFolder(const QString& folder)
{
    wantedFolder = folder;
    applyFolder();
}

void CompendiumDock::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    applyFolder();
}

void CompendiumDock::applyFolder()
{
    if (!isVisible())
        return;
    compendium->setFolder(wantedFolder);
    compendium->setOpenPath(openPath);
}

void CompendiumDock::pickFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Species folder"), wantedFolder.isEmpty() ? QString() : wantedFolder);
    if (!folder.isEmpty())
        showFolder(folder);
}

void CompendiumDock::showProgress(int done, int total)
{
    const QLocale locale;
    if (done < total)
        progress->setText(
            tr("Reading %1 of %2 files…").arg(locale.toString(done), locale.toString(total)));
    else
        progress->setText(compendium->rowCount() == 1
                              ? tr("1 file")
                              : tr("%1 files").arg(locale.toString(compendium->rowCount())));
}
