#ifndef FILENAMETEXT_H
#define FILENAMETEXT_H

#include <QByteArrayView>
#include <QString>

// File names as text, whatever their bytes. The system's names are bytes,
// mostly UTF-8; one that is not would lose its odd bytes in the toolkit's
// decoding and could then be neither found nor named. Here each byte that is
// not part of valid UTF-8 becomes the lone surrogate U+DC00 plus the byte
// (U+DC80 to U+DCFF), which no decoded text holds, so that such a name can
// be told apart and shown byte for byte.
class FileNameText
{
public:
    static QString fromBytes(QByteArrayView bytes);
    // Whether the text holds a byte that was not valid UTF-8.
    static bool holdsUndecodedBytes(const QString& text);
    // The byte at position i of text, if its character is one; else -1.
    static int undecodedByteAt(const QString& text, qsizetype i);
};

#endif // FILENAMETEXT_H
