#include "species/watchedfile.h"

#include <QFileInfo>
#include <QStringList>

WatchedFile::WatchedFile(QObject* parent) : QObject(parent), watcher(this)
{
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &WatchedFile::look);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &WatchedFile::look);
}

void WatchedFile::watch(const FileIdentity& identity)
{
    const QString file = identity.path();
    const QString folder = identity.isNull() ? QString() : QFileInfo(file).absolutePath();
    // The watches of the same file stay, so that a save here is seen and
    // known for what it is rather than missed.
    QStringList others;
    for (const QString& watched : watcher.files()) {
        if (watched != file)
            others.append(watched);
    }
    for (const QString& watched : watcher.directories()) {
        if (watched != folder)
            others.append(watched);
    }
    if (!others.isEmpty())
        watcher.removePaths(others);
    known = identity;
    seen = identity;
    told = FileIdentity::Unchanged;
    if (known.isNull())
        return;
    if (!watcher.files().contains(file))
        watcher.addPath(file);
    if (!watcher.directories().contains(folder))
        watcher.addPath(folder);
}

FileIdentity::Change WatchedFile::recheck(const QString& path)
{
    if (known.isNull() || known.path() != path)
        return FileIdentity::Unchanged;
    return known.recheck();
}

void WatchedFile::pause()
{
    paused = true;
}

void WatchedFile::resume()
{
    paused = false;
    look();
}

void WatchedFile::look()
{
    if (known.isNull() || paused)
        return;
    const FileIdentity now = FileIdentity::ofPath(known.path());
    // A file put in the old one's place, or back after a delete.
    if (!now.isNull() && !watcher.files().contains(known.path()))
        watcher.addPath(known.path());
    if (now.hasSameStamp(seen))
        return;
    seen = now;
    const FileIdentity::Change change = known.recheck();
    // Touched, or written here: nothing to tell unless a change was told.
    if (change == FileIdentity::Unchanged && told == FileIdentity::Unchanged)
        return;
    told = change;
    emit changedOnDisk(change);
}
