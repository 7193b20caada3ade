#ifndef JSONFILEWRITER_H
#define JSONFILEWRITER_H

#include <QJsonDocument>
#include <QString>

#include <functional>

class FileIdentity;

// Writes a JSON document to a file so that a failure never costs the old
// file: the text goes to a temporary file beside it, which replaces it only
// once every byte is on disk. The file keeps its permissions, owner and
// group, and a symbolic link stays a link to the file that is written. A file
// with other names (hard links), one the writer may not give back to its
// owner or group, or one whose folder refuses the temporary file is written
// in place, after a whole copy of the old text is on disk, which a failure
// puts back.
class JsonFileWriter
{
public:
    // Which step a failed write stopped at: a file that cannot be opened at
    // all is told apart from text that did not reach the disk.
    enum Failure
    {
        NoFailure,
        OpenFailure,
        WriteFailure,
        Cancelled
    };

    // Asked before each top-level member of an object is written, with the
    // number written so far and their count; false stops the write.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    // Where a text goes, piece by piece: false when a piece is not written.
    using Sink = std::function<bool(const QByteArray& piece)>;
    // Gives a whole text to the sink piece by piece: false as soon as the
    // sink refuses one.
    using Text = std::function<bool(const Sink& sink)>;

    // True when the file holds the document, and *written (when given) what
    // the file now holds. Otherwise false, the file as it was, *errorText
    // (when given) names the file and the system's reason, and *failure (when
    // given) the step that failed.
    static bool write(const QString& path, const QJsonDocument& document,
                      QJsonDocument::JsonFormat format, QString* errorText = nullptr,
                      Failure* failure = nullptr, const Progress& progress = Progress(),
                      FileIdentity* written = nullptr);

    // As write, for a JSON text that the caller makes in pieces: a document
    // too large to be built whole first, such as a spectrum of millions of
    // points.
    static bool writeText(const QString& path, const Text& text, QString* errorText = nullptr,
                          Failure* failure = nullptr);
};

#endif // JSONFILEWRITER_H
