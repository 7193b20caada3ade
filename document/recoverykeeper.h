#ifndef RECOVERYKEEPER_H
#define RECOVERYKEEPER_H

#include "document/recoverycopy.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QThread;
class SpeciesDocument;

// Keeps a recovery copy of a document while it has changes not saved, so
// that a crash, a kill or a power cut costs at most the last moments: the
// copy follows the changes once they pause, and at the latest some time
// after the first change it lacks, written away from the window so that
// typing never waits. It goes once the document has no changes left to save
// (saved, emptied, replaced by another, undone to where it was saved) or is
// closed at the user's word, and only then: an editor that ends otherwise
// leaves it behind, to be offered at the next start.
class RecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    // How long the changes must pause before a copy is written; also the
    // shortest time between two copies, as each one waits for a change
    // after the last.
    static constexpr std::chrono::milliseconds quietDelay = std::chrono::seconds(5);
    // How long after the first change a copy lacks it is written, however
    // long the changes go on.
    static constexpr std::chrono::milliseconds longestDelay = std::chrono::seconds(30);

    // Keeps the copies of document, whose child it becomes, in folder.
    RecoveryKeeper(SpeciesDocument* document, const QString& folder);
    // Waits for a copy being written; the copy stays, as the document was
    // not closed at the user's word.
    ~RecoveryKeeper() override;

    // The folder of the user's data that recovery copies are kept in.
    static QString defaultFolder();

    QString folder() const { return copiesFolder; }
    // The copy on disk; empty while there is none.
    QString copyPath() const;

    // For tests, which cannot wait that long.
    void setDelays(std::chrono::milliseconds quiet, std::chrono::milliseconds longest);

    // The user closes the document without saving it: its copy goes.
    void discard();
    // The document is now the copy, recovered: that copy is the one kept,
    // and it holds the document as it stands.
    void adopt(const RecoveryCopy& copy);

signals:
    // A copy holds the document as it was when it was asked for.
    void copyWritten(const QString& path);
    // A copy could not be written, and the one before, if any, is kept.
    // Told once, until a copy is written again.
    void writeFailed(const QString& reason);

private:
    struct Outcome;

    void noteChange();
    void noteModified(bool modified);
    void write();
    // Takes in what the worker did, once it is done.
    void finishWrite();
    // Waits for the worker and removes the copy.
    void removeCopy();

    SpeciesDocument* const document;
    const QString copiesFolder;
    QTimer quietTimer;
    QTimer longestTimer;
    // The copy's name and lock, taken before its first write.
    RecoveryCopy copy;
    bool copyOnDisk = false;
    QThread* worker = nullptr;
    std::shared_ptr<Outcome> outcome;
    // Asked for while the worker was busy.
    bool writeAgain = false;
    bool failureTold = false;
};

#endif // RECOVERYKEEPER_H
