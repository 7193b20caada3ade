#include "document/recoverykeeper.h"

#include "document/speciesdocument.h"
#include "species/jsonfilewriter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <utility>

// What the worker hands back.
struct RecoveryKeeper::Outcome
{
    bool written = false;
    QString reason;
};

RecoveryKeeper::RecoveryKeeper(SpeciesDocument* document, const QString& folder)
    : QObject(document), document(document), copiesFolder(folder)
{
    quietTimer.setSingleShot(true);
    longestTimer.setSingleShot(true);
    setDelays(quietDelay, longestDelay);
    connect(&quietTimer, &QTimer::timeout, this, &RecoveryKeeper::write);
    connect(&longestTimer, &QTimer::timeout, this, &RecoveryKeeper::write);
    connect(document, &SpeciesDocument::changed, this, &RecoveryKeeper::noteChange);
    connect(document, &SpeciesDocument::modifiedChanged, this, &RecoveryKeeper::noteModified);
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (worker) {
        worker->wait();
        delete worker;
    }
}

QString RecoveryKeeper::defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("recovery"));
}

QString RecoveryKeeper::copyPath() const
{
    return copyOnDisk ? copy.filePath() : QString();
}

void RecoveryKeeper::setDelays(std::chrono::milliseconds quiet, std::chrono::milliseconds longest)
{
    quietTimer.setInterval(quiet);
    longestTimer.setInterval(longest);
}

void RecoveryKeeper::discard()
{
    removeCopy();
}

void RecoveryKeeper::adopt(const RecoveryCopy& recovered)
{
    removeCopy();
    copy = recovered;
    copyOnDisk = true;
}

void RecoveryKeeper::noteChange()
{
    if (!document->isModified())
        return;
    quietTimer.start();
    if (!longestTimer.isActive())
        longestTimer.start();
}

void RecoveryKeeper::noteModified(bool modified)
{
    if (modified)
        noteChange();
    else
        removeCopy();
}

void RecoveryKeeper::write()
{
    quietTimer.stop();
    longestTimer.stop();
    if (!document->isModified())
        return;
    if (worker) {
        writeAgain = true;
        return;
    }
    QString reason;
    if (copy.isNull())
        copy = RecoveryCopy::create(copiesFolder, &reason);
    if (copy.isNull()) {
        outcome = std::make_shared<Outcome>();
        outcome->reason = reason;
        finishWrite();
        return;
    }

    // As a save writes it, points typed and not yet taken up too (without
    // taking them up, which would cut the typing's undo step short). Taken
    // here, where the document lives, and composed by the worker.
    const std::function<QJsonObject()> composed = document->composer();
    const QJsonObject metadata = RecoveryCopy::metadata(
        document->path(), QDateTime::currentDateTimeUtc(), document->spectrumCount());

    outcome = std::make_shared<Outcome>();
    worker = QThread::create([result = outcome, composed, metadata, first = !copyOnDisk,
                              copyFile = copy.filePath(), metadataFile = copy.metadataPath()] {
        // The one writer: a failure keeps the copy before.
        if (!JsonFileWriter::write(copyFile, QJsonDocument(composed()), QJsonDocument::Indented,
                                   &result->reason))
            return;
        if (!JsonFileWriter::write(metadataFile, QJsonDocument(metadata), QJsonDocument::Indented,
                                   &result->reason)) {
            // A first copy goes without its metadata; a later one stays, as
            // it holds the newer changes.
            if (first)
                QFile::remove(copyFile);
            return;
        }
        result->written = true;
    });
    connect(worker, &QThread::finished, this, &RecoveryKeeper::finishWrite);
    worker->start();
}

void RecoveryKeeper::finishWrite()
{
    if (!outcome)
        return;
    if (worker) {
        worker->wait();
        delete worker;
        worker = nullptr;
    }
    const std::shared_ptr<Outcome> done = std::exchange(outcome, nullptr);
    if (done->written) {
        copyOnDisk = true;
        failureTold = false;
        emit copyWritten(copy.filePath());
    } else if (!failureTold) {
        failureTold = true;
        emit writeFailed(done->reason);
    }
    if (std::exchange(writeAgain, false))
        write();
}

void RecoveryKeeper::removeCopy()
{
    quietTimer.stop();
    longestTimer.stop();
    writeAgain = false;
    // A copy under way is on disk first, then removed with the rest.
    if (worker)
        finishWrite();
    if (copy.isNull())
        return;
    copy.remove();
    copy = RecoveryCopy();
    copyOnDisk = false;
}
