#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/loadprogress.h"

#include "document/speciesdocument.h"
#include "species/jsonfilename.h"
#include "species/jsonfilewriter.h"
#include "species/speciesmodel.h"
#include "species/watchedfile.h"
#include "spectrum/spectrumcomparison.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/filechangedbar.h"
#include "widgets/savefiledialog.h"

#include <QAction>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QSettings>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
// These names and the key below locate the stored folder: with one of them changed, lastfolder no
// longer finds it and falls back to the home folder.
const char* const organisationName = "Oxtavia";
const char* const applicationName = "QUORVEL";
const char* const lastFolderKey = "lastOpenFolder";
} // namespace

MainWindow::MainWindow(QWidget* parent) : MainWindow(new QNetworkAccessManager, parent) {}

MainWindow::MainWindow(QNetworkAccessManager* network, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), networkManager(network),
      openDocument(new SpeciesDocument(this)), speciesModel(openDocument->species()),
      mapper(new QDataWidgetMapper(this)), fileChangedBar(nullptr),
      recentFiles(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName))
{
    networkManager->setParent(this);
    ui->setupUi(this);
    // Spectra are built in this window, so that a tab behind the one in front
    // knows it is out of sight.
    openDocument->setSpectrumParent(this);
    openDocument->setRunner(
        [this](const QString& label, const auto& work) { return runWithProgress(label, work); });
    openDocument->setProgress(
        [this](int done, int total) { return stepBuildProgress(done, total); });

    // The MDI area fills the centre below the bar about a change on disk;
    // the designer's container goes.
    auto* centre = new QWidget(this);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    fileChangedBar = new FileChangedBar(centre);
    centreLayout->addWidget(fileChangedBar);
    centreLayout->addWidget(ui->mdiArea);
    setCentralWidget(centre);
    connect(openDocument->watchedFile(), &WatchedFile::changedOnDisk, this,
            &MainWindow::showChangeOnDisk);
    // Through Open, so that changes not saved are asked about as ever.
    connect(fileChangedBar, &FileChangedBar::reloadClicked, this,
            [this] { loadSpeciesFile(openDocument->watchedFile()->path()); });

    // The title follows the document's path and mark; the sub-windows its
    // spectra.
    connect(openDocument, &SpeciesDocument::modifiedChanged, this, &MainWindow::showWindowTitle);
    connect(openDocument, &SpeciesDocument::pathChanged, this, &MainWindow::showWindowTitle);
    connect(openDocument, &SpeciesDocument::spectrumInserted, this,
            [this](int index, SpectrumWindow* window) {
                addSpectrumWindowToMdiArea(window, index);
                if (SpectrumComparison* comparison = spectrumComparison())
                    comparison->insertSpectrum(index, window);
            });
    connect(openDocument, &SpeciesDocument::spectrumAboutToBeRemoved, this,
            [this](int, SpectrumWindow* window) { removeSpectrumWindow(window); });
    connect(openDocument, &SpeciesDocument::spectraReplaced, this,
            [this] { addSpectrumWindowsToMdiArea(openDocument->spectra()); });
    connect(openDocument, &SpeciesDocument::aboutToRemoveAll, this,
            &MainWindow::closeAllSpectrumWindows);
    setupUndoActions();

    // The finished reply reaches its slot through the meta-object system.
    qRegisterMetaType<QNetworkReply*>();
    connect(ui->buttonDownload, &QPushButton::clicked, this, &MainWindow::onButtonDownloadClicked);
    connect(networkManager, &QNetworkAccessManager::finished, this, &MainWindow::onImageDownloaded);
    ui->imageLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->imageLabel, &QWidget::customContextMenuRequested, this,
            &MainWindow::showImageContextMenu);
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionLoadSpecies, &QAction::triggered, this, &MainWindow::loadSpeciesFromFile);
    connect(ui->actionSaveSpecies, &QAction::triggered, this,
            [this] { saveSpecies(SaveMode::Background); });
    connect(ui->actionSaveSpeciesAs, &QAction::triggered, this,
            [this] { saveSpeciesAs(SaveMode::Background); });
    // Before any wait for a save, which so ends with the outcome shown.
    connect(openDocument, &SpeciesDocument::saveFinished, this, &MainWindow::showSaveOutcome);
    connect(ui->actionSubscript, &QAction::triggered, this, &MainWindow::applySubscript);
    connect(ui->actionSuperscript, &QAction::triggered, this, &MainWindow::applySuperscript);
    connect(ui->actionClean, &QAction::triggered, this, &MainWindow::cleanUp);
    connect(ui->actionDelete, &QAction::triggered, this, &MainWindow::deleteCurrentSpectrum);
    connect(ui->actionNew, &QAction::triggered, this, [this] { createNewSpectrumWindow(); });
    connect(ui->actionLoadSpectrum, &QAction::triggered, this, &MainWindow::loadJSONSpectrum);
    connect(ui->actionSaveSpectrumAs, &QAction::triggered, this, &MainWindow::saveSpectrumToFile);
    connect(ui->actionCopy, &QAction::triggered, this, &MainWindow::copySpectrumToClipboard);
    connect(ui->actionPaste, &QAction::triggered, this, &MainWindow::pasteSpectrumFromClipboard);
    connect(ui->actionCompareSpectra, &QAction::triggered, this,
            &MainWindow::showSpectrumComparison);
    connect(ui->actionSelectFolder, &QAction::triggered, this, &MainWindow::selectSpeciesFolder);
    connect(ui->actionPreviousFile, &QAction::triggered, this,
            &MainWindow::loadPreviousSpeciesFile);
    connect(ui->actionNextFile, &QAction::triggered, this, &MainWindow::loadNextSpeciesFile);
    connect(ui->menuOpenRecent, &QMenu::aboutToShow, this, &MainWindow::showRecentFiles);
    connect(ui->actionQuickGuide, &QAction::triggered, this, &MainWindow::showQuickGuide);
    connect(ui->actionKeyboardShortcuts, &QAction::triggered, this,
            &MainWindow::showKeyboardShortcuts);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui->actionAboutQt, &QAction::triggered, this, [this] { QMessageBox::aboutQt(this); });
    connect(speciesModel, &SpeciesModel::imageChanged, this, &MainWindow::updateImageFromSpecies);

    setupMapper();

    // The form's fields refuse drops, so a file dropped anywhere on the
    // window reaches the window itself.
    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    // The document lets a save still running finish, with nothing shown.
    if (openDocument->isSaving())
        QGuiApplication::restoreOverrideCursor();
    // Hiding the window on its way out moves the focus out of a field, whose
    // mapper then commits it: that change must not reach this object, which is
    // no longer a MainWindow by then.
    speciesModel->disconnect(this);
    openDocument->disconnect(this);
    // The comparison goes before the spectra, so that it does not draw
    // again for each of them.
    delete comparisonWindow.data();
    delete ui;
}

void MainWindow::setModified()
{
    updateWindowTitle(true);
}

void MainWindow::updateWindowTitle(bool modified)
{
    openDocument->setModified(modified);
    showWindowTitle();
}

void MainWindow::showWindowTitle()
{
    const QString path = openDocument->path();
    const QString name = path.isEmpty() ? tr("(untitled)") : QFileInfo(path).fileName();
    QString title = tr("QUORVEL Entry Edit - ") + name;
    if (openDocument->isModified())
        title += QStringLiteral(" *");
    setWindowTitle(title);
    // Whether a reload would lose changes is said as it becomes so.
    if (!fileChangedBar->isHidden())
        showChangeOnDisk();
}

// Takes the path of a file, not of a folder: "/data/set/water.json" stores "/data/set", while
// "/data/set" would store "/data".
void MainWindow::setlastfolder(const QString& filePath)
{
    QSettings settings(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName));
    settings.setValue(QString::fromLatin1(lastFolderKey), QFileInfo(filePath).absolutePath());
}

QString MainWindow::lastfolder()
{
    QSettings settings(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName));
    return settings.value(QString::fromLatin1(lastFolderKey), QDir::homePath()).toString();
}

QString MainWindow::settingsFileName()
{
    return QSettings(QString::fromLatin1(organisationName), QString::fromLatin1(applicationName))
        .fileName();
}

void MainWindow::setupMapper()
{
    mapper->setModel(speciesModel);

    const QByteArray property("cleanedHtml");
    mapper->addMapping(ui->lineEditSpecies, SpeciesModel::NameColumn, property);
    mapper->addMapping(ui->textEditAliases, SpeciesModel::AliasesColumn, property);
    mapper->addMapping(ui->lineEditMass, SpeciesModel::MassColumn, property);
    mapper->addMapping(ui->lineEditSumFormula, SpeciesModel::FormulaColumn, property);
    mapper->addMapping(ui->lineEditInChI, SpeciesModel::InChIColumn, property);
    mapper->addMapping(ui->lineEditCAS, SpeciesModel::CASColumn, property);
    mapper->addMapping(ui->lineEditCID, SpeciesModel::PubChemColumn, property);
    mapper->addMapping(ui->lineEditAIE, SpeciesModel::AIEColumn, property);
    mapper->addMapping(ui->lineEditVIE, SpeciesModel::VIEColumn, property);
    mapper->addMapping(ui->lineEditAIEComment, SpeciesModel::AIECommentColumn, property);
    mapper->addMapping(ui->lineEditVIEComment, SpeciesModel::VIECommentColumn, property);
    mapper->toFirst();
}

void MainWindow::setupUndoActions()
{
    QUndoStack* const stack = openDocument->undoStack();
    QAction* const undo = stack->createUndoAction(this);
    QAction* const redo = stack->createRedoAction(this);
    undo->setObjectName(QStringLiteral("actionUndo"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    // The name that stays while the text names the next step, for the table
    // of shortcuts.
    undo->setIconText(tr("Undo"));
    redo->setIconText(tr("Redo"));
    undo->setIcon(QIcon(QStringLiteral(":/icons/resources/edit-undo.svg")));
    redo->setIcon(QIcon(QStringLiteral(":/icons/resources/edit-redo.svg")));
    // Through the document, which takes up points typed and not yet taken
    // up first, so that they are the step undone rather than lost.
    for (QAction* action : {undo, redo})
        QObject::disconnect(action, nullptr, stack, nullptr);
    connect(undo, &QAction::triggered, openDocument, &SpeciesDocument::undo);
    connect(redo, &QAction::triggered, openDocument, &SpeciesDocument::redo);
    ui->menuEdit->addAction(undo);
    ui->menuEdit->addAction(redo);
    QAction* const first = ui->toolBar->actions().value(0);
    ui->toolBar->insertAction(first, undo);
    ui->toolBar->insertAction(first, redo);
    ui->toolBar->insertSeparator(first);
}

void MainWindow::updateImageFromSpecies()
{
    const QImage image = speciesModel->getImage();
    if (image.isNull()) {
        ui->imageLabel->clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    // Scaled from the full image to the label's size at this moment: 600 by 300 pixels in a label
    // of 200 by 200 become 200 by 100.
    ui->imageLabel->setPixmap(
        pixmap.scaled(ui->imageLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString MainWindow::jsonFilter()
{
    return tr("JSON Files (*.json);;All Files (*)");
}

// An empty answer means that no name was given, and saveSpeciesAs then stops without touching the
// document.
QString MainWindow::askJsonSaveName(const QString& caption, const QString& start)
{
    return SaveFileDialog::getSaveFileName(this, caption, start, jsonFilter(),
                                           JsonFileName::completed);
}

bool MainWindow::writeJsonFile(const QString& path, const QJsonDocument& document,
                               const QString& openFailureText)
{
    QString errorText;
    JsonFileWriter::Failure failure = JsonFileWriter::NoFailure;
    if (JsonFileWriter::write(path, document, QJsonDocument::Indented, &errorText, &failure))
        return true;
    // Every failure names the file and the system's reason; one that could
    // not be opened says so first, in its familiar words.
    QMessageBox::warning(this, tr("Error"),
                         failure == JsonFileWriter::OpenFailure
                             ? openFailureText + QLatin1Char('\n') + errorText
                             : errorText);
    return false;
}
