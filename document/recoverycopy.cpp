#include "document/recoverycopy.h"

#include "species/speciesfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QUuid>

#include <algorithm>

namespace {
const QString copySuffix = QStringLiteral(".json");
const QString metadataSuffix = QStringLiteral(".meta");
const QString lockSuffix = QStringLiteral(".lock");
// Far above any metadata written here: a larger file is none of them.
constexpr qint64 maxMetadataSize = 64 * 1024;

const QString pathKey = QStringLiteral("Path");
const QString writtenKey = QStringLiteral("Written");
const QString spectraKey = QStringLiteral("Spectra");
const QString pidKey = QStringLiteral("Pid");

std::shared_ptr<QLockFile> lockOf(const QString& folder, const QString& name)
{
    auto lock = std::make_shared<QLockFile>(QDir(folder).filePath(name + lockSuffix));
    // Held for as long as the editor works on the document: only an ended
    // process makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

QString reasonOf(const QLockFile& lock)
{
    switch (lock.error()) {
    case QLockFile::NoError:
        break;
    case QLockFile::LockFailedError:
        return RecoveryCopy::tr("%1 is held by another process")
            .arg(QDir::toNativeSeparators(lock.fileName()));
    case QLockFile::PermissionError:
        return RecoveryCopy::tr("%1 cannot be made: permission denied")
            .arg(QDir::toNativeSeparators(lock.fileName()));
    case QLockFile::UnknownError:
        break;
    }
    return RecoveryCopy::tr("%1 cannot be made").arg(QDir::toNativeSeparators(lock.fileName()));
}
} // namespace

RecoveryCopy RecoveryCopy::create(const QString& folder, QString* reason)
{
    RecoveryCopy copy;
    if (folder.isEmpty()) {
        if (reason)
            *reason = tr("there is no folder for recovery copies");
        return copy;
    }
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = tr("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return copy;
    }
    // Never the name of a copy left behind, which a pid could repeat.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::shared_ptr<QLockFile> lock = lockOf(folder, name);
    if (!lock->tryLock(0)) {
        if (reason)
            *reason = reasonOf(*lock);
        return copy;
    }
    copy.folder = folder;
    copy.name = name;
    copy.lock = lock;
    return copy;
}

QList<RecoveryCopy> RecoveryCopy::ofEndedEditors(const QString& folder)
{
    QList<RecoveryCopy> copies;
    if (folder.isEmpty())
        return copies;
    const QStringList files =
        QDir(folder).entryList({QLatin1Char('*') + copySuffix}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        RecoveryCopy copy;
        copy.folder = folder;
        copy.name = file.chopped(copySuffix.size());
        // Taken only from a process that has ended, or from none: a copy is
        // made after its lock and removed before it.
        const std::shared_ptr<QLockFile> lock = lockOf(folder, copy.name);
        if (!lock->tryLock(0))
            continue;
        // Saved or discarded by its editor just before it ended.
        if (!QFileInfo::exists(copy.filePath()))
            continue;
        copy.lock = lock;
        copy.readMetadata();
        copies.append(copy);
    }
    std::stable_sort(
        copies.begin(), copies.end(),
        [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.writtenAt > b.writtenAt; });
    return copies;
}

QJsonObject RecoveryCopy::metadata(const QString& originalPath, const QDateTime& written,
                                   int spectrumCount)
{
    return QJsonObject{{pathKey, originalPath},
                       {writtenKey, written.toUTC().toString(Qt::ISODateWithMs)},
                       {spectraKey, spectrumCount},
                       {pidKey, QCoreApplication::applicationPid()}};
}

QString RecoveryCopy::filePath() const
{
    return QDir(folder).filePath(name + copySuffix);
}

QString RecoveryCopy::metadataPath() const
{
    return QDir(folder).filePath(name + metadataSuffix);
}

void RecoveryCopy::readMetadata()
{
    QFile file(metadataPath());
    QJsonObject read;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxMetadataSize)
        read = QJsonDocument::fromJson(file.readAll()).object();
    const QDateTime time =
        QDateTime::fromString(read.value(writtenKey).toString(), Qt::ISODateWithMs);
    if (time.isValid()) {
        original = read.value(pathKey).toString();
        writtenAt = time;
        spectra = read.value(spectraKey).toInt();
        return;
    }
    // An editor that ended between writing its first copy and the metadata:
    // the copy is offered as an untitled document.
    original.clear();
    writtenAt = QFileInfo(filePath()).lastModified();
    spectra = int(SpeciesFile::spectrumRecords(SpeciesFile::readDocument(filePath())).size());
}

bool RecoveryCopy::remove()
{
    if (!lock)
        return true;
    // The metadata first: cut short, a copy stays a copy, offered as untitled.
    const bool removed = (!QFileInfo::exists(metadataPath()) || QFile::remove(metadataPath())) &&
                         (!QFileInfo::exists(filePath()) || QFile::remove(filePath()));
    lock->unlock();
    lock.reset();
    return removed;
}
