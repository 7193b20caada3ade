#include "species/jsontypescanner.h"

#include <QByteArray>
#include <QChar>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

// Each step follows the document reader's: where it looks ahead, what it
// takes, where it stops and the offset it gives, so that both come to the
// same verdict for the same bytes (tests/species/tst_jsontypescanner.cpp
// holds the two side by side).

namespace {

constexpr qint64 pieceSize = 1 << 20;
// The reader's limit of arrays and objects inside each other.
constexpr int nestingLimit = 1024;
// No more of a number's significant digits are needed to tell whether it
// is a double: all after them stand for one more digit that is not zero.
constexpr int keptDigits = 800;
// Exponents beyond this make every number that is not zero too large or too
// small.
constexpr qint64 largestExponent = qint64(1) << 40;

using Error = QJsonParseError::ParseError;

bool isDigit(int c)
{
    return unsigned(c - '0') < 10;
}

// The bytes of a text that stand for themselves: all of ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Past the eight-byte words from p on that hold only bytes of plainBytes,
// a word at a time.
const char* skipPlainWords(const char* p, const char* end)
{
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 highs = 0x8080808080808080;
    const auto hasZero = [](quint64 word) { return (word - ones) & ~word & highs; };
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if ((word & highs) || hasZero(word ^ (ones * '"')) || hasZero(word ^ (ones * '\\')))
            break;
        p += 8;
    }
    return p;
}

// A text as it is decoded, up to its first limit UTF-16 units.
class Text
{
public:
    explicit Text(qsizetype limit) : limit(limit) {}

    void append(char32_t ch)
    {
        // As the reader stores a character, whatever its value.
        if (QChar::requiresSurrogates(ch)) {
            add(QChar(QChar::highSurrogate(ch)));
            add(QChar(QChar::lowSurrogate(ch)));
        } else {
            add(QChar(char16_t(ch)));
        }
    }
    void appendAscii(const char* bytes, qsizetype count)
    {
        const qsizetype room = limit - kept.size();
        if (room > 0)
            kept.append(QLatin1String(bytes, std::min(count, room)));
    }
    const QString& text() const { return kept; }

private:
    void add(QChar c)
    {
        if (kept.size() < limit)
            kept.append(c);
    }

    const qsizetype limit;
    QString kept;
};

// What a number's text says of its value: its sign, its significant digits
// (the first keptDigits of them, and whether any after those is not zero)
// and the power of ten of the first: the value is 0.<digits> times ten to
// the power of exponent.
struct Number
{
    bool negative = false;
    qint64 mantissaDigits = 0;
    bool hasExponent = false;
    qint64 exponentDigits = 0;
    qint64 exponent = 0;
    char digits[keptDigits];
    int digitCount = 0;
    bool sticky = false;

    void significant(int c)
    {
        if (digitCount < keptDigits)
            digits[digitCount++] = char(c);
        else if (c != '0')
            sticky = true;
    }

    // The same value in a text of at most a few hundred bytes.
    QByteArray shortText() const
    {
        QByteArray text = negative ? "-0." : "0.";
        text.append(digits, digitCount);
        if (sticky)
            text.append('1');
        return text + 'e' + QByteArray::number(exponent);
    }

    // Whether the reader takes it: digits before the exponent and in it,
    // and a value a double holds, too large neither for it nor, unless it
    // is zero, so small that it becomes zero.
    bool isDouble() const
    {
        if (mantissaDigits == 0 || (hasExponent && exponentDigits == 0))
            return false;
        // Far enough from both ends not to ask.
        if (digitCount == 0 || (exponent >= -300 && exponent <= 300))
            return true;
        bool ok = false;
        shortText().toDouble(&ok);
        return ok;
    }
};

class Scanner
{
public:
    Scanner(QIODevice* device, const std::atomic_bool* stop)
        : device(device), stop(stop), buffer(pieceSize + 16, Qt::Uninitialized),
          front(buffer.data()), at(front), end(front)
    {
        *front = '\0';
    }

    JsonTypeScanner::Result run();

private:
    // At least needed bytes from at on in memory, or all that are left;
    // true when there are as many as needed.
    bool fill(qsizetype needed);
    bool more() { return at < end || fill(1); }
    // The byte at at, or -1 at the end.
    int peek() { return more() ? int(uchar(*at)) : -1; }
    int advance()
    {
        ++at;
        return peek();
    }
    qint64 offset() const { return base + (at - front); }
    void fail(Error error) { failAt(error, offset()); }
    void failAt(Error error, qint64 where)
    {
        if (result.error == QJsonParseError::NoError) {
            result.error = error;
            result.offset = where;
        }
    }

    bool eatSpace();
    char nextToken();
    bool parseObject(int depth);
    bool parseMember(int depth);
    bool parseArray(int depth);
    bool parseValue(int depth, QJsonValue* kept);
    bool parseLiteral(const char* rest, const QJsonValue& value, QJsonValue* kept);
    bool parseString(Text* text);
    bool parseEscape(Text* text, bool first);
    void parseUtf8(Text* text);
    // Apart, so that its digits take no room on the stack of every value.
    Q_NEVER_INLINE bool parseNumber(QJsonValue* kept);
    const char* plainNumberEnd(const char* p) const;
    void skipPlainNumbers();

    QIODevice* const device;
    const std::atomic_bool* const stop;
    QByteArray buffer;
    char* const front;
    const char* at;
    // Always followed by a NUL byte.
    const char* end;
    // The offset in the file of front.
    qint64 base = 0;
    bool exhausted = false;
    JsonTypeScanner::Result result;
};

bool Scanner::fill(qsizetype needed)
{
    while (end - at < needed) {
        if (exhausted)
            return false;
        if (stop && stop->load(std::memory_order_relaxed)) {
            result.stopped = true;
            exhausted = true;
            return false;
        }
        // What is left, fewer bytes than needed, goes to the front.
        const qsizetype left = end - at;
        std::memmove(front, at, size_t(left));
        base += at - front;
        at = front;
        const qint64 read = device->read(front + left, pieceSize);
        end = front + left + std::max<qint64>(read, 0);
        // No digit and no space: the quick loops stop at it without
        // looking for the end.
        front[end - front] = '\0';
        exhausted = read <= 0;
    }
    return true;
}

JsonTypeScanner::Result Scanner::run()
{
    if (!fill(1)) {
        result.isEmpty = !result.stopped;
        failAt(QJsonParseError::IllegalValue, 0);
        return result;
    }
    // A byte order mark is passed over when something follows it.
    if (fill(4) && uchar(at[0]) == 0xef && uchar(at[1]) == 0xbb && uchar(at[2]) == 0xbf)
        at += 3;
    const char token = nextToken();
    if (token == '{') {
        result.isObject = true;
        if (!parseObject(1))
            return result;
    } else if (token == '[') {
        if (!parseArray(1))
            return result;
    } else {
        fail(QJsonParseError::IllegalValue);
        return result;
    }
    if (eatSpace())
        fail(QJsonParseError::GarbageAtEnd);
    return result;
}

bool Scanner::eatSpace()
{
    do {
        // Kept apart from the member, which each byte read could alias.
        const char* p = at;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        at = p;
        if (p < end)
            return true;
    } while (fill(1));
    return false;
}

// Takes one byte, whatever it is; 0 for one that is no token.
char Scanner::nextToken()
{
    if (!eatSpace())
        return 0;
    const char c = *at++;
    switch (c) {
    case '[':
    case '{':
    case ':':
    case ',':
    case ']':
    case '}':
    case '"':
        return c;
    default:
        return 0;
    }
}

bool Scanner::parseObject(int depth)
{
    if (depth > nestingLimit) {
        fail(QJsonParseError::DeepNesting);
        return false;
    }
    char token = nextToken();
    while (token == '"') {
        if (!parseMember(depth))
            return false;
        token = nextToken();
        if (token != ',')
            break;
        token = nextToken();
        if (token == '}') {
            fail(QJsonParseError::MissingObject);
            return false;
        }
    }
    if (token != '}') {
        fail(QJsonParseError::UnterminatedObject);
        return false;
    }
    return true;
}

bool Scanner::parseMember(int depth)
{
    // Only keys at the top level are read, and of those no more than tells
    // "Type" from a longer key.
    const bool top = depth == 1;
    Text key(top ? 5 : 0);
    if (!parseString(top ? &key : nullptr))
        return false;
    if (nextToken() != ':') {
        fail(QJsonParseError::MissingNameSeparator);
        return false;
    }
    if (!eatSpace()) {
        fail(QJsonParseError::UnterminatedObject);
        return false;
    }
    const bool isType = top && key.text() == QLatin1String("Type");
    return parseValue(depth, isType ? &result.type : nullptr);
}

bool Scanner::parseArray(int depth)
{
    if (depth > nestingLimit) {
        fail(QJsonParseError::DeepNesting);
        return false;
    }
    if (!eatSpace()) {
        fail(QJsonParseError::UnterminatedArray);
        return false;
    }
    if (*at == ']') {
        ++at;
        return true;
    }
    for (;;) {
        skipPlainNumbers();
        if (!eatSpace()) {
            fail(QJsonParseError::UnterminatedArray);
            return false;
        }
        if (!parseValue(depth, nullptr))
            return false;
        const char token = nextToken();
        if (token == ']')
            return true;
        if (token != ',') {
            const bool more = eatSpace();
            fail(more ? QJsonParseError::MissingValueSeparator
                      : QJsonParseError::UnterminatedArray);
            return false;
        }
    }
}

// At the value's first byte. kept (when given) takes the value: a text in
// full, of any other kind its kind only.
bool Scanner::parseValue(int depth, QJsonValue* kept)
{
    if (kept)
        *kept = QJsonValue(QJsonValue::Undefined);
    switch (*at++) {
    case 'n':
        return parseLiteral("ull", QJsonValue::Null, kept);
    case 't':
        return parseLiteral("rue", true, kept);
    case 'f':
        return parseLiteral("alse", false, kept);
    case '"': {
        Text text(kept ? JsonTypeScanner::longestText : 0);
        if (!parseString(kept ? &text : nullptr))
            return false;
        if (kept)
            *kept = text.text();
        return true;
    }
    case '[':
        if (kept)
            *kept = QJsonArray();
        return parseArray(depth + 1);
    case '{':
        if (kept)
            *kept = QJsonObject();
        return parseObject(depth + 1);
    case ',':
        fail(QJsonParseError::IllegalValue);
        return false;
    case ']':
    case '}':
        fail(QJsonParseError::MissingObject);
        return false;
    default:
        --at;
        if (!kept) {
            if (const char* next = plainNumberEnd(at)) {
                at = next;
                return true;
            }
        }
        return parseNumber(kept);
    }
}

// After the literal's first letter.
bool Scanner::parseLiteral(const char* rest, const QJsonValue& value, QJsonValue* kept)
{
    // The reader wants one byte beyond the literal before it looks at it.
    if (!fill(qsizetype(std::strlen(rest)) + 1)) {
        fail(QJsonParseError::IllegalValue);
        return false;
    }
    for (const char* letter = rest; *letter; ++letter) {
        if (*at++ != *letter) {
            fail(QJsonParseError::IllegalValue);
            return false;
        }
    }
    if (kept)
        *kept = value;
    return true;
}

// After the opening quote, to the byte after the closing one. A text that
// is not UTF-8 or holds a broken escape is an error, but one whose end is
// still found: false only when the text or the file ends too soon.
bool Scanner::parseString(Text* text)
{
    bool escapes = false;
    for (;;) {
        // Nearly all of a text: plain ASCII up to a quote, an escape or
        // another byte.
        const char* const run = at;
        const char* p = skipPlainWords(run, end);
        while (p < end && plainBytes[uchar(*p)])
            ++p;
        at = p;
        if (text)
            text->appendAscii(run, p - run);
        if (at == end) {
            if (fill(1))
                continue;
            // The reader looks one byte beyond the end for the quote.
            failAt(QJsonParseError::UnterminatedString, offset() + 1);
            return false;
        }
        const uchar c = uchar(*at);
        if (c == '"') {
            ++at;
            // A quote that ends the file ends no document.
            if (!more()) {
                fail(QJsonParseError::UnterminatedString);
                return false;
            }
            return true;
        }
        if (c == '\\') {
            const bool first = !escapes;
            escapes = true;
            if (!parseEscape(text, first))
                return false;
        } else {
            parseUtf8(text);
        }
    }
}

// At a backslash, the text's first one or a later one; false when the file
// ends in the escape.
bool Scanner::parseEscape(Text* text, bool first)
{
    ++at;
    if (!more()) {
        // The reader looks at the text again from its first escape on, but
        // only once something follows that.
        fail(first ? QJsonParseError::UnterminatedString : QJsonParseError::IllegalEscapeSequence);
        return false;
    }
    const char escaped = *at++;
    char32_t ch = 0;
    switch (escaped) {
    case 'b':
        ch = 0x8;
        break;
    case 'f':
        ch = 0xc;
        break;
    case 'n':
        ch = 0xa;
        break;
    case 'r':
        ch = 0xd;
        break;
    case 't':
        ch = 0x9;
        break;
    case 'u':
        if (!fill(4)) {
            fail(QJsonParseError::IllegalEscapeSequence);
            return false;
        }
        for (int i = 0; i < 4; ++i, ++at) {
            const int digit = hexValue(*at);
            if (digit < 0) {
                // The reader stops at the byte that is no digit; the text
                // goes on from there.
                fail(QJsonParseError::IllegalEscapeSequence);
                return true;
            }
            ch = (ch << 4) | char32_t(digit);
        }
        break;
    default:
        // Any other byte stands for itself, as the reader takes it: one
        // above 0x7f as the Latin-1 character of its value (", \ and /
        // come here too).
        ch = char32_t(uchar(escaped));
        break;
    }
    if (text)
        text->append(ch);
    return true;
}

// At a byte above 0x7f: one character of UTF-8 as the reader decodes it, no
// longer than needed, no surrogate and at most U+10FFFF; anything else is an
// error at its first byte, and the text goes on after that byte.
void Scanner::parseUtf8(Text* text)
{
    const uchar lead = uchar(*at);
    qsizetype length = 0;
    char32_t smallest = 0;
    char32_t ch = 0;
    if (lead >= 0xc2 && lead < 0xe0) {
        length = 2;
        smallest = 0x80;
        ch = lead & 0x1f;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3;
        smallest = 0x800;
        ch = lead & 0x0f;
    } else if (lead >= 0xf0 && lead < 0xf5) {
        length = 4;
        smallest = 0x10000;
        ch = lead & 0x07;
    }
    bool valid = length > 0 && fill(length);
    for (qsizetype i = 1; valid && i < length; ++i) {
        const uchar next = uchar(at[i]);
        valid = (next & 0xc0) == 0x80;
        ch = (ch << 6) | (next & 0x3f);
    }
    if (!valid || ch < smallest || QChar::isSurrogate(ch) || ch > QChar::LastValidCodePoint) {
        fail(QJsonParseError::IllegalUTF8String);
        if (text)
            text->append(QChar::ReplacementCharacter);
        ++at;
        return;
    }
    if (text)
        text->append(ch);
    at += length;
}

// At the first byte of what can only be a number. One the reader does not
// take is an error that ends where its text does, and the reading goes on.
bool Scanner::parseNumber(QJsonValue* kept)
{
    Number number;
    qint64 power = 0;
    int c = peek();
    if (c == '-') {
        number.negative = true;
        c = advance();
    }
    if (c == '0') {
        ++number.mantissaDigits;
        c = advance();
    } else {
        for (; isDigit(c); c = advance()) {
            ++number.mantissaDigits;
            number.significant(c);
            ++power;
        }
    }
    if (c == '.') {
        for (c = advance(); isDigit(c); c = advance()) {
            ++number.mantissaDigits;
            if (number.digitCount > 0 || c != '0')
                number.significant(c);
            else
                --power;
        }
    }
    if (c == 'e' || c == 'E') {
        number.hasExponent = true;
        c = advance();
        bool negativeExponent = false;
        if (c == '-' || c == '+') {
            negativeExponent = c == '-';
            c = advance();
        }
        qint64 exponent = 0;
        for (; isDigit(c); c = advance()) {
            ++number.exponentDigits;
            exponent = std::min(exponent * 10 + (c - '0'), largestExponent);
        }
        power += negativeExponent ? -exponent : exponent;
    }
    if (c < 0) {
        fail(QJsonParseError::TerminationByNumber);
        return false;
    }
    number.exponent = power;
    if (!number.isDouble())
        fail(QJsonParseError::IllegalNumber);
    else if (kept)
        *kept = number.shortText().toDouble();
    return true;
}

// Nearly every number of a file, and the bulk of a large one: whole in the
// piece in memory, not longer than a hundred digits before the point and
// after it, nor an exponent beyond 99, and so certainly a double. Where it
// ends, or null for any other.
const char* Scanner::plainNumberEnd(const char* p) const
{
    // None of these loops passes the NUL at end.
    if (*p == '-')
        ++p;
    const char* const integer = p;
    if (*p == '0') {
        ++p;
    } else {
        while (isDigit(*p))
            ++p;
    }
    const qsizetype integerDigits = p - integer;
    qsizetype fractionDigits = 0;
    if (*p == '.') {
        const char* const fraction = ++p;
        while (isDigit(*p))
            ++p;
        fractionDigits = p - fraction;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        const char* const exponent = p;
        while (isDigit(*p))
            ++p;
        if (p - exponent < 1 || p - exponent > 2)
            return nullptr;
    }
    if (p >= end || integerDigits + fractionDigits == 0 || integerDigits > 100 ||
        fractionDigits > 100)
        return nullptr;
    return p;
}

// In an array, at an element: the plain numbers and the commas after them,
// passed over without a call for each while they are in memory, up to the
// first element that is something else, a number after which no comma
// follows or one not whole in memory.
void Scanner::skipPlainNumbers()
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (;;) {
        const char* p = plainNumberEnd(at);
        if (!p)
            return;
        while (isSpace(*p))
            ++p;
        if (p >= end || *p != ',')
            return;
        ++p;
        while (isSpace(*p))
            ++p;
        at = p;
    }
}

} // namespace

JsonTypeScanner::Result JsonTypeScanner::scan(QIODevice* device, const std::atomic_bool* stop)
{
    return Scanner(device, stop).run();
}
