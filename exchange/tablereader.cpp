#include "exchange/tablereader.h"

#include "exchange/energyunits.h"
#include "spectrum/pointtext.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

using Separator = TableReader::Separator;

struct Format
{
    Separator separator;
    bool decimalComma;
};

// In order of preference where the lines read alike under several: "1;2"
// has a decimal point as much as a comma, "1\t2" is tab- as much as
// space-separated.
constexpr Format candidates[] = {
    {Separator::Tab, false},      {Separator::Tab, true},    {Separator::Semicolon, false},
    {Separator::Semicolon, true}, {Separator::Comma, false}, {Separator::Spaces, false},
    {Separator::Spaces, true},
};

// The lines after the first data line that decide its format.
constexpr int sampleLines = 100;
// A longer token is rare enough to go through a QString.
constexpr int tokenBuffer = 64;

constexpr unsigned char byteOrderMark[] = {0xef, 0xbb, 0xbf};

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

constexpr char separatorChar(Separator separator)
{
    switch (separator) {
    case Separator::Tab:
        return '\t';
    case Separator::Semicolon:
        return ';';
    case Separator::Comma:
        return ',';
    default:
        return '\0';
    }
}

struct Span
{
    const char* begin;
    const char* end;

    bool empty() const { return begin == end; }
};

const char* skipBlanks(const char* p, const char* end)
{
    while (p != end && isBlank(*p))
        ++p;
    return p;
}

Span trimmed(const char* begin, const char* end)
{
    begin = skipBlanks(begin, end);
    while (end != begin && isBlank(end[-1]))
        --end;
    return {begin, end};
}

Span unquoted(Span span)
{
    if (span.end - span.begin >= 2 && *span.begin == '"' && span.end[-1] == '"')
        return trimmed(span.begin + 1, span.end - 1);
    return span;
}

bool parseToken(QString token, bool decimalComma, double* value)
{
    if (decimalComma) {
        if (token.contains(u'.'))
            return false;
        token.replace(u',', u'.');
    }
    return PointText::parseNumber(token, value);
}

// The field as a number, as the point text reads one.
bool parseField(Span field, bool decimalComma, double* value)
{
    field = unquoted(field);
    const qsizetype length = field.end - field.begin;
    if (length == 0)
        return false;
    if (length > tokenBuffer)
        return parseToken(QString::fromUtf8(field.begin, length), decimalComma, value);
    char16_t buffer[tokenBuffer];
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(field.begin[i]);
        if (c >= 0x80)
            return parseToken(QString::fromUtf8(field.begin, length), decimalComma, value);
        if (decimalComma && c == '.')
            return false;
        buffer[i] = decimalComma && c == ',' ? u'.' : char16_t(c);
    }
    return PointText::parseNumber(QStringView(buffer, length), value);
}

// Powers of ten that a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int maxExactPower = 22;
constexpr std::uint64_t maxExactMantissa = std::uint64_t(1) << 53;
constexpr int maxMantissaDigits = 19; // still fit in 64 bits
constexpr int exponentCap = 100000;   // beyond every double; keeps the sum from overflowing

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number at *cursor in plain decimal notation,
// [+-]?digits*(point digits*)?([eE][+-]?digits+)? with a digit at least,
// when it is an exact mantissa times or divided by an exact power of ten:
// one correctly rounded operation, the one PointText::parseNumber computes
// for it. *cursor moves past it; false, and *cursor left, for anything else.
bool scanPlainNumber(const char** cursor, const char* end, char point, double* value)
{
    const char* p = *cursor;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0; // wraps past maxMantissaDigits, and is then not used
    const char* const integerDigits = p;
    for (; p != end && isDigit(*p); ++p)
        mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    qsizetype digits = p - integerDigits;
    qsizetype fractionDigits = 0;
    if (p != end && *p == point) {
        const char* const fraction = ++p;
        for (; p != end && isDigit(*p); ++p)
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
        fractionDigits = p - fraction;
        digits += fractionDigits;
    }
    if (digits == 0 || digits > maxMantissaDigits || mantissa > maxExactMantissa)
        return false;
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        const char* const exponentDigits = p;
        for (; p != end && isDigit(*p); ++p) {
            if (exponent < exponentCap)
                exponent = exponent * 10 + (*p - '0');
        }
        if (p == exponentDigits)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // fractionDigits is at most maxMantissaDigits here.
    const int power = exponent - int(fractionDigits);
    if (power < -maxExactPower || power > maxExactPower)
        return false;
    const double magnitude = power < 0 ? double(mantissa) / exactPowersOfTen[-power]
                                       : double(mantissa) * exactPowersOfTen[power];
    *value = negative ? -magnitude : magnitude;
    *cursor = p;
    return true;
}

// The fields of a line one by one, trimmed of white space. Separators
// between double quotes don't split.
class FieldCursor
{
public:
    FieldCursor(Span line, Separator separator)
        : m_p(line.begin), m_end(line.end), m_separator(separatorChar(separator))
    {
    }

    // The next field; false past the last.
    bool next(Span* field)
    {
        if (m_separator == '\0')
            m_p = skipBlanks(m_p, m_end);
        if (m_done || (m_separator == '\0' && m_p == m_end))
            return false;
        const char* const begin = m_p;
        bool quoted = false;
        for (; m_p != m_end && (quoted || !endsField(*m_p)); ++m_p)
            quoted ^= *m_p == '"';
        *field = trimmed(begin, m_p);
        passSeparator();
        return true;
    }

    // The next field as a number (parseField); false past the last field
    // too. The plain decimal form, nearly every field of a table, is
    // converted as it is scanned.
    bool nextNumber(bool decimalComma, double* value)
    {
        const char* p = skipBlanks(m_p, m_end);
        if (!m_done && scanPlainNumber(&p, m_end, decimalComma ? ',' : '.', value)) {
            const char* const after = skipBlanks(p, m_end);
            if (after == m_end || (m_separator != '\0' ? *after == m_separator : after != p)) {
                m_p = after;
                passSeparator();
                return true;
            }
        }
        Span field{};
        return next(&field) && parseField(field, decimalComma, value);
    }

private:
    bool endsField(char c) const { return m_separator == '\0' ? isBlank(c) : c == m_separator; }

    // Past the separator at m_p, or done at the end of a line of separators.
    void passSeparator()
    {
        if (m_separator == '\0')
            return;
        if (m_p == m_end)
            m_done = true;
        else
            ++m_p;
    }

    const char* m_p;
    const char* const m_end;
    const char m_separator; // '\0' for runs of spaces and tabs
    bool m_done = false;
};

bool isComment(Span line)
{
    if (line.empty())
        return false;
    const char c = *line.begin;
    return c == '#' || c == '%' || c == ';' ||
           (c == '/' && line.end - line.begin >= 2 && line.begin[1] == '/');
}

// The line without its comment mark.
Span commentText(Span line)
{
    return {line.begin + (*line.begin == '/' ? 2 : 1), line.end};
}

// Lines of the text one by one, each without its line end and trimmed of
// white space, counted from 1.
class LineCursor
{
public:
    LineCursor(const char* begin, const char* end, bool lineFeeds, int number = 0)
        : m_p(begin), m_end(end), m_lineEnd(lineFeeds ? '\n' : '\r'), m_number(number)
    {
    }

    bool next(Span* line)
    {
        if (m_p == m_end)
            return false;
        const char* const start = m_p;
        const void* const found = std::memchr(m_p, m_lineEnd, std::size_t(m_end - m_p));
        const char* const stop = found ? static_cast<const char*>(found) : m_end;
        m_p = found ? stop + 1 : m_end;
        ++m_number;
        *line = trimmed(start, stop);
        return true;
    }

    int number() const { return m_number; }
    const char* position() const { return m_p; }

private:
    const char* m_p;
    const char* m_end;
    char m_lineEnd;
    int m_number;
};

// The field count when every field of the line is a number and there are at
// least two (trailing empty fields not counted), else 0.
int rowWidth(Span line, Format format)
{
    FieldCursor fields(line, format.separator);
    int count = 0;
    int empties = 0; // since the last number
    Span field{};
    while (fields.next(&field)) {
        if (field.empty()) {
            ++empties;
            continue;
        }
        double value = 0;
        if (empties > 0 || !parseField(field, format.decimalComma, &value))
            return 0;
        ++count;
    }
    return count >= 2 ? count : 0;
}

// Whether any format could read the line as a row: after white space and a
// quote, a number starts with a digit, a sign or a point.
bool mayBeRow(Span line)
{
    const char* p = line.begin;
    if (p != line.end && *p == '"')
        p = skipBlanks(p + 1, line.end);
    return p != line.end &&
           ((*p >= '0' && *p <= '9') || *p == '+' || *p == '-' || *p == '.' || *p == ',');
}

// The width of the line as a row, 0 when it is none, and the format that
// reads it: of those that read it as a row, the one under which most of the
// lines that follow are rows of the same width.
int rowFormat(Span line, LineCursor following, Format* format)
{
    if (!mayBeRow(line))
        return 0;
    constexpr std::size_t count = std::size(candidates);
    int widths[count] = {};
    bool any = false;
    for (std::size_t k = 0; k < count; ++k) {
        widths[k] = rowWidth(line, candidates[k]);
        any = any || widths[k] > 0;
    }
    if (!any)
        return 0;
    int scores[count] = {};
    Span next{};
    for (int n = 0; n < sampleLines && following.next(&next);) {
        if (next.empty() || isComment(next))
            continue;
        ++n;
        for (std::size_t k = 0; k < count; ++k) {
            if (widths[k] > 0 && rowWidth(next, candidates[k]) == widths[k])
                ++scores[k];
        }
    }
    std::size_t chosen = count;
    for (std::size_t k = 0; k < count; ++k) {
        if (widths[k] > 0 && (chosen == count || scores[k] > scores[chosen]))
            chosen = k;
    }
    *format = candidates[chosen];
    return widths[chosen];
}

QStringList namesOf(Span line, Separator separator)
{
    QStringList names;
    FieldCursor fields(line, separator);
    Span field{};
    while (fields.next(&field))
        names.append(QString::fromUtf8(field.begin, field.end - field.begin));
    while (!names.isEmpty() && names.back().isEmpty())
        names.removeLast();
    for (QString& name : names) {
        if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
            name = name.mid(1, name.size() - 2)
                       .replace(QStringLiteral("\"\""), QStringLiteral("\""))
                       .trimmed();
    }
    return names;
}

QString separatorName(Separator separator)
{
    switch (separator) {
    case Separator::Tab:
        return TableReader::tr("tab-separated");
    case Separator::Semicolon:
        return TableReader::tr("semicolon-separated");
    case Separator::Comma:
        return TableReader::tr("comma-separated");
    default:
        return TableReader::tr("space-separated");
    }
}

} // namespace

TableReader::TableReader(QByteArray bytes) : m_bytes(std::move(bytes))
{
    const char* begin = m_bytes.constData();
    const char* const end = begin + m_bytes.size();
    if (m_bytes.size() >= 3 && std::memcmp(begin, byteOrderMark, 3) == 0)
        begin += 3;
    m_lineFeeds = std::memchr(begin, '\n', std::size_t(end - begin)) != nullptr;

    LineCursor lines(begin, end, m_lineFeeds);
    Span line{};
    Span above{}; // the last non-blank line before the current one
    Format format{};
    const char* lineStart = begin;
    for (;; lineStart = lines.position()) {
        if (!lines.next(&line))
            return;
        if (line.empty())
            continue;
        const int width = isComment(line) ? 0 : rowFormat(line, lines, &format);
        if (width > 0) {
            m_layout.separator = format.separator;
            m_layout.decimalComma = format.decimalComma;
            m_layout.columnCount = width;
            m_layout.firstDataLine = lines.number();
            m_dataOffset = lineStart - m_bytes.constData();
            if (!above.empty()) {
                const QStringList names =
                    namesOf(isComment(above) ? commentText(above) : above, format.separator);
                if (names.size() == width)
                    m_layout.columnNames = names;
            }
            return;
        }
        ++m_layout.headerLines;
        above = line;
    }
}

TableReader::Result TableReader::read(const Options& options) const
{
    Result result;
    if (m_layout.columnCount == 0) {
        result.error = m_layout.headerLines == 0 ? tr("no table of numbers: the file holds no text")
                       : m_layout.headerLines == 1
                           ? tr("no table of numbers: its only line holds no two numbers")
                           : tr("no table of numbers: none of its %1 lines holds two or more "
                                "numbers")
                                 .arg(m_layout.headerLines);
        return result;
    }
    for (const int column : {options.xColumn, options.yColumn}) {
        if (column < 1 || column > m_layout.columnCount) {
            result.error = tr("line %1: there is no column %2, the table has %3 columns")
                               .arg(m_layout.firstDataLine)
                               .arg(column)
                               .arg(m_layout.columnCount);
            return result;
        }
    }

    const int xIndex = options.xColumn - 1;
    const int yIndex = options.yColumn - 1;
    const int lastIndex = std::max(xIndex, yIndex);
    const Format format{m_layout.separator, m_layout.decimalComma};
    const char* const dataBegin = m_bytes.constData() + m_dataOffset;
    const char* const end = m_bytes.constData() + m_bytes.size();

    QList<QPointF> points;
    LineCursor lines(dataBegin, end, m_lineFeeds, m_layout.firstDataLine - 1);
    Span line{};
    int comments = 0;
    int skipped = 0;
    while (lines.next(&line)) {
        if (line.empty())
            continue;
        if (isComment(line)) {
            ++comments;
            continue;
        }
        FieldCursor fields(line, format.separator);
        double x = 0;
        double y = 0;
        bool xRead = false;
        bool yRead = false;
        Span skippedField{};
        for (int index = 0; index <= lastIndex; ++index) {
            if (index != xIndex && index != yIndex) {
                if (!fields.next(&skippedField))
                    break;
                continue;
            }
            double value = 0;
            const bool number = fields.nextNumber(format.decimalComma, &value);
            if (index == xIndex) {
                xRead = number;
                x = value;
            }
            if (index == yIndex) {
                yRead = number;
                y = value;
            }
        }
        if (xRead && yRead) {
            points.append(QPointF(x, y));
            continue;
        }
        if (++skipped <= maxNamedLines) {
            result.warnings.append(tr("line %1 skipped: no number in column %2")
                                       .arg(lines.number())
                                       .arg(xRead ? options.yColumn : options.xColumn));
        }
    }
    if (skipped > maxNamedLines) {
        const int more = skipped - maxNamedLines;
        result.warnings.append(more == 1 ? tr("1 more line of the data skipped")
                                         : tr("%1 more lines of the data skipped").arg(more));
    }
    // The first data line is a row of numbers in every column: there is a
    // point at least.
    const qsizetype pointsRead = points.size();
    EnergyUnits::Conversion conversion =
        EnergyUnits::toElectronVolts(std::move(points), options.xUnits);
    if (conversion.points.isEmpty()) {
        result.error = tr("no point: none of the %1 x values in %2 converts to an energy")
                           .arg(pointsRead)
                           .arg(options.xUnits.trimmed());
        return result;
    }
    result.points = std::move(conversion.points);
    result.warnings += conversion.warnings;

    QString kind = separatorName(m_layout.separator);
    if (m_layout.decimalComma)
        kind += tr(", decimal comma");
    const QString from = tr("columns %1 and %2 of %3 (%4)")
                             .arg(options.xColumn)
                             .arg(options.yColumn)
                             .arg(m_layout.columnCount)
                             .arg(kind);
    result.summary.append(
        pointsRead == 1 ? tr("1 point read from %1").arg(from)
                        : tr("%1 points read from %2").arg(QString::number(pointsRead), from));
    if (m_layout.headerLines > 0) {
        result.summary.append(m_layout.headerLines == 1
                                  ? tr("1 header line skipped")
                                  : tr("%1 header lines skipped").arg(m_layout.headerLines));
    }
    if (comments > 0) {
        result.summary.append(comments == 1
                                  ? tr("1 comment line skipped in the data")
                                  : tr("%1 comment lines skipped in the data").arg(comments));
    }
    result.summary.append(conversion.summary);
    result.summary += result.warnings;
    return result;
}
