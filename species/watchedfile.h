#ifndef WATCHEDFILE_H
#define WATCHEDFILE_H

#include "species/fileidentity.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// The file a document was read from or last saved to, as it was then, and a
// watch on it that tells when the file on disk no longer holds that: changed
// or deleted by another program. Editors save by putting a new file in the
// old one's place, which ends a watch on the file itself, so its folder is
// watched too and the file watched again wherever it turns up.
class WatchedFile : public QObject
{
    Q_OBJECT

public:
    explicit WatchedFile(QObject* parent = nullptr);

    // Watches the file the identity is of, as holding what the identity
    // describes: what was just read or written here. A null identity
    // watches nothing.
    void watch(const FileIdentity& identity);

    // Whether the file at path still holds what was read or written here,
    // as FileIdentity::recheck(); a file not watched counts as unchanged,
    // as nothing is known of it.
    FileIdentity::Change recheck(const QString& path);

    // While a save here writes the file, what the watch sees is that save:
    // nothing is told from pause() until resume(), which looks once.
    void pause();
    void resume();

    // The file watched; empty for none.
    QString path() const { return known.path(); }
    // The change last told, Unchanged when none was or the file came back.
    FileIdentity::Change change() const { return told; }

signals:
    // The file on disk no longer holds what was read or written here, or
    // (Unchanged) holds it again. Told once for each new state of the file.
    void changedOnDisk(FileIdentity::Change change);

private:
    void look();

    QFileSystemWatcher watcher;
    FileIdentity known;
    // The file as the system had it at the last look, so that a look at a
    // file that did not change since (a neighbour in its folder changed)
    // neither reads it nor tells again.
    FileIdentity seen;
    FileIdentity::Change told = FileIdentity::Unchanged;
    bool paused = false;
};

#endif // WATCHEDFILE_H
