#ifndef JSONTYPESCANNER_H
#define JSONTYPESCANNER_H

#include <QJsonParseError>
#include <QJsonValue>

#include <atomic>

class QIODevice;

// Whether bytes are a JSON document, and the "Type" at its top level, found
// without building the document: the bytes are read in pieces, every value
// is checked and passed over without being kept, and memory stays the same
// whatever the size. The verdict is the document reader's
// (QJsonDocument::fromJson) for the same bytes, down to its error and the
// offset of it.
class JsonTypeScanner
{
public:
    struct Result
    {
        // The first error, as the document reader reports it; NoError when
        // the bytes are a JSON document.
        QJsonParseError::ParseError error = QJsonParseError::NoError;
        qint64 offset = 0;
        bool isEmpty = false;
        // The top level opens an object, well-formed or not.
        bool isObject = false;
        // The value of the last top-level "Type" read: undefined when there
        // is none, a text cut to its first longestText UTF-16 units, or a
        // value of another kind, whose content is not kept. The reading goes
        // on past an error inside a text or a number, so that a file spoilt
        // in one value still tells its type; an error in its structure ends
        // it there.
        QJsonValue type = QJsonValue(QJsonValue::Undefined);
        // The reading was stopped before the end.
        bool stopped = false;
    };

    // Longer than any type, and than what a message shows of one.
    static constexpr qsizetype longestText = 256;

    // Reads the device to its end, or until *stop (when given) is set.
    static Result scan(QIODevice* device, const std::atomic_bool* stop = nullptr);
};

#endif // JSONTYPESCANNER_H
