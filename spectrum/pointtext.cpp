#include "spectrum/pointtext.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The characters of "[,;\s]+": without Unicode properties, \s matches only the
// ASCII white space; U+00A0 and its kin are part of a number token (and then
// trimmed by toDouble, like any white space at the ends of a token).
constexpr bool isSeparator(char16_t c)
{
    return c == u' ' || c == u',' || c == u';' || (c >= u'\t' && c <= u'\r');
}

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
constexpr int maxMantissaDigits = 19; // still fits in 64 bits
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

    std::uint64_t mantissa = 0;
    int mantissaDigits = 0; // counted from the first non-zero digit
    bool anyDigit = false;
    bool tooManyDigits = false;
    int fractionDigits = 0;
    const auto takeDigit = [&](char16_t c) {
        anyDigit = true;
        if (mantissaDigits == 0 && c == u'0')
            return;
        if (mantissaDigits == maxMantissaDigits) {
            tooManyDigits = true;
            return;
        }
        mantissa = mantissa * 10 + std::uint64_t(c - u'0');
        ++mantissaDigits;
    };
    for (; p != end && isDigit(*p); ++p)
        takeDigit(*p);
    if (p != end && *p == u'.') {
        for (++p; p != end && isDigit(*p); ++p) {
            takeDigit(*p);
            ++fractionDigits;
        }
    }
    if (!anyDigit)
        return toolkitNumber(token, value);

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

    // Long mantissas and large exponents: std::from_chars rounds correctly as
    // well. Overflow, underflow to zero and results it flags are left to the
    // toolkit, whose verdict on them is the rule.
    char buffer[64];
    int length = 0;
    if (!copyForFromChars(begin, end, buffer, int(sizeof buffer), &length))
        return toolkitNumber(token, value);
    double result = 0;
    const std::from_chars_result converted = std::from_chars(buffer, buffer + length, result);
    if (converted.ec != std::errc() || converted.ptr != buffer + length || !std::isfinite(result) ||
        (result == 0 && mantissa != 0))
        return toolkitNumber(token, value);
    *value = result;
    return true;
}

std::optional<QPointF> PointText::parseLine(QStringView line)
{
    const char16_t* p = line.utf16();
    const char16_t* const end = p + line.size();
    const auto skipSeparators = [&] {
        while (p != end && isSeparator(*p))
            ++p;
    };
    const auto takeToken = [&] {
        const char16_t* const start = p;
        while (p != end && !isSeparator(*p))
            ++p;
        return QStringView(start, p);
    };

    skipSeparators();
    if (p == end)
        return std::nullopt;
    const QStringView first = takeToken();
    skipSeparators();
    if (p == end)
        return std::nullopt;
    const QStringView second = takeToken();
    skipSeparators();
    if (p != end)
        return std::nullopt;

    double x = 0;
    double y = 0;
    if (!parseNumber(first, &x) || !parseNumber(second, &y))
        return std::nullopt;
    return QPointF(x, y);
}

QList<QPointF> PointText::parsePoints(const QStringList& lines)
{
    QList<QPointF> points;
    points.reserve(lines.size());
    for (const QString& line : lines) {
        if (const std::optional<QPointF> point = parseLine(line))
            points.append(*point);
    }
    return points;
}

QList<QPointF> PointText::parseText(QStringView text)
{
    QList<QPointF> points;
    points.reserve(text.count(u'\n') + 1);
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

void PointText::splitLines(QString* text, QStringList* lines)
{
    lines->clear();
    const QStringView view(*text);
    const bool hasEmptyLines =
        view.startsWith(u'\n') || view.endsWith(u'\n') || view.contains(QLatin1String("\n\n"));
    if (hasEmptyLines) {
        // Rare (blank lines typed into the editor): compacted in place, once.
        QChar* const begin = text->data();
        QChar* const end = begin + text->size();
        QChar* out = begin;
        for (const QChar* p = begin; p != end; ++p) {
            if (*p == u'\n' && (out == begin || out[-1] == u'\n'))
                continue;
            *out++ = *p;
        }
        if (out != begin && out[-1] == u'\n')
            --out;
        text->truncate(out - begin);
    }
    if (text->isEmpty())
        return;
    lines->reserve(text->count(u'\n') + 1);
    const QChar* const characters = text->constData();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text->indexOf(u'\n', start);
        if (end < 0) {
            lines->append(QString::fromRawData(characters + start, text->size() - start));
            return;
        }
        lines->append(QString::fromRawData(characters + start, end - start));
        start = end + 1;
    }
}
