#ifndef SCANNERDIFFERENTIAL_H
#define SCANNERDIFFERENTIAL_H

#include <QByteArray>
#include <QString>

// The streaming reader of a file's type (JsonTypeScanner) against the
// document reader (QJsonDocument::fromJson) on the same bytes, for the tests
// and the fuzz target that hold the two side by side.
namespace ScannerDifferential {

// What the streaming reader finds otherwise than the document reader: the
// error and its offset, whether the bytes are empty, and for a document its
// top level and its "Type"; empty when the two agree. With a pieceSize the
// streaming reader gets the bytes that many at a time, so that every value
// may be cut between two pieces.
QString difference(const QByteArray& bytes, qsizetype pieceSize = 0);

} // namespace ScannerDifferential

#endif // SCANNERDIFFERENTIAL_H
