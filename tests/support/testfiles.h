#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Whole files read and written by tests, to set up a folder and to see what
// an operation left in it.
namespace TestFiles {

// The file's bytes; empty when it cannot be read (also for a folder).
QByteArray read(const QString& path);
// True when the file now holds exactly these bytes.
bool write(const QString& path, const QByteArray& bytes);
// True when folder/name, name taken byte for byte (also when it is not
// UTF-8, which the toolkit's file names cannot hold), now holds the bytes.
bool writeByName(const QString& folder, const QByteArray& name, const QByteArray& bytes);
// The entries a reader must never read, by the names of makeUnread: "link
// to /dev/zero" (it reads without end), "FIFO" and "link to a FIFO"
// (opening one for reading waits for a writer) and "above 2 GB" (a regular
// file one byte above the readers' limit, all of it a hole: it costs no
// disk).
QStringList unreadKinds();
// True when path now is an entry of that kind; the FIFO a link points to is
// made beside it, its name ending in ".fifo".
bool makeUnread(const QString& path, const QString& kind);
// Every file and folder below path, hidden ones too, by path relative to it:
// a file with its bytes, a folder with a null array.
QMap<QString, QByteArray> tree(const QString& path);
// Every name in the folder, hidden ones too (a temporary file left behind
// shows), sorted by name.
QStringList entries(const QString& folder);

// What another program does to a file, each true when done.
// Moves the file's modification time an hour on; its bytes stay.
bool touch(const QString& path);
// Puts the bytes in the file's place as most editors save: a new file is
// renamed over it.
bool replace(const QString& path, const QByteArray& bytes);
// Writes the bytes over the file itself and sets its modification time back
// to what it was, as a copy that keeps times does.
bool rewriteKeepingTime(const QString& path, const QByteArray& bytes);

} // namespace TestFiles

#endif // TESTFILES_H
