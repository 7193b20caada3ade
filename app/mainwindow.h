#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QPointer>
#include <QTextCharFormat>

class CreateDatabase;
class QCloseEvent;
class QDataWidgetMapper;
class QDragEnterEvent;
class QDropEvent;
class QJsonDocument;
class QJsonObject;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class SpeciesModel;
class SpectrumWindow;

namespace Ui {
class MainWindow;
}

// The editor's one top-level window: owns the species record, the binding of
// the species form to it, the spectrum sub-windows and the state of the open
// document.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // The window on the network access it is given, which it then owns, so
    // that tests can answer the picture requests without the network.
    explicit MainWindow(QNetworkAccessManager* network, QWidget* parent = nullptr);
    ~MainWindow() override;

    void updateWindowTitle(bool modified);
    void setlastfolder(const QString& filePath);
    QString lastfolder();
    bool loadSpeciesFile(const QString& fileName);
    bool saveSpecies();
    // Compiles the species files into a database file (mainwindow_database.cpp);
    // reports an input it cannot take. *cancelled (when given) tells a
    // compile the user cancelled, which reports nothing, from a failed one.
    bool compileSpeciesFiles(const QStringList& files, const QString& outputPath,
                             const QString& version, const QString& databaseName,
                             const QString& title, bool compact, bool* cancelled = nullptr);

public slots:
    void setModified();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onButtonDownloadClicked();
    void onImageDownloaded(QNetworkReply* reply);
    void applySubscript();
    void applySuperscript();
    void applyTextFormatting(QTextCharFormat::VerticalAlignment alignment);
    void createNewSpectrumWindow();
    void cleanUp();
    void deleteCurrentSpectrum();
    void createSpeciesDatabase();
    void selectSpeciesFolder();
    void loadPreviousSpeciesFile();
    void loadNextSpeciesFile();

private:
    void setupMapper();
    void updateImageFromSpecies();

    // The structure picture: downloaded by CAS number, pasted or cleared
    // (mainwindow_image.cpp).
    static bool isValidCASNumber(const QString& cas);
    void showImageContextMenu(const QPoint& position);
    void pasteImageFromClipboard();
    void clearImage();
    // Forgets the download still running, if any, for a document about to
    // be replaced: its reply then changes nothing and shows nothing.
    void abandonImageDownload();

    // The document: open, save, save as and the save prompt
    // (mainwindow_document.cpp). The saves and the prompt say whether the
    // changes are on disk, so that nothing goes on to drop them otherwise.
    void loadSpeciesFromFile();
    bool isValidSpeciesFile(const QString& fileName);
    bool saveSpeciesAs();
    bool promptToSaveChanges();
    void commitFocusedField();
    bool loadJSONSpecies(const QString& fileName);
    // What loadJSONSpecies does once the file is read, for Open, which reads
    // it once for its own check and the load.
    bool loadSpeciesDocument(const QJsonObject& document);
    bool saveSpeciesToFile();
    // The document as Save writes it, from the species record and each
    // spectrum window's record in creation order.
    QJsonObject speciesDocument() const;
    // What the file dialogs of species and spectrum files offer.
    static QString jsonFilter();
    // Writes a document as indented JSON; on failure shows openFailureText
    // when the file could not be opened, else which file failed and why.
    bool writeJsonFile(const QString& path, const QJsonDocument& document,
                       const QString& openFailureText);

    // Opening large files (mainwindow_loading.cpp): the file read away from
    // the window, the spectra built before the old document goes, with
    // progress and a working Cancel when that takes long; spectra above
    // the editor's limit refused. *opened (when given) tells whether the
    // file could be opened at all.
    QJsonObject readSpeciesDocument(const QString& fileName, bool* opened, bool* cancelled);
    bool isWithinSpectrumLimit(const QList<QJsonObject>& records);
    bool isWithinSpectrumCountLimit(const QList<QJsonObject>& records);
    QList<SpectrumWindow*> buildSpectrumWindows(const QList<QJsonObject>& records, bool* cancelled);

    // Spectrum sub-windows, spectrum files and the clipboard
    // (mainwindow_spectra.cpp).
    bool loadJSONSpectrum();
    void saveSpectrumToFile();
    void copySpectrumToClipboard();
    void pasteSpectrumFromClipboard();
    void createNewSpectrumWindow(const QJsonObject& json);
    void addSpectrumWindowToMdiArea(SpectrumWindow* window);
    // False, after a box saying so, when the document holds as many spectra
    // as it may: New, Open and Paste of a spectrum then add none.
    bool hasRoomForSpectrum();
    // The windows of an opened document, added at once, the first in front;
    // and all of them closed at once, for Clean.
    void addSpectrumWindowsToMdiArea(const QList<SpectrumWindow*>& windows);
    void closeAllSpectrumWindows();
    SpectrumWindow* activeSpectrumWindow() const;

    // The checker's findings on the open document after an open or a save, in
    // the status bar (mainwindow_check.cpp). The document is read from the
    // records, never from the point editors.
    void checkOpenDocument();
    void showDocumentFindings(const QJsonObject& document);
    void clearDocumentFindings();

    // Stepping through a folder's species files (mainwindow_folder.cpp).
    bool navigateSpeciesFiles(const QString& path, int step);

    // The most spectra a document holds. Each is a window of its own with a
    // tab: far more would take minutes and gigabytes to open.
    static constexpr int maxSpectrumCount = 1000;

    Ui::MainWindow* ui;
    QNetworkAccessManager* networkManager;
    // The one download whose picture is awaited; null when none is.
    QPointer<QNetworkReply> imageReply;
    SpeciesModel* speciesModel;
    QDataWidgetMapper* mapper;
    QString currentFilePath;
    bool isModified;
    // Made on first use and kept, so the next run shows the values left in it.
    CreateDatabase* createDatabaseDialog = nullptr;
    // Made on the first findings shown.
    QLabel* labelFindings = nullptr;
};

#endif // MAINWINDOW_H
