#ifndef FUZZAPPLICATION_H
#define FUZZAPPLICATION_H

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the application object the readers expect,
// on the offscreen platform and with settings of its own, and a check that
// stops the run at the first broken promise so that libFuzzer keeps the input.
namespace FuzzApplication {

// Creates the application once, for the life of the process.
void start();

// A folder for the target's files, made once: in memory where the system
// offers it, as the writers sync every file to disk, which would otherwise
// set the pace of the search.
QString scratchFolder();

// Whether the file now holds exactly the bytes.
bool writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes; none when it cannot be read.
QByteArray readFile(const QString& path);

// The input as the bytes of a file.
QByteArray bytes(const uint8_t* data, size_t size);

// Aborts with the message when condition is false.
void require(bool condition, const char* what);

} // namespace FuzzApplication

#endif // FUZZAPPLICATION_H
