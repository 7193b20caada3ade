#ifndef SPECIESDOCUMENT_H
#define SPECIESDOCUMENT_H

#include "database/compendiumchecker.h"
#include "species/fileidentity.h"
#include "species/jsonfilewriter.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class DocumentStep;
class QImage;
class QUndoStack;
class QWidget;
class SpeciesModel;
class SpectrumWindow;
class UndoHistory;
class WatchedFile;

// The open species file: its path, its species record, its spectra in their
// order, its undo history and whether it holds changes not saved. It opens,
// saves and checks, and takes every change of the user's as a step that can
// be undone, or as an edit of a field, which its own undo serves. It shows
// nothing: what went wrong is returned for the window to say.
class SpeciesDocument : public QObject
{
    Q_OBJECT

public:
    // The most spectra a document holds. Each is a window of its own with a
    // tab: far more would take minutes and gigabytes to open.
    static constexpr int maxSpectrumCount = 1000;

    // Runs work away from the caller's thread and waits for it, while the
    // window goes on drawing; false when the user cancelled the wait (work
    // may then still run: it holds what it uses). The default runs it here.
    using Runner = std::function<bool(
        const QString& label, const std::function<void(const std::atomic_bool& stop)>& work)>;
    // Told how many of how many spectra are built; false to cancel.
    using Progress = std::function<bool(int done, int total)>;

    // Why a document, a spectrum record or a file is not taken.
    struct Refusal
    {
        enum Kind
        {
            None,
            FileTooLarge,
            TooManySpectra,
            SpectrumTooLarge,
            TextTooLarge
        };
        Kind kind = None;
        // The file's bytes, the spectra, the largest spectrum's points or
        // the text's characters.
        qint64 amount = 0;
        // A text too large: its key, and the key of its spectrum record
        // ("Dataset3"; empty for the species record).
        QString field;
        QString record;

        explicit operator bool() const { return kind != None; }
    };

    struct OpenResult
    {
        enum Outcome
        {
            Opened,
            Cancelled,
            NotFound,
            NotOpened,
            NotSpeciesFile,
            Refused
        };
        Outcome outcome = Opened;
        // NotSpeciesFile: why, and whether the file holds a spectrum instead.
        QString problem;
        bool holdsSpectrum = false;
        Refusal refusal;
    };

    struct SaveResult
    {
        bool saved = false;
        JsonFileWriter::Failure failure = JsonFileWriter::NoFailure;
        QString errorText;
        // What the check of the document written found, for a save that
        // was asked to check it.
        CompendiumChecker findings;
    };

    explicit SpeciesDocument(QObject* parent = nullptr);
    ~SpeciesDocument() override;

    // The widget spectrum windows are built under until a view takes them,
    // so that they know whether they are out of sight. Without one, the
    // spectra still in the document go with it.
    void setSpectrumParent(QWidget* parent);
    // How open runs its reading and tells its progress.
    void setRunner(Runner runner);
    void setProgress(Progress progress);

    QString path() const { return filePath; }
    SpeciesModel* species() const { return speciesModel; }
    QUndoStack* undoStack() const;
    WatchedFile* watchedFile() const { return watched; }

    int spectrumCount() const { return int(entries.size()); }
    SpectrumWindow* spectrumAt(int index) const;
    int indexOf(const SpectrumWindow* spectrum) const;
    QList<SpectrumWindow*> spectra() const;
    bool hasRoomForSpectrum() const { return spectrumCount() < maxSpectrumCount; }

    // Changes not saved: steps since the saved state, fields edited or
    // points typed since it.
    bool isModified() const { return modified; }
    // False: the document as it stands counts as saved.
    void setModified(bool modified);

    // Reads the file and, unless it is refused or cancelled, replaces the
    // document with it; otherwise the document stays as it was.
    OpenResult open(const QString& path);
    // Writes the document to path and adopts path on success; a failed save
    // changes neither the path nor the state. checker, when given, checks
    // what was written. A save still running is finished first.
    SaveResult save(const QString& path, CompendiumChecker* checker = nullptr);
    // The same save, begun here and run in a worker thread: the document is
    // taken as it stands, cheaply, and composed, written and (with check)
    // checked away from this thread while it goes on being edited.
    // saveFinished tells the outcome once the document has taken it in: it
    // then counts as saved only if nothing changed since the save began,
    // and after an open or a clean meanwhile it stays as they left it.
    // False, and nothing begun, while a save is running.
    bool startSave(const QString& path, bool check);
    bool isSaving() const { return runningSave != nullptr; }
    // Empties the document: no path, no spectra, no steps, not modified.
    void clear();
    // The document as it stands becomes the file at path without being read
    // from it, as a recovered copy takes the place of the file it was made
    // of: modified, so that Save writes it there, and asking before it
    // writes over what the file holds now. An empty path makes it untitled.
    void adoptPath(const QString& path);
    // The document as a save writes it.
    QJsonObject compose() const;
    // The same, taken as the document stands now, cheaply, and composed
    // when called, on any thread: a large document is built away from the
    // window.
    std::function<QJsonObject()> composer() const;
    CompendiumChecker check() const;

    // Why a species document or a spectrum record would not be taken;
    // false when it would.
    static Refusal refusalOfDocument(const QJsonObject& document);
    static Refusal refusalOfSpectrum(const QJsonObject& record);
    static Refusal refusalOfFile(const QString& path);

    // Steps. A new spectrum (record null) or one from a record, added at the
    // end; the spectrum at index deleted; the picture set (a null image
    // clears it). step names the step for Undo and Redo.
    SpectrumWindow* addSpectrum(const QJsonObject* record, const QString& step);
    void deleteSpectrum(int index);
    void setPicture(const QImage& image, const QString& step);

    // Points typed and not yet taken up become a step, so that an undo or a
    // save comes after them.
    void takeUpTyping();
    void undo();
    void redo();

    // For the steps: a spectrum by the number it keeps while it is deleted
    // and brought back; null when it is not in the document.
    SpectrumWindow* spectrumWithId(quint64 id) const;
    quint64 idOf(const SpectrumWindow* spectrum) const;
    // The spectrum at index, taken out or put in without a step.
    QJsonObject takeSpectrum(int index);
    void putSpectrum(int index, const QJsonObject& record, quint64 id);
    // Runs a step's change: what it changes is told as no edit of the user's.
    void applying(const std::function<void()>& change);

signals:
    void pathChanged(const QString& path);
    void modifiedChanged(bool modified);
    // A change of the user's: a step done, undone or redone, a field edited,
    // points typed, a spectrum closed. An open, a save and a clear tell
    // pathChanged and modifiedChanged instead.
    void changed();
    void spectrumInserted(int index, SpectrumWindow* spectrum);
    // The spectrum is deleted once this returns, unless a view deleted it.
    void spectrumAboutToBeRemoved(int index, SpectrumWindow* spectrum);
    // An open replaced every spectrum; all are new.
    void spectraReplaced();
    // Every spectrum is about to go, for Clean or an open; told also when
    // the document holds none.
    void aboutToRemoveAll();
    // A save begun by startSave() is over, its outcome taken in.
    void saveFinished(const SpeciesDocument::SaveResult& result);

private:
    struct Entry
    {
        QPointer<SpectrumWindow> window;
        quint64 id;
    };

    // What a save writes, taken from the models; composed on any thread.
    struct Snapshot;
    // A save running in a worker thread, shared with it.
    struct RunningSave;

    Snapshot snapshot() const;
    static QJsonObject compose(const Snapshot& snapshot);
    // A save in three parts. Here: typing taken up, the document taken as
    // it stands and the watch on the file paused. On any thread: composed,
    // written and checked. Here again: the outcome taken in, the watch
    // told and resumed.
    void beginSave(const QString& path, RunningSave* save);
    static void write(RunningSave* save);
    void endSave(const RunningSave& save);
    // Waits for the save in the worker, if any, and takes its outcome in.
    void finishRunningSave();
    void noteChange();

    SpectrumWindow* buildSpectrum(const QJsonObject* record);
    void attach(SpectrumWindow* spectrum, quint64 id);
    void insertEntry(int index, SpectrumWindow* spectrum, quint64 id);
    void removeAllSpectra();
    void push(std::unique_ptr<DocumentStep> step);
    // A text field of the species record set as the step named; no step
    // when it holds that text already.
    void setSpeciesText(int column, const QString& text, const QString& step);
    void noteEdit();
    void updateModified();
    void setPath(const QString& path);
    // The file read away from the caller: nothing set when cancelled.
    bool read(const QString& path, QJsonObject* document, bool* opened, QString* problem,
              FileIdentity* identity);

    QString filePath;
    SpeciesModel* speciesModel;
    UndoHistory* history;
    WatchedFile* watched;
    QList<Entry> entries;
    quint64 nextId = 1;
    // What the file holds beside the species and its spectra: not shown,
    // written back by every save, forgotten with the document.
    QJsonObject unreadDocumentMembers;
    QPointer<QWidget> spectrumParent;
    Runner runner;
    Progress progress;
    bool modified = false;
    // Edits outside the steps since the saved state.
    bool fieldsEdited = false;
    // The spectra with points typed and not taken up.
    QSet<quint64> typing;
    int applyingDepth = 0;
    // Counted up by every change of the document, and by every open and
    // clean, so that a save tells whether it wrote the document as it is.
    quint64 changeCount = 0;
    quint64 replacementCount = 0;
    std::shared_ptr<RunningSave> runningSave;
};

#endif // SPECIESDOCUMENT_H
