#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whole files read and written by tests, to set up a folder and to see what
// an operation left in it.
namespace TestFiles {

// The file's bytes; empty when it cannot be read (also for a folder).
QByteArray read(const QString& path);
// True when the file now holds exactly these bytes.
bool write(const QString& path, const QByteArray& bytes);
// Every name in the folder, hidden ones too (a temporary file left behind
// shows), sorted by name.
QStringList entries(const QString& folder);

} // namespace TestFiles

#endif // TESTFILES_H
