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

    // True when the file holds the document, and *written (when given) what
    // the file now holds. Otherwise false, the file as it was, *errorText
    // (when given) names the file and the system's reason, and *failure (when
    // given) the step that failed.
    static bool write(const QString& path, const QJsonDocument& document,
                      QJsonDocument::JsonFormat format, QString* errorText = nullptr,
                      Failure* failure = nullptr, const Progress& progress = Progress(),
                      FileIdentity* written = nullptr);
};

#endif // JSONFILEWRITER_H
