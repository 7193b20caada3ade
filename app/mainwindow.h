#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "app/recentfiles.h"
#include "document/speciesdocument.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QTextCharFormat>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class CompendiumDock;
class CreateDatabase;
class FileChangedBar;
class LoadProgress;
class QAction;
class QCloseEvent;
class QDataWidgetMapper;
class QDialog;
class QDragEnterEvent;
class QDropEvent;
class QJsonDocument;
class QLabel;
class QMdiSubWindow;
class QNetworkAccessManager;
class QNetworkReply;
class RecoveryCopy;
class RecoveryKeeper;
class ShortcutsDialog;
class SpeciesModel;
class SpectrumComparison;
class SpectrumWindow;

namespace Ui {
class MainWindow;
}

// The editor's one top-level window: shows the open document (the species
// form bound to its record, a sub-window per spectrum in the document's
// order, the title with its mark) and maps the actions to the document and
// the document's results to boxes and dialogs.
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
    // Save as the menu runs it, but returning only once the file is written
    // (true) or not, the window taking no input meanwhile.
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
    // The database dialog with these species files in its list, in this
    // order, in place of those it held, then the compile as the menu runs it.
    void createSpeciesDatabase(const QStringList& files);

    // How long a picture download may go without receiving anything, and how
    // long it may take in all, before it is given up; tests shorten them.
    void setImageDownloadTimeouts(std::chrono::milliseconds silence,
                                  std::chrono::milliseconds whole);

    SpeciesDocument* document() const { return openDocument; }

    // Recovery copies (mainwindow_recovery.cpp). From now on a copy of the
    // document's changes not saved is kept in folder, the program's own
    // choice: a window made without it keeps none.
    void keepRecoveryCopies(const QString& folder);
    // Null until keepRecoveryCopies().
    RecoveryKeeper* recoveryKeeper() const { return recovery; }
    // Asks about each copy in the folder left by an editor that ended
    // without removing it: Recover, Discard or Later.
    void offerRecoveryCopies();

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
    // Species > Open Recent, filled from the settings each time it opens
    // (mainwindow_recent.cpp).
    void showRecentFiles();
    void openRecentFile(const QString& path);
    // The Help menu (mainwindow_help.cpp).
    void showQuickGuide();
    void showKeyboardShortcuts();
    void showAbout();

private:
    // The title for the document's path and mark.
    void showWindowTitle();
    // Where the settings are kept, for the About box.
    static QString settingsFileName();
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
    //
    // How a save runs. Waited returns once the file is written or the save
    // failed, the window drawing but taking no input meanwhile. Background,
    // the menu's, returns once the save has begun: the window goes on
    // taking input, and says how the save went when it is over. Whatever
    // writes or reads the file or replaces the document waits for it first.
    enum class SaveMode
    {
        Waited,
        Background
    };
    void loadSpeciesFromFile();
    // Touches no window: the folder step asks it away from the window. A set
    // *stop (when given) ends the reading early, with false.
    static bool isValidSpeciesFile(const QString& fileName, const std::atomic_bool* stop = nullptr);
    bool saveSpecies(SaveMode mode);
    bool saveSpeciesAs(SaveMode mode);
    bool promptToSaveChanges();
    void commitFocusedField();
    bool loadJSONSpecies(const QString& fileName);
    // Clean once the changes are saved or discarded.
    void emptyDocument();
    // The form, title and findings of the document just opened.
    void showOpenedDocument();
    // Saves to path, saying why when it fails; Background says true once
    // the save has begun.
    bool saveDocumentTo(const QString& path, SaveMode mode);
    // Returns once no save is running, the window drawing but taking no
    // input meanwhile.
    void waitForSave();
    // How the save that just ended went: "Saved", or a box saying why not.
    void showSaveOutcome(const SpeciesDocument::SaveResult& result);
    // Says why an open was refused (Open's words; a drop has its own).
    void reportOpenFailure(const QString& fileName, const SpeciesDocument::OpenResult& result);
    // The bar about the watched file's change on disk, worded for the
    // change and for whether a reload would lose changes.
    void showChangeOnDisk();
    // What the file dialogs of species and spectrum files offer.
    static QString jsonFilter();
    // The name to save a species or spectrum file under, ".json" added to
    // one typed without an extension; empty when the user gave none.
    QString askJsonSaveName(const QString& caption, const QString& start);
    // Writes a spectrum file as indented JSON; on failure shows which file
    // failed and why.
    bool writeJsonFile(const QString& path, const QJsonDocument& document,
                       const QString& openFailureText);

    // Opening large files (mainwindow_loading.cpp): the reading runs away
    // from the window and the building of the spectra shows its progress,
    // with a working Cancel, once they take long.
    // Runs work on a worker thread while the window goes on drawing; once
    // that has taken a second, a progress dialog with the label says so and
    // its Cancel sets the flag given to work, which should then end soon.
    // False when cancelled, and work may still be running: it must hold what
    // it uses.
    bool runWithProgress(const QString& label,
                         const std::function<void(const std::atomic_bool& stop)>& work);
    // The progress of building an open's spectra, told to the document.
    bool stepBuildProgress(int done, int total);
    // False, with a box saying why, when the document's refusal is one.
    bool acceptRefusal(const SpeciesDocument::Refusal& refusal, const QString& whose);
    // False, with a box naming the size and the limit, when the file is
    // larger than the reader reads; asked before it is read.
    bool isWithinFileSizeLimit(const QString& fileName);

    // Spectrum sub-windows, spectrum files and the clipboard
    // (mainwindow_spectra.cpp).
    bool loadJSONSpectrum();
    void saveSpectrumToFile();
    void copySpectrumToClipboard();
    void pasteSpectrumFromClipboard();
    // Adds a spectrum of the record to the document, as the step named.
    void createNewSpectrumWindow(const QJsonObject& json, const QString& step);
    // Shows a spectrum the document took in at index, in front.
    void addSpectrumWindowToMdiArea(SpectrumWindow* window, int index);
    // False, after a box saying so, when the document holds as many spectra
    // as it may: New, Open and Paste of a spectrum then add none.
    bool hasRoomForSpectrum();
    // The windows of an opened document, added at once, the first in front;
    // and all of them closed at once, for Clean.
    void addSpectrumWindowsToMdiArea(const QList<SpectrumWindow*>& windows);
    void closeAllSpectrumWindows();
    void removeSpectrumWindow(SpectrumWindow* window);
    SpectrumWindow* activeSpectrumWindow() const;
    // The chart of all spectra overlaid, in a tab of its own, made or
    // brought to the front; it is no spectrum of the document.
    void showSpectrumComparison();
    SpectrumComparison* spectrumComparison() const;
    // The Edit menu's Undo and Redo, which take up typing not yet taken up first.
    void setupUndoActions();

    // Spectra from and to other programs' files (mainwindow_exchange.cpp).
    // The import reads a JCAMP-DX file or a table, asks for the block or the
    // columns where there is a choice, tells what it read and adds the
    // spectrum as one step; false when it added none.
    void importSpectrum();
    bool importSpectrumFile(const QString& path);
    void exportChart();
    void exportPoints();
    // Writes the bytes in place of the file only once all of them are
    // written; on failure a box names the file and the reason.
    bool writeExportFile(const QString& path, const QByteArray& bytes);

    // The checker's findings on the open document after an open or a save, in
    // the status bar (mainwindow_check.cpp). The document is read from the
    // records, never from the point editors.
    void checkOpenDocument();
    void showDocumentFindings(const CompendiumChecker& checker);
    void clearDocumentFindings();
    // The form's fields whose value would be lost or misread on a save show
    // why on themselves, as the user types (mainwindow_check.cpp).
    void watchFieldFaults();
    void showCasNumberFault();
    void showMassFault();

    // The list of the folder's species files beside the form, from the View
    // menu and the tool bar; whether it is shown is kept in the settings
    // (mainwindow_compendium.cpp).
    void setupCompendiumDock();

    // Stepping through a folder's species files (mainwindow_folder.cpp).
    bool navigateSpeciesFiles(const QString& path, int step);

    // Opens the copy in place of the document, its changes not saved, as the
    // file it belongs to; the copy stays as it is when the user keeps the
    // document or the copy does not open.
    void recoverCopy(const RecoveryCopy& copy);

    Ui::MainWindow* ui;
    QNetworkAccessManager* networkManager;
    // The one download whose picture is awaited; null when none is.
    QPointer<QNetworkReply> imageReply;
    std::chrono::milliseconds imageDownloadSilence = std::chrono::seconds(30);
    std::chrono::milliseconds imageDownloadWhole = std::chrono::minutes(2);
    SpeciesDocument* openDocument;
    SpeciesModel* speciesModel;
    QDataWidgetMapper* mapper;
    // Tells of another program's change of the open file as it happens.
    FileChangedBar* fileChangedBar;
    // The progress of the open under way, made once its building takes long.
    std::unique_ptr<LoadProgress> buildProgress;
    CompendiumDock* compendiumDock = nullptr;
    // Made on first use and kept, so the next run shows the values left in it.
    // Made on first use and kept, so that it keeps its values across runs.
    CreateDatabase* createSpeciesDatabaseDialog();
    CreateDatabase* createDatabaseDialog = nullptr;
    // Made on the first findings shown.
    QLabel* labelFindings = nullptr;
    // The tab of the comparison while it is open.
    QPointer<QMdiSubWindow> comparisonWindow;
    // What the status bar said before "Saving…", said again after the save.
    QString statusBeforeSave;
    // The name given to the Save as that runs, whose folder becomes the last
    // one once the save succeeds.
    QString saveAsName;
    bool lastSaveSucceeded = false;
    // Made on first use and kept, so that it shows where it was left.
    QDialog* quickGuide = nullptr;
    QPointer<ShortcutsDialog> shortcutsDialog;
    RecentFiles recentFiles;
    RecoveryKeeper* recovery = nullptr;
};

#endif // MAINWINDOW_H
