#include "database/databaseoutputcheck.h"

#include "species/speciesfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

namespace {

// The type of the files the editor writes for one spectrum.
const QString spectrumFileType = QStringLiteral("Spectrum v1");
constexpr qint64 pieceSize = 64 * 1024;
// Longer keys and texts cannot be "Type" or one of the types, even escaped.
constexpr qsizetype longestKept = 256;

// The bytes of a file, one piece in memory at a time.
class Pieces
{
public:
    explicit Pieces(QFile* file) : file(file) {}

    // The next byte, or -1 at the end.
    int peek()
    {
        // Past the end of a piece by the bytes skipped beyond it.
        while (at >= piece.size()) {
            at -= piece.size();
            piece = file->read(pieceSize);
            if (piece.isEmpty())
                return -1;
        }
        return static_cast<unsigned char>(piece.at(at));
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++at;
        return c;
    }
    int nextToken()
    {
        int c = peek();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++at;
            c = peek();
        }
        return c;
    }

    // After the opening quote: to the closing one, the raw text in *raw
    // while it is short (else *raw is cleared and overlong set). False when
    // the file ends first.
    bool string(QByteArray* raw, bool* overlong)
    {
        raw->clear();
        *overlong = false;
        for (;;) {
            const int c = get();
            if (c < 0)
                return false;
            if (c == '"')
                return true;
            if (!*overlong)
                raw->append(char(c));
            if (c == '\\') {
                const int escaped = get();
                if (escaped < 0)
                    return false;
                if (!*overlong)
                    raw->append(char(escaped));
            }
            if (raw->size() > longestKept) {
                raw->clear();
                *overlong = true;
            }
        }
    }

    // Past one value of any kind, without keeping it; a scan of the piece
    // in memory, as this is where nearly all of a large file goes. False
    // when the file ends first.
    bool skipValue()
    {
        int depth = 0;
        bool inString = false;
        while (peek() >= 0) {
            const char* bytes = piece.constData();
            const qsizetype size = piece.size();
            qsizetype i = at;
            for (; i < size; ++i) {
                const char c = bytes[i];
                if (inString) {
                    // An escape's second character never ends the string;
                    // one cut at the end of the piece is skipped there.
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']' || c == ',') {
                    if (depth == 0) {
                        at = i;
                        return true;
                    }
                    if (c != ',')
                        --depth;
                }
            }
            at = i;
        }
        return false;
    }

private:
    QFile* file;
    QByteArray piece;
    qsizetype at = 0;
};

// The text of a JSON string's raw content, its escapes decoded as the
// reader decodes them.
QString decoded(const QByteArray& raw)
{
    return QJsonDocument::fromJson("[\"" + raw + "\"]").array().at(0).toString();
}

// The top-level "Type" of the JSON file at path as a reader of the whole
// document takes it (the last one when given twice); empty when there is
// none that is text. A file cut short counts by the "Type" before the cut.
QString topLevelType(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Pieces pieces(&file);
    if (pieces.nextToken() != '{')
        return QString();
    pieces.get();
    QString type;
    QByteArray raw;
    bool overlong = false;
    for (;;) {
        if (pieces.nextToken() != '"')
            return type;
        pieces.get();
        if (!pieces.string(&raw, &overlong))
            return type;
        const bool isType = !overlong && decoded(raw) == QLatin1String("Type");
        if (pieces.nextToken() != ':')
            return type;
        pieces.get();
        if (isType) {
            type.clear();
            if (pieces.nextToken() == '"') {
                pieces.get();
                if (!pieces.string(&raw, &overlong))
                    return type;
                if (!overlong)
                    type = decoded(raw);
            }
        }
        if (!pieces.skipValue() || pieces.get() != ',')
            return type;
    }
}

} // namespace

DatabaseOutputCheck::Verdict DatabaseOutputCheck::check(const QString& outputPath,
                                                        const QStringList& inputs)
{
    struct stat output;
    if (::stat(QFile::encodeName(outputPath).constData(), &output) != 0)
        return {};
    // The same device and inode: the same path, a link to an input, or a
    // hard link of one.
    for (const QString& input : inputs) {
        struct stat read;
        if (::stat(QFile::encodeName(input).constData(), &read) == 0 &&
            read.st_dev == output.st_dev && read.st_ino == output.st_ino)
            return {IsAnInput, input};
    }
    // A device or a pipe would never end.
    if (!S_ISREG(output.st_mode))
        return {};
    const QString type = topLevelType(outputPath);
    if (type == SpeciesFile::type)
        return {IsASpeciesFile, QString()};
    if (type == spectrumFileType)
        return {IsASpectrumFile, QString()};
    return {};
}
