/*
 * Builds the editor's window and joins its parts: the form, the menu actions, the species record,
 * the picture and the bar about changes on disk. What is typed in a field goes through the mapper
 * into the species model, whose dataChanged signal then marks the document modified and adds the
 * star to the title. The picture takes its own way, from the model's imageChanged to the label.
 * The title is built from currentFilePath, so a caller that changes the path sets it before
 * calling updateWindowTitle. The remaining methods serve opening and saving: the remembered
 * folder, the save dialog and the writing of JSON files.
 */
#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "species/jsonfilename.h"
#include "species/jsonfilewriter.h"
#include "species/speciesmodel.h"
#include "species/watchedfile.h"
#include "widgets/filechangedbar.h"
#include "widgets/savefiledialog.h"

#include <QDataWidgetMapper>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// These names and the key below locate the stored folder: with one of them changed, lastfolder no
// longer finds it and falls back to the home folder.
const char* const organisationName = "Oxtavia";
const char* const applicationName = "QUORVEL";
const char* const lastFolderKey = "lastOpenFolder";
} // namespace

MainWindow::MainWindow(QWidget* parent) : MainWindow(new QNetworkAccessManager, parent) {}

// The bar stays null until the centre is built, so nothing before that may call updateWindowTitle,
// which uses the bar unasked.
MainWindow::MainWindow(QNetworkAccessManager* network, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), networkManager(network),
      speciesModel(new SpeciesModel(this)), mapper(new QDataWidgetMapper(this)),
      currentFilePath(QString()), isModified(false), watchedFile(new WatchedFile(this)),
      fileChangedBar(nullptr)
{
    // The manager is deleted with the window's other children, so one passed in must be on the
    // heap.
    networkManager->setParent(this);
    ui->setupUi(this);

    // The MDI area fills the centre below the bar about a change on disk;
    // the designer's container goes.
    auto* centre = new QWidget(this);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    fileChangedBar = new FileChangedBar(centre);
    centreLayout->addWidget(fileChangedBar);
    // The layout takes the MDI area over as a child of the new centre. This must come before
    // setCentralWidget, which deletes the old central widget together with what it still holds.
    centreLayout->addWidget(ui->mdiArea);
    setCentralWidget(centre);
    connect(watchedFile, &WatchedFile::changedOnDisk, this, &MainWindow::showChangeOnDisk);
    // Through Open, so that changes not saved are asked about as ever.
    connect(fileChangedBar, &FileChangedBar::reloadClicked, this,
            [this] { loadSpeciesFile(watchedFile->path()); });

    // The finished reply reaches its slot through the meta-object system.
    qRegisterMetaType<QNetworkReply*>();
    connect(ui->buttonDownload, &QPushButton::clicked, this, &MainWindow::onButtonDownloadClicked);
    connect(networkManager, &QNetworkAccessManager::finished, this, &MainWindow::onImageDownloaded);
    // Without this policy the label never emits customContextMenuRequested.
    ui->imageLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->imageLabel, &QWidget::customContextMenuRequested, this,
            &MainWindow::showImageContextMenu);
    // Exit goes through close, so closeEvent still asks about unsaved changes and can keep the
    // window open.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionLoadSpecies, &QAction::triggered, this, &MainWindow::loadSpeciesFromFile);
    connect(ui->actionSaveSpecies, &QAction::triggered, this, &MainWindow::saveSpecies);
    connect(ui->actionSaveSpeciesAs, &QAction::triggered, this, &MainWindow::saveSpeciesAs);
    connect(ui->actionSubscript, &QAction::triggered, this, &MainWindow::applySubscript);
    connect(ui->actionSuperscript, &QAction::triggered, this, &MainWindow::applySuperscript);
    connect(ui->actionClean, &QAction::triggered, this, &MainWindow::cleanUp);
    connect(ui->actionDelete, &QAction::triggered, this, &MainWindow::deleteCurrentSpectrum);
    // The method is overloaded, with and without a record, so its bare address would be ambiguous
    // here.
    connect(ui->actionNew, &QAction::triggered, this, [this] { createNewSpectrumWindow(); });
    connect(ui->actionLoadSpectrum, &QAction::triggered, this, &MainWindow::loadJSONSpectrum);
    connect(ui->actionSaveSpectrumAs, &QAction::triggered, this, &MainWindow::saveSpectrumToFile);
    connect(ui->actionCopy, &QAction::triggered, this, &MainWindow::copySpectrumToClipboard);
    connect(ui->actionPaste, &QAction::triggered, this, &MainWindow::pasteSpectrumFromClipboard);
    connect(ui->actionSelectFolder, &QAction::triggered, this, &MainWindow::selectSpeciesFolder);
    connect(ui->actionPreviousFile, &QAction::triggered, this,
            &MainWindow::loadPreviousSpeciesFile);
    connect(ui->actionNextFile, &QAction::triggered, this, &MainWindow::loadNextSpeciesFile);
    connect(speciesModel, &SpeciesModel::imageChanged, this, &MainWindow::updateImageFromSpecies);

    setupMapper();

    // The form's fields refuse drops, so a file dropped anywhere on the
    // window reaches the window itself.
    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    // Hiding the window on its way out moves the focus out of a field, whose
    // mapper then commits it: that change must not reach this object, which is
    // no longer a MainWindow by then.
    speciesModel->disconnect(this);
    // This frees only the struct of pointers; the widgets themselves are children and go with the
    // base class.
    delete ui;
}

void MainWindow::setModified()
{
    updateWindowTitle(true);
}

// With "/data/water.json" open and modified set, the title ends in "water.json *"; without a path
// it names the document as untitled.
void MainWindow::updateWindowTitle(bool modified)
{
    const QString name =
        currentFilePath.isEmpty() ? tr("(untitled)") : QFileInfo(currentFilePath).fileName();
    QString title = tr("QUORVEL Entry Edit - ") + name;
    if (modified)
        title += QStringLiteral(" *");
    // Set before the bar is refreshed below, because showChangeOnDisk chooses its words by this
    // flag.
    isModified = modified;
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

void MainWindow::setupMapper()
{
    mapper->setModel(speciesModel);

    // The mapper reads and writes this property in place of a widget's default one, so each widget
    // mapped below has to offer it.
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
    // The fields stay unbound until the mapper has a current row; row 0 is also the one cleanUp
    // empties.
    mapper->toFirst();

    // This does not tell typing from changes made by code. After emptying or filling the model,
    // cleanUp and loadSpeciesFile call updateWindowTitle(false), which takes the mark off again.
    connect(speciesModel, &QAbstractItemModel::dataChanged, this, &MainWindow::setModified);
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

// On false the user has already seen the reason, so callers add no box of their own; saveSpeciesAs
// only puts the old path back.
bool MainWindow::writeJsonFile(const QString& path, const QJsonDocument& document,
                               const QString& openFailureText, FileIdentity* written)
{
    QString errorText;
    JsonFileWriter::Failure failure = JsonFileWriter::NoFailure;
    if (JsonFileWriter::write(path, document, QJsonDocument::Indented, &errorText, &failure,
                              JsonFileWriter::Progress(), written))
        return true;
    // Every failure names the file and the system's reason; one that could
    // not be opened says so first, in its familiar words.
    QMessageBox::warning(this, tr("Error"),
                         failure == JsonFileWriter::OpenFailure
                             ? openFailureText + QLatin1Char('\n') + errorText
                             : errorText);
    return false;
}
