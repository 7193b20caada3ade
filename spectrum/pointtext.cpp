#include "spectrum/pointtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The characters of "[,;\s]+": without Unicode properties, \s matches only the
// ASCII white space; U+00A0 and its kin are part of a number token (and then
// trimmed by toDouble, like any white space at the ends of a token).
constexpr std::uint64_t separatorMask = (std::uint64_t(1) << u' ') | (std::uint64_t(1) << u',') |
                                        (std::uint64_t(1) << u';') | (std::uint64_t(0x1f) << u'\t');

constexpr bool isSeparator(char16_t c)
{
    return c < 64 && ((separatorMask >> c) & 1) != 0;
}

// The characters other than the line feed that QTextDocument::toPlainText
// turns into one: paragraph and line separators, and the frame markers.
constexpr bool isDocumentLineEnd(char16_t c)
{
    return c == u'\u2029' || c == u'\u2028' || c == u'\ufdd0' || c == u'\ufdd1';
}

constexpr char16_t nonBreakingSpace = u'\u00a0';

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Powers of ten that a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int maxExactPower = 22;
constexpr std::uint64_t maxExactMantissa = std::uint64_t(1) << 53;
constexpr int maxMantissaDigits = 19; // still fit in 64 bits
constexpr int exponentCap = 100000;   // beyond every double; keeps the sum from overflowing

bool toolkitNumber(QStringView token, double* value)
{
    bool ok = false;
    const double converted = token.toDouble(&ok);
    if (!ok || !std::isfinite(converted))
        return false;
    *value = converted;
    return true;
}

// The token's characters without a leading '+', for std::from_chars; false
// when they don't fit the buffer.
bool copyForFromChars(const char16_t* begin, const char16_t* end, char* buffer, int capacity,
                      int* length)
{
    if (*begin == u'+')
        ++begin;
    if (end - begin > capacity)
        return false;
    int n = 0;
    for (const char16_t* p = begin; p != end; ++p)
        buffer[n++] = char(*p);
    *length = n;
    return true;
}

bool hasNonZeroDigit(const char16_t* begin, const char16_t* end)
{
    for (const char16_t* p = begin; p != end && *p != u'e' && *p != u'E'; ++p) {
        if (*p >= u'1' && *p <= u'9')
            return true;
    }
    return false;
}

// Long mantissas and large exponents: std::from_chars rounds correctly as
// well. Overflow, underflow to zero and results it flags are left to the
// toolkit, whose verdict on them is the rule.
bool fromCharsNumber(const char16_t* begin, const char16_t* end, double* value)
{
    const QStringView token(begin, end);
    char buffer[64];
    int length = 0;
    if (!copyForFromChars(begin, end, buffer, int(sizeof buffer), &length))
        return toolkitNumber(token, value);
    double result = 0;
    const std::from_chars_result converted = std::from_chars(buffer, buffer + length, result);
    if (converted.ec != std::errc() || converted.ptr != buffer + length || !std::isfinite(result) ||
        (result == 0 && hasNonZeroDigit(begin, end)))
        return toolkitNumber(token, value);
    *value = result;
    return true;
}

enum class TextKind
{
    Line,    // one line of plain text: every character a separator or part of a token
    Document // a document's raw text: line ends stop the line, a non-breaking space separates
};

// Scans the line that starts at p, up to the end of the text or, in document
// text, to the next line end, which it returns. point receives the line's
// point, or nothing when the line does not hold exactly two finite numbers.
// In document text a non-breaking space is written as the space that plain
// text has there.
template<TextKind kind>
char16_t* scanLine(char16_t* p, char16_t* const end, std::optional<QPointF>* point)
{
    constexpr bool document = kind == TextKind::Document;
    // Every ASCII character but the separators continues a token; above
    // ASCII only a document's special characters end one.
    const auto endsToken = [](char16_t c) {
        if (c < 64)
            return isSeparator(c);
        return document && c >= nonBreakingSpace && (c == nonBreakingSpace || isDocumentLineEnd(c));
    };
    const auto endsLine = [](char16_t c) {
        return document && (c == u'\n' || isDocumentLineEnd(c));
    };

    double values[2] = {0, 0};
    int tokens = 0;
    bool numbers = true;
    for (;;) {
        for (; p != end && endsToken(*p) && !endsLine(*p); ++p) {
            if (document && *p == nonBreakingSpace)
                *p = u' ';
        }
        if (p == end || endsLine(*p))
            break;
        const char16_t* const token = p;
        // Plain decimal notation, the usual case, is converted as the token
        // is scanned, with the same arithmetic as parseNumber; any other
        // token is scanned to its end and left to parseNumber.
        bool negative = false;
        if (*p == u'-' || *p == u'+') {
            negative = *p == u'-';
            ++p;
        }
        std::uint64_t mantissa = 0; // wraps for long mantissas, which are not taken here
        int digits = 0;
        int integerDigits = -1; // no point seen
        bool plain = true;
        for (; p != end; ++p) {
            const unsigned digit = unsigned(*p) - u'0';
            if (digit < 10) {
                mantissa = mantissa * 10 + digit;
                ++digits;
            } else if (*p == u'.' && integerDigits < 0) {
                integerDigits = digits;
            } else {
                break;
            }
        }
        int exponent = 0;
        if (p != end && (*p == u'e' || *p == u'E') && digits > 0) {
            ++p;
            bool negativeExponent = false;
            if (p != end && (*p == u'+' || *p == u'-')) {
                negativeExponent = *p == u'-';
                ++p;
            }
            const char16_t* const exponentDigits = p;
            for (; p != end && isDigit(*p); ++p) {
                if (exponent < exponentCap)
                    exponent = exponent * 10 + (*p - u'0');
            }
            plain = p != exponentDigits;
            if (negativeExponent)
                exponent = -exponent;
        }
        if (p != end && !endsToken(*p)) {
            plain = false;
            while (p != end && !endsToken(*p))
                ++p;
        }
        if (tokens < 2 && numbers) {
            const int fractionDigits = integerDigits < 0 ? 0 : digits - integerDigits;
            const int power = exponent - fractionDigits;
            if (!plain || digits == 0) {
                numbers = PointText::parseNumber(QStringView(token, p), &values[tokens]);
            } else if (digits <= maxMantissaDigits && mantissa <= maxExactMantissa &&
                       power >= -maxExactPower && power <= maxExactPower) {
                // The same one correctly rounded operation as parseNumber's.
                const double magnitude = power < 0 ? double(mantissa) / exactPowersOfTen[-power]
                                                   : double(mantissa) * exactPowersOfTen[power];
                values[tokens] = negative ? -magnitude : magnitude;
            } else {
                numbers = fromCharsNumber(token, p, &values[tokens]);
            }
        }
        ++tokens;
    }
    if (numbers && tokens == 2)
        *point = QPointF(values[0], values[1]);
    else
        point->reset();
    return p;
}

} // namespace

bool PointText::parseNumber(QStringView token, double* value)
{
    // Plain decimal notation, [+-]?digits*(.digits*)?([eE][+-]?digits+)? with
    // at least one mantissa digit, is converted here; everything else (other
    // letters, Unicode, stray signs) goes to the toolkit, whose result is the
    // definition.
    const char16_t* const begin = token.utf16();
    const char16_t* const end = begin + token.size();
    const char16_t* p = begin;

    bool negative = false;
    if (p != end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }

    // The mantissa may wrap around for more than maxMantissaDigits digits;
    // it is then not used.
    std::uint64_t mantissa = 0;
    const char16_t* const integerBegin = p;
    for (; p != end && isDigit(*p); ++p)
        mantissa = mantissa * 10 + std::uint64_t(*p - u'0');
    qsizetype digitCount = p - integerBegin;
    int fractionDigits = 0;
    if (p != end && *p == u'.') {
        const char16_t* const fractionBegin = ++p;
        for (; p != end && isDigit(*p); ++p)
            mantissa = mantissa * 10 + std::uint64_t(*p - u'0');
        fractionDigits = int(p - fractionBegin);
        digitCount += fractionDigits;
    }
    if (digitCount == 0)
        return toolkitNumber(token, value);
    const bool tooManyDigits = digitCount > maxMantissaDigits;

    int exponent = 0;
    if (p != end && (*p == u'e' || *p == u'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == u'+' || *p == u'-')) {
            negativeExponent = *p == u'-';
            ++p;
        }
        if (p == end || !isDigit(*p))
            return toolkitNumber(token, value);
        for (; p != end && isDigit(*p); ++p) {
            if (exponent < exponentCap)
                exponent = exponent * 10 + (*p - u'0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end)
        return toolkitNumber(token, value);

    // An exact mantissa times or divided by an exact power of ten is one
    // correctly rounded operation, which is what the toolkit computes too.
    const int power = exponent - fractionDigits;
    if (!tooManyDigits && mantissa <= maxExactMantissa && power >= -maxExactPower &&
        power <= maxExactPower) {
        double result = double(mantissa);
        result = power < 0 ? result / exactPowersOfTen[-power] : result * exactPowersOfTen[power];
        *value = negative ? -result : result;
        return true;
    }

    return fromCharsNumber(begin, end, value);
}

std::optional<QPointF> PointText::parseLine(QStringView line)
{
    std::optional<QPointF> point;
    // Nothing is written: only document text is converted.
    char16_t* const begin = const_cast<char16_t*>(line.utf16());
    scanLine<TextKind::Line>(begin, begin + line.size(), &point);
    return point;
}

QList<QPointF> PointText::parseText(QStringView text)
{
    QList<QPointF> points;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (const std::optional<QPointF> point = parseLine(text.sliced(start, end - start)))
            points.append(*point);
        start = end + 1;
    }
    return points;
}

void PointText::takeText(QString* text, QStringList* lines, QList<QPointF>* points,
                         qsizetype expectedLines)
{
    lines->clear();
    points->clear();
    if (text->isEmpty())
        return;
    // Writable characters: the conversions below and the removal of empty
    // lines happen in place.
    char16_t* const begin = reinterpret_cast<char16_t*>(text->data());
    char16_t* const end = begin + text->size();
    // A pass that counted the lines would cost as much as a third of the
    // scan; the caller's count, where it has one, is free.
    lines->reserve(expectedLines);
    points->reserve(expectedLines);
    char16_t* out = begin;
    char16_t* in = begin;
    std::optional<QPointF> point;
    while (in != end) {
        char16_t* const lineStart = in;
        char16_t* const lineOut = out;
        in = scanLine<TextKind::Document>(lineStart, end, &point);
        const qsizetype length = in - lineStart;
        const bool atLineEnd = in != end;
        if (atLineEnd)
            ++in;
        if (length == 0)
            continue;
        // Once an empty line has been dropped, every later character moves
        // down; before that, out and in run together and nothing is copied.
        if (lineOut != lineStart)
            std::copy(lineStart, lineStart + length, lineOut);
        out = lineOut + length;
        // A view: no header of its own, the characters those of text.
        lines->append(QString(QStringPrivate(nullptr, lineOut, length)));
        if (point)
            points->append(*point);
        if (atLineEnd)
            *out++ = u'\n';
    }
    if (out != begin && out[-1] == u'\n')
        --out;
    text->truncate(out - begin);
}
