#ifndef JSONFILEWRITER_H
#define JSONFILEWRITER_H

#include <QJsonDocument>
#include <QString>

// Writes a JSON document to a file so that a failure never costs the old
// file: the text goes to a temporary file beside it, which replaces it only
// once every byte is on disk.
class JsonFileWriter
{
public:
    // True when the file holds the document. Otherwise false, the file as it
    // was, and *errorText (when given) names the file and the system's reason.
    static bool write(const QString& path, const QJsonDocument& document,
                      QJsonDocument::JsonFormat format, QString* errorText = nullptr);
};

#endif // JSONFILEWRITER_H
