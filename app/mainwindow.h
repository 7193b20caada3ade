#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QTextCharFormat>

#include <atomic>
#include <chrono>
#include <functional>

class CreateDatabase;
class FileChangedBar;
class FileIdentity;
class QCloseEvent;
class QDataWidgetMapper;
class QDragEnterEvent;
class QDropEvent;
class QJsonDocument;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class SpeciesModel;
class SpectrumWindow;
class WatchedFile;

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
    // compile the user cancelled, which reports nothing, from a failed one;
    // *outputFailure (when given) names the output and why it could not be
    // written, when that is why the compile failed, and is empty otherwise.
    bool compileSpeciesFiles(const QStringList& files, const QString& outputPath,
                             const QString& version, const QString& databaseName,
                             const QString& title, bool compact, bool* cancelled = nullptr,
                             QString* outputFailure = nullptr);

    // How long a picture download may go without receiving anything, and how
    // long it may take in all, before it is given up; tests shorten them.
    void setImageDownloadTimeouts(std::chrono::milliseconds silence,
                                  std::chrono::milliseconds whole);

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
    // Gives up a download that stalls, drags on or grows too large, saying why.
    void watchImageDownload(QNetworkReply* reply);
    void giveUpImageDownload(QNetworkReply* reply, const QString& reason);

    // The document: open, save, save as and the save prompt
    // (mainwindow_document.cpp). The saves and the prompt say whether the
    // changes are on disk, so that nothing goes on to drop them otherwise.
    void loadSpeciesFromFile();
    // Touches no window: the folder step asks it away from the window. A set
    // *stop (when given) ends the reading early, with false.
    static bool isValidSpeciesFile(const QString& fileName, const std::atomic_bool* stop = nullptr);
    bool saveSpeciesAs();
    bool promptToSaveChanges();
    void commitFocusedField();
    bool loadJSONSpecies(const QString& fileName);
    // What loadJSONSpecies does once the file is read and found a species
    // file, for Open, which reads it once for its own check and the load.
    bool loadSpeciesDocument(const QJsonObject& document);
    bool saveSpeciesToFile();
    // Takes what the file holds as read or saved here, and watches it for
    // other programs' changes; a null identity stops watching. Either way
    // the bar about an earlier change goes.
    void watchFile(const FileIdentity& identity);
    // The bar about the watched file's change on disk, worded for the
    // change and for whether a reload would lose changes.
    void showChangeOnDisk();
    // The document as Save writes it, from the species record and each
    // spectrum window's record in creation order.
    QJsonObject speciesDocument() const;
    // What the file dialogs of species and spectrum files offer.
    static QString jsonFilter();
    // The name to save a species or spectrum file under, ".json" added to
    // one typed without an extension; empty when the user gave none.
    QString askJsonSaveName(const QString& caption, const QString& start);
    // Writes a document as indented JSON; on failure shows which file failed
    // and why, under openFailureText when the file could not be opened.
    // *written (when given) is then what the file holds.
    bool writeJsonFile(const QString& path, const QJsonDocument& document,
                       const QString& openFailureText, FileIdentity* written = nullptr);

    // Opening large files (mainwindow_loading.cpp): the file read away from
    // the window, the spectra built before the old document goes, with
    // progress and a working Cancel when that takes long; spectra above
    // the editor's limit refused. *opened (when given) tells whether the
    // file could be opened at all, *problem why it is no species file,
    // *identity what the file held as it was read.
    QJsonObject readSpeciesDocument(const QString& fileName, bool* opened, QString* problem,
                                    bool* cancelled, FileIdentity* identity);
    // Runs work on a worker thread while the window goes on drawing; once
    // that has taken a second, a progress dialog with the label says so and
    // its Cancel sets the flag given to work, which should then end soon.
    // False when cancelled, and work may still be running: it must hold what
    // it uses.
    bool runWithProgress(const QString& label,
                         const std::function<void(const std::atomic_bool& stop)>& work);
    // False, with a box saying why, when a record holds more points than
    // the editor takes; every way a spectrum comes in asks it first.
    bool isWithinSpectrumLimit(const QList<QJsonObject>& records);
    bool isWithinSpectrumCountLimit(const QList<QJsonObject>& records);
    // False, with a box naming the size and the limit, when the file is
    // larger than the reader reads; asked before it is read.
    bool isWithinFileSizeLimit(const QString& fileName);
    // False, with a box naming the field, when a text of a species document
    // (of its species record or of a spectrum record) is longer than a field
    // holds; asked beside the point limit.
    bool isWithinTextLimit(const QJsonObject& document);
    // The same for one spectrum record; whose says where it comes from
    // ("this spectrum file").
    bool isWithinTextLimit(const QJsonObject& record, const QString& whose);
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
    std::chrono::milliseconds imageDownloadSilence = std::chrono::seconds(30);
    std::chrono::milliseconds imageDownloadWhole = std::chrono::minutes(2);
    SpeciesModel* speciesModel;
    QDataWidgetMapper* mapper;
    QString currentFilePath;
    bool isModified;
    // The file the document was read from or last saved to, as it was then,
    // so that Save writes over no other program's change unasked, and the
    // bar that tells of such a change as it happens.
    WatchedFile* watchedFile;
    FileChangedBar* fileChangedBar;
    // What the open file holds beside the species and its spectra: not
    // shown, written back by every save, forgotten with the document.
    QJsonObject unreadDocumentMembers;
    // Made on first use and kept, so the next run shows the values left in it.
    CreateDatabase* createDatabaseDialog = nullptr;
    // Made on the first findings shown.
    QLabel* labelFindings = nullptr;
};

#endif // MAINWINDOW_H
