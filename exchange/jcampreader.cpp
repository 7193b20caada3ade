#include "exchange/jcampreader.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

using Block = JcampReader::Block;
using Message = JcampReader::Message;

// Longer than any number a writer makes; a longer run of digits is refused
// rather than read with a buffer of its own.
constexpr int maxNumberLength = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The line up to its "$$" comment, trimmed.
std::string_view withoutComment(const char* begin, const char* end)
{
    for (const char* p = begin; p < end;) {
        const char* dollar = static_cast<const char*>(std::memchr(p, '$', std::size_t(end - p)));
        if (!dollar || dollar + 1 >= end)
            break;
        if (dollar[1] == '$') {
            end = dollar;
            break;
        }
        p = dollar + 1;
    }
    return trimmed(std::string_view(begin, std::size_t(end - begin)));
}

QString textOf(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

QString textOf(std::string_view bytes)
{
    return textOf(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString numberText(double value)
{
    return QString::number(value, 'g', 10);
}

// "##X FACTOR=", "##XFACTOR=" and "##x_factor=" name one label: case,
// blanks, dashes, slashes and underscores do not count.
QByteArray labelName(std::string_view written)
{
    QByteArray name;
    name.reserve(qsizetype(written.size()));
    for (const char c : written) {
        if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '_')
            continue;
        name += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return name;
}

// What a character of a data line begins.
enum class Lead : std::uint8_t
{
    Other,
    Separator,
    Plain,      // AFFN or PAC: a digit, a point or a sign
    Squeezed,   // SQZ: a value whose first digit and sign are a letter
    Difference, // DIF: the change from the value before
    Repeat,     // DUP: how often the entity before stands in all
    Missing     // "?": a value the writer did not have
};

constexpr std::array<Lead, 256> leads = [] {
    std::array<Lead, 256> table{};
    for (const char c : {' ', '\t', '\r', '\f', '\v', ',', ';'})
        table[std::uint8_t(c)] = Lead::Separator;
    for (char c = '0'; c <= '9'; ++c)
        table[std::uint8_t(c)] = Lead::Plain;
    for (const char c : {'.', '+', '-'})
        table[std::uint8_t(c)] = Lead::Plain;
    table[std::uint8_t('@')] = Lead::Squeezed;
    table[std::uint8_t('%')] = Lead::Difference;
    for (int d = 0; d < 9; ++d) {
        table[std::uint8_t('A' + d)] = Lead::Squeezed;
        table[std::uint8_t('a' + d)] = Lead::Squeezed;
        table[std::uint8_t('J' + d)] = Lead::Difference;
        table[std::uint8_t('j' + d)] = Lead::Difference;
    }
    for (char c = 'S'; c <= 'Z'; ++c)
        table[std::uint8_t(c)] = Lead::Repeat;
    table[std::uint8_t('s')] = Lead::Repeat;
    table[std::uint8_t('?')] = Lead::Missing;
    return table;
}();

Lead leadOf(char c)
{
    return leads[std::uint8_t(c)];
}

// The sign and first digit that a SQZ, DIF or DUP letter stands for.
void letterDigit(char c, bool* negative, int* digit)
{
    *negative = false;
    if (c == '@' || c == '%') {
        *digit = 0;
    } else if (c >= 'A' && c <= 'I') {
        *digit = c - 'A' + 1;
    } else if (c >= 'a' && c <= 'i') {
        *negative = true;
        *digit = c - 'a' + 1;
    } else if (c >= 'J' && c <= 'R') {
        *digit = c - 'J' + 1;
    } else if (c >= 'j' && c <= 'r') {
        *negative = true;
        *digit = c - 'j' + 1;
    } else if (c >= 'S' && c <= 'Z') {
        *digit = c - 'S' + 1;
    } else {
        *digit = 9; // 's'
    }
}

// A number as it stands in the text: its value and how finely it is
// written (a unit of its last digit, as writers round or cut off).
struct Written
{
    double value = 0;
    double precision = 0;
};

// Reads the digits of a number from p, after its sign and, for the
// compressed forms, the first digit that its letter gave (-1 for none). A
// plain number may have an exponent with its sign ("1.5E-03"); without the
// sign, an E is the squeezed digit 5 that follows. Returns the position
// after the number, or null and *problem.
const char* readNumber(const char* p, const char* end, bool negative, int leadDigit, bool plain,
                       Written* number, QString* problem)
{
    const char* const start = p;
    std::uint64_t mantissa = leadDigit >= 0 ? std::uint64_t(leadDigit) : 0;
    int digits = leadDigit >= 0 ? 1 : 0;
    int decimals = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // Nineteen digits always fit; more go through from_chars.
            if (digits < 19)
                mantissa = mantissa * 10 + std::uint64_t(c - '0');
            ++digits;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        *problem = JcampReader::tr("a sign or point without digits");
        return nullptr;
    }
    if (p < end && *p == '.') {
        *problem = JcampReader::tr("a second point in a number");
        return nullptr;
    }
    int exponent = 0;
    if (plain && end - p >= 3 && (*p == 'E' || *p == 'e') && (p[1] == '+' || p[1] == '-') &&
        p[2] >= '0' && p[2] <= '9') {
        const bool negativeExponent = p[1] == '-';
        for (p += 2; p < end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000);
        if (negativeExponent)
            exponent = -exponent;
    }
    // A mantissa of at most 53 bits and a power of ten that a double holds
    // exactly: one multiplication or division, rounded once, is the number.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int exactPowers = int(std::size(powers)) - 1;
    const int scale = exponent - decimals;
    const auto power = [](int e) {
        return e <= exactPowers ? powers[e] : std::pow(10.0, double(e));
    };
    number->precision = scale >= 0 ? power(scale) : 1 / power(-scale);
    if (digits <= 19 && mantissa <= (std::uint64_t(1) << 53) && scale >= -exactPowers &&
        scale <= exactPowers) {
        const double magnitude =
            scale >= 0 ? double(mantissa) * powers[scale] : double(mantissa) / powers[-scale];
        number->value = negative ? -magnitude : magnitude;
        return p;
    }
    // The rest as from_chars reads it: the sign, the letter's digit, and the
    // text as written.
    const std::ptrdiff_t written = p - start;
    if (written > maxNumberLength) {
        *problem = JcampReader::tr("a number of more than %1 characters").arg(maxNumberLength);
        return nullptr;
    }
    char buffer[maxNumberLength + 2];
    int length = 0;
    if (negative)
        buffer[length++] = '-';
    if (leadDigit >= 0)
        buffer[length++] = char('0' + leadDigit);
    std::memcpy(buffer + length, start, std::size_t(written));
    length += int(written);
    const std::from_chars_result read = std::from_chars(buffer, buffer + length, number->value);
    if (read.ec != std::errc() || read.ptr != buffer + length || !std::isfinite(number->value)) {
        *problem = JcampReader::tr("the number %1 is out of range")
                       .arg(QString::fromLatin1(buffer, length));
        return nullptr;
    }
    return p;
}

// A plain number (AFFN or PAC) from p, its sign included.
const char* readPlain(const char* p, const char* end, Written* number, QString* problem)
{
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    return readNumber(p, end, negative, -1, true, number, problem);
}

// A header value that is one plain number, or nothing.
std::optional<Written> headerNumber(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    const char* end = text.data() + text.size();
    Written number;
    QString problem;
    if (readPlain(text.data(), end, &number, &problem) != end)
        return std::nullopt;
    return number;
}

// The table form of a label's value, "(X++(Y..Y))" or "(XY..XY)", less
// blanks; an NTUPLES table adds its kind after a comma ("(X++(R..R)),
// XYDATA").
struct TableForm
{
    bool spaced = false;
    QByteArray xSymbol;
    QByteArray ySymbol;
    QByteArray kind;
};

std::optional<TableForm> tableForm(std::string_view value)
{
    QByteArray text = labelName(value);
    TableForm form;
    const qsizetype close = text.lastIndexOf(')');
    if (!text.startsWith('(') || close < 0)
        return std::nullopt;
    form.kind = text.mid(close + 1);
    if (form.kind.startsWith(','))
        form.kind.remove(0, 1);
    else if (!form.kind.isEmpty())
        return std::nullopt;
    text = text.left(close + 1);
    const qsizetype plusPlus = text.indexOf("++(");
    if (plusPlus > 1) {
        form.spaced = true;
        form.xSymbol = text.mid(1, plusPlus - 1);
        const qsizetype dots = text.indexOf("..", plusPlus);
        form.ySymbol = text.mid(plusPlus + 3, dots - plusPlus - 3);
        if (dots < 0 || form.ySymbol.isEmpty() || text.mid(dots + 2) != form.ySymbol + "))")
            return std::nullopt;
        return form;
    }
    // (XY..XY): one letter each.
    const qsizetype dots = text.indexOf("..");
    if (dots != 3 || text.mid(dots + 2) != text.mid(1, 2) + ")")
        return std::nullopt;
    form.xSymbol = text.mid(1, 1);
    form.ySymbol = text.mid(2, 1);
    return form;
}

// The numbers of one data table as written, before any factor, taken in
// one pass over its lines.
class DataTable
{
public:
    // Where a line of an evenly spaced table begins: its X as written and
    // the point its first y belongs to.
    struct LineStart
    {
        qsizetype line;
        Written x;
        std::size_t index;
    };

    // Room is made for the points the header announces, within the limit.
    DataTable(const TableForm& form, bool peaks, qsizetype line, double announced)
        : form(form), peaks(peaks), line(line)
    {
        const std::size_t room =
            announced >= 1 ? std::size_t(std::min(announced, double(JcampReader::maxPoints))) : 0;
        ys.reserve(room);
        if (!form.spaced)
            xs.reserve(room);
    }

    void decode(std::string_view content, qsizetype number)
    {
        if (error)
            return;
        if (form.spaced)
            decodeSpaced(content.data(), content.data() + content.size(), number);
        else
            decodePairs(content.data(), content.data() + content.size(), number);
    }

    // After the last line: an x still waiting for its y is an error.
    void close(qsizetype number)
    {
        if (!error && pairOpen)
            fail(number, JcampReader::tr("an x without its y at the end of the table"));
    }

    const TableForm form;
    const bool peaks;
    const qsizetype line;
    std::vector<double> xs; // (XY..XY) only
    std::vector<double> ys;
    std::vector<LineStart> starts; // (X++(Y..Y)) only
    // How finely the first y is written.
    double firstPrecision = 0;
    std::optional<Message> error;

private:
    enum class Entity
    {
        None,
        Value,
        Difference,
        Repeat
    };

    void fail(qsizetype number, const QString& text)
    {
        if (!error)
            error = Message{number, text};
        xs = {};
        ys = {};
        starts = {};
    }

    bool append(const Written& value, qsizetype number)
    {
        if (ys.size() >= JcampReader::maxPoints) {
            fail(number, JcampReader::tr("more than %L1 points").arg(JcampReader::maxPoints));
            return false;
        }
        if (ys.empty())
            firstPrecision = value.precision;
        ys.push_back(value.value);
        return true;
    }

    static bool sameValue(double a, double b)
    {
        if (a == b)
            return true;
        // Differences with decimals add up with rounding; whole numbers
        // must match exactly.
        if (a == std::floor(a) && b == std::floor(b))
            return false;
        return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
    }

    void decodeSpaced(const char* p, const char* end, qsizetype number)
    {
        while (p < end && leadOf(*p) == Lead::Separator)
            ++p;
        if (p == end)
            return;
        if (leadOf(*p) != Lead::Plain) {
            fail(number, JcampReader::tr("the line does not begin with its X value"));
            return;
        }
        QString problem;
        LineStart start{number, {}, 0};
        p = readPlain(p, end, &start.x, &problem);
        if (!p) {
            fail(number, problem);
            return;
        }
        // Without a check value the line's first y is a new point.
        const bool checked = checkPending;
        start.index = checked ? ys.size() - 1 : ys.size();
        Entity last = Entity::None;
        Entity repeated = Entity::None;
        double difference = 0;
        bool anyValue = false;
        while (p < end) {
            const char c = *p;
            const Lead lead = leadOf(c);
            if (lead == Lead::Separator) {
                ++p;
                continue;
            }
            Written value;
            bool negative = false;
            int digit = -1;
            switch (lead) {
            case Lead::Plain:
                p = readPlain(p, end, &value, &problem);
                break;
            case Lead::Squeezed:
            case Lead::Difference:
            case Lead::Repeat:
                letterDigit(c, &negative, &digit);
                p = readNumber(p + 1, end, negative, digit, false, &value, &problem);
                break;
            case Lead::Missing:
                fail(number, JcampReader::tr("a missing value (?) cannot be read"));
                return;
            default:
                fail(number, JcampReader::tr("'%1' is no part of a number")
                                 .arg(QString::fromLatin1(&c, 1).toHtmlEscaped()));
                return;
            }
            if (!p) {
                fail(number, problem);
                return;
            }
            anyValue = true;
            if (lead == Lead::Repeat) {
                if (last == Entity::None || last == Entity::Repeat) {
                    fail(number,
                         JcampReader::tr("a repeat count with nothing before it to repeat"));
                    return;
                }
                if (value.value != std::floor(value.value) || value.value < 1) {
                    fail(number, JcampReader::tr("a repeat count that is no whole number"));
                    return;
                }
                // The count includes the entity itself.
                const double more = value.value - 1;
                if (more > double(JcampReader::maxPoints - ys.size())) {
                    fail(number,
                         JcampReader::tr("more than %L1 points").arg(JcampReader::maxPoints));
                    return;
                }
                for (std::size_t k = 0; k < std::size_t(more); ++k)
                    ys.push_back(last == Entity::Difference ? ys.back() + difference : ys.back());
                repeated = last;
                last = Entity::Repeat;
            } else if (lead == Lead::Difference) {
                if (ys.empty()) {
                    fail(number, JcampReader::tr("a difference with no value before it"));
                    return;
                }
                if (checkPending) {
                    checkPending = false;
                    start.index = ys.size();
                }
                if (!append({ys.back() + value.value, value.precision}, number))
                    return;
                difference = value.value;
                last = Entity::Difference;
            } else {
                if (checkPending) {
                    // The check value is the last y again, and a repeat
                    // count after it counts it as the first.
                    checkPending = false;
                    if (!sameValue(value.value, ys.back())) {
                        fail(number, JcampReader::tr("the check value %1 at the line's start is "
                                                     "not the last y of the line before (%2)")
                                         .arg(numberText(value.value), numberText(ys.back())));
                        return;
                    }
                    ys.back() = value.value;
                } else if (!append(value, number)) {
                    return;
                }
                last = Entity::Value;
            }
        }
        // A line holding its X alone adds nothing, and the check waits for
        // the next line.
        if (!anyValue) {
            checkPending = checked;
            return;
        }
        starts.push_back(start);
        checkPending = last == Entity::Difference ||
                       (last == Entity::Repeat && repeated == Entity::Difference);
    }

    void decodePairs(const char* p, const char* end, qsizetype number)
    {
        QString problem;
        while (p < end) {
            const char c = *p;
            const Lead lead = leadOf(c);
            if (lead == Lead::Separator) {
                ++p;
                continue;
            }
            if (lead == Lead::Missing) {
                fail(number, JcampReader::tr("a missing value (?) cannot be read"));
                return;
            }
            if (lead != Lead::Plain) {
                fail(number, JcampReader::tr("'%1' is no part of a number of an (XY..XY) table")
                                 .arg(QString::fromLatin1(&c, 1).toHtmlEscaped()));
                return;
            }
            Written value;
            p = readPlain(p, end, &value, &problem);
            if (!p) {
                fail(number, problem);
                return;
            }
            if (pairOpen) {
                if (!append(value, number))
                    return;
            } else {
                xs.push_back(value.value);
            }
            pairOpen = !pairOpen;
        }
    }

    bool checkPending = false;
    bool pairOpen = false;
};

// One block while its labels come: what it holds so far.
struct OpenBlock
{
    struct Label
    {
        QByteArray value;
        qsizetype line = 0;
    };

    explicit OpenBlock(qsizetype line) { block.line = line; }

    Block block;
    QHash<QByteArray, Label> labels;
    bool link = false;
    int nested = 0;
    std::unique_ptr<DataTable> table;
    // NTUPLES: the pages begun, and the symbol of the first page's table.
    int pages = 0;
    bool pastFirstPage = false;
    bool laterPageWarned = false;
    qsizetype pageLine = 0;
    QByteArray pageValue;
    QByteArray firstPageSymbol;
};

// The entries of a list value of an NTUPLES table ("X, R, I, N").
QList<QByteArray> listEntries(const QByteArray& value)
{
    QList<QByteArray> entries = value.split(',');
    for (QByteArray& entry : entries)
        entry = entry.trimmed();
    return entries;
}

class Parser
{
public:
    explicit Parser(const QByteArray& text) : text(text) {}

    JcampReader::Result run();

private:
    enum class Continuation
    {
        None,
        Text,
        Table,
        Skip
    };

    void handleLabel(std::string_view line, qsizetype number);
    void startTable(OpenBlock& open, const QByteArray& name, std::string_view value,
                    qsizetype number);
    void laterPageTable(OpenBlock& open, std::string_view value);
    void closeBlock();
    void finish(OpenBlock& open);
    void fileError(qsizetype number, const QString& why)
    {
        if (!result.error)
            result.error = Message{number, why};
    }
    static void blockError(OpenBlock& open, qsizetype number, const QString& why)
    {
        if (!open.block.error)
            open.block.error = Message{number, why};
        open.table.reset();
    }

    const QByteArray& text;
    JcampReader::Result result;
    std::vector<std::unique_ptr<OpenBlock>> open;
    Continuation continuation = Continuation::None;
    QByteArray continued;
    bool sawTitle = false;
};

JcampReader::Result Parser::run()
{
    const char* p = text.constData();
    const char* end = p + text.size();
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    // Lines end at LF; a text without any LF ends them at CR.
    const char separator = std::memchr(p, '\n', std::size_t(end - p)) ? '\n' : '\r';
    qsizetype number = 0;
    while (p < end && !result.error) {
        const char* stop =
            static_cast<const char*>(std::memchr(p, separator, std::size_t(end - p)));
        const char* lineEnd = stop ? stop : end;
        ++number;
        const char* first = p;
        while (first < lineEnd && isBlank(*first))
            ++first;
        if (lineEnd - first >= 2 && first[0] == '#' && first[1] == '#') {
            handleLabel(withoutComment(first, lineEnd), number);
        } else if (continuation == Continuation::Table) {
            const std::string_view content = withoutComment(first, lineEnd);
            if (!content.empty() && open.back()->table)
                open.back()->table->decode(content, number);
        } else if (continuation == Continuation::Text) {
            const std::string_view content = withoutComment(first, lineEnd);
            if (!content.empty()) {
                QByteArray& value = open.back()->labels[continued].value;
                if (!value.isEmpty())
                    value += '\n';
                value.append(content.data(), qsizetype(content.size()));
            }
        }
        p = stop ? stop + 1 : end;
    }
    if (result.error)
        return {{}, {}, result.error};
    if (!open.empty()) {
        fileError(number, JcampReader::tr("the block begun at line %1 has no ##END=")
                              .arg(open.back()->block.line));
        return {{}, {}, result.error};
    }
    if (!sawTitle)
        return {{}, {}, Message{1, JcampReader::tr("no ##TITLE=: this is no JCAMP-DX file")}};
    return std::move(result);
}

void Parser::handleLabel(std::string_view line, qsizetype number)
{
    if (continuation == Continuation::Table && open.back()->table)
        open.back()->table->close(number - 1);
    continuation = Continuation::Skip;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        result.warnings.append({number, JcampReader::tr("a label without '=' is ignored")});
        return;
    }
    const QByteArray name = labelName(line.substr(2, equals - 2));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // "##=" is a comment.
    if (name.isEmpty())
        return;

    if (name == "TITLE") {
        if (!open.empty() && !open.back()->link) {
            fileError(number, JcampReader::tr("a ##TITLE= before the ##END= of the block begun "
                                              "at line %1")
                                  .arg(open.back()->block.line));
            return;
        }
        if (!open.empty())
            ++open.back()->nested;
        sawTitle = true;
        open.push_back(std::make_unique<OpenBlock>(number));
        open.back()->labels.insert(name,
                                   {QByteArray(value.data(), qsizetype(value.size())), number});
        continuation = Continuation::Text;
        continued = name;
        return;
    }
    if (open.empty()) {
        if (!sawTitle)
            fileError(number, JcampReader::tr("##%1= before the first ##TITLE=: this is no "
                                              "JCAMP-DX file")
                                  .arg(QString::fromLatin1(name)));
        else
            result.warnings.append({number, JcampReader::tr("##%1= outside any block is ignored")
                                                .arg(QString::fromLatin1(name))});
        return;
    }
    OpenBlock& block = *open.back();
    if (name == "END") {
        closeBlock();
        return;
    }
    // The pages of an NTUPLES after its first are not read; their tables
    // only tell whether they are other variables or more spectra.
    if (block.pastFirstPage && name != "PAGE" && name != "DATATABLE" && name != "ENDNTUPLES")
        return;
    if (name == "XYDATA" || name == "XYPOINTS" || name == "PEAKTABLE") {
        startTable(block, name, value, number);
        return;
    }
    if (name == "PAGE") {
        if (++block.pages >= 2 && !block.pastFirstPage) {
            block.pastFirstPage = true;
            block.pageLine = number;
            block.pageValue = QByteArray(value.data(), qsizetype(value.size()));
        }
        return;
    }
    if (name == "DATATABLE") {
        if (block.pastFirstPage)
            laterPageTable(block, value);
        else
            startTable(block, name, value, number);
        return;
    }
    if (name == "ENDNTUPLES") {
        block.pastFirstPage = false;
        return;
    }

    const auto existing = block.labels.constFind(name);
    if (existing != block.labels.constEnd()) {
        if (!name.startsWith('$'))
            block.block.warnings.append(
                {number, JcampReader::tr("##%1= is given again; the value of line %2 is kept")
                             .arg(QString::fromLatin1(name))
                             .arg(existing->line)});
        return;
    }
    block.labels.insert(name, {QByteArray(value.data(), qsizetype(value.size())), number});
    continuation = Continuation::Text;
    continued = name;
    if (name == "BLOCKS" || (name == "DATATYPE" && labelName(value) == "LINK"))
        block.link = true;
    if (name == "NUMDIM") {
        const std::optional<Written> dimensions = headerNumber(value);
        if (dimensions && dimensions->value >= 2)
            blockError(
                block, number,
                JcampReader::tr("##NUM DIM= %1: a 2-D spectrum cannot be read").arg(textOf(value)));
    }
    if (name == "VARTYPE" &&
        listEntries(QByteArray(value.data(), qsizetype(value.size())).toUpper())
                .count("INDEPENDENT") >= 2)
        blockError(block, number,
                   JcampReader::tr("two independent variables: a 2-D spectrum "
                                   "cannot be read"));
}

void Parser::startTable(OpenBlock& block, const QByteArray& name, std::string_view value,
                        qsizetype number)
{
    if (block.block.error)
        return;
    if (block.table) {
        block.block.warnings.append(
            {number, JcampReader::tr("a second data table in the block is not read")});
        return;
    }
    const std::optional<TableForm> form = tableForm(value);
    if (!form || (form->kind != "" && form->kind != "XYDATA" && form->kind != "XYPOINTS" &&
                  form->kind != "PEAKS" && form->kind != "PEAKTABLE")) {
        blockError(block, number,
                   JcampReader::tr("the table form %1 cannot be read; (X++(Y..Y)) and (XY..XY) "
                                   "can")
                       .arg(textOf(value)));
        return;
    }
    const bool peaks = name == "PEAKTABLE" || form->kind == "PEAKS" || form->kind == "PEAKTABLE";
    const QByteArray announced = block.labels.value("NPOINTS").value;
    const std::optional<Written> count =
        headerNumber(std::string_view(announced.constData(), std::size_t(announced.size())));
    block.table = std::make_unique<DataTable>(*form, peaks, number, count ? count->value : 0);
    block.firstPageSymbol = form->ySymbol;
    continuation = Continuation::Table;
}

void Parser::laterPageTable(OpenBlock& block, std::string_view value)
{
    const std::optional<TableForm> form = tableForm(value);
    if (!form)
        return;
    if (form->ySymbol == block.firstPageSymbol) {
        blockError(block, block.pageLine,
                   JcampReader::tr("page %1 holds %2 again: the NTUPLES is a series of spectra "
                                   "or a 2-D spectrum, of which only the first page could be "
                                   "read")
                       .arg(textOf(block.pageValue), QString::fromLatin1(form->ySymbol)));
        return;
    }
    if (block.laterPageWarned)
        return;
    block.laterPageWarned = true;
    const QList<QByteArray> symbols = listEntries(block.labels.value("SYMBOL").value.toUpper());
    const QList<QByteArray> names = listEntries(block.labels.value("VARNAME").value);
    const qsizetype index = symbols.indexOf(form->ySymbol);
    const QByteArray variable = index >= 0 ? names.value(index) : QByteArray();
    block.block.warnings.append(
        {block.pageLine,
         JcampReader::tr("page %1 (%2) is not read: only the first page of the NTUPLES is")
             .arg(textOf(block.pageValue), textOf(variable.isEmpty() ? form->ySymbol : variable))});
}

void Parser::closeBlock()
{
    std::unique_ptr<OpenBlock> closed = std::move(open.back());
    open.pop_back();
    if (!closed->link) {
        finish(*closed);
        result.blocks.append(std::move(closed->block));
        return;
    }
    const auto blocks = closed->labels.constFind("BLOCKS");
    if (closed->nested == 0) {
        fileError(closed->block.line, JcampReader::tr("the link block holds no blocks"));
        return;
    }
    if (blocks != closed->labels.constEnd()) {
        const std::optional<Written> count = headerNumber(
            std::string_view(blocks->value.constData(), std::size_t(blocks->value.size())));
        if (!count || count->value != closed->nested)
            result.warnings.append({blocks->line, JcampReader::tr("##BLOCKS= is %1, but the link "
                                                                  "block holds %2 blocks")
                                                      .arg(textOf(blocks->value))
                                                      .arg(closed->nested)});
    }
}

// A header value of a block: the label's own, or else, in an NTUPLES, the
// entry of a list for the table's variable.
struct Header
{
    QByteArray text;
    qsizetype line = 0;
    std::optional<Written> number;
};

Header headerOf(const OpenBlock& block, const char* label, const char* listLabel, qsizetype index)
{
    const auto own = block.labels.constFind(label);
    if (own != block.labels.constEnd() && !own->value.isEmpty())
        return {own->value, own->line, {}};
    const auto list = listLabel ? block.labels.constFind(listLabel) : block.labels.constEnd();
    if (list != block.labels.constEnd() && index >= 0)
        return {listEntries(list->value).value(index), list->line, {}};
    return {};
}

// The points of an evenly spaced table, and the warnings on the header
// values that do not match its lines.
struct Spacing
{
    const DataTable& table;
    const Header& firstX;
    const Header& lastX;
    const Header& deltaX;
    const Header& count;
    double xFactor;
};

// Within what two numbers that mean the same point agree: how finely they
// were written, and what single precision leaves of the last digits.
double tolerance(double a, double b, double written)
{
    return written + 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

bool spacedPoints(const Spacing& in, Block* block)
{
    const DataTable& table = in.table;
    const std::size_t n = table.ys.size();
    const DataTable::LineStart& front = table.starts.front();
    const DataTable::LineStart& back = table.starts.back();
    const double xFactor = in.xFactor;
    const double first = in.firstX.number ? in.firstX.number->value : front.x.value * xFactor;
    const double declared = in.count.number ? in.count.number->value : 0;
    double step = 0;
    const bool fromHeader = in.firstX.number && in.lastX.number && declared > 1;
    if (fromHeader)
        step = (in.lastX.number->value - first) / (declared - 1);
    else if (in.deltaX.number)
        step = in.deltaX.number->value;
    else if (in.lastX.number && n > 1)
        step = (in.lastX.number->value - first) / double(n - 1);
    else if (back.index > front.index)
        step = (back.x.value - front.x.value) * xFactor / double(back.index - front.index);
    else if (n > 1) {
        block->error = Message{table.line, JcampReader::tr("the spacing of the points is not "
                                                           "known: no LASTX or DELTAX, and the "
                                                           "table has one line")};
        return false;
    }
    // Each x is the double nearest to FIRSTX and i steps, as far as the
    // wider type reaches: the rounding of the step does not add up over the
    // points, and a point at 10.00001 is written so.
    const long double wideStep =
        fromHeader ? (static_cast<long double>(in.lastX.number->value) - first) / (declared - 1)
                   : static_cast<long double>(step);
    block->x.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        block->x[i] = double(first + static_cast<long double>(i) * wideStep);

    if (fromHeader && in.deltaX.number) {
        const double written =
            in.deltaX.number->precision +
            (in.firstX.number->precision + in.lastX.number->precision) / (declared - 1);
        if (std::fabs(in.deltaX.number->value - step) >
            tolerance(in.deltaX.number->value, step, written))
            block->warnings.append(
                {in.deltaX.line, JcampReader::tr("DELTAX is %1, but FIRSTX, LASTX and NPOINTS "
                                                 "space the points by %2")
                                     .arg(textOf(in.deltaX.text), numberText(step))});
    }
    const double lineX = front.x.value * xFactor;
    if (in.firstX.number && front.index == 0 &&
        std::fabs(in.firstX.number->value - lineX) >
            tolerance(lineX, first,
                      in.firstX.number->precision + front.x.precision * std::fabs(xFactor)))
        block->warnings.append(
            {in.firstX.line, JcampReader::tr("FIRSTX is %1, but the table's "
                                             "first X times XFACTOR is %2")
                                 .arg(textOf(in.firstX.text), numberText(lineX))});
    if (in.lastX.number) {
        const double last = back.x.value * xFactor + double(n - 1 - back.index) * step;
        const double written = in.lastX.number->precision +
                               std::max(back.x.precision * std::fabs(xFactor), std::fabs(step) / 2);
        if (std::fabs(in.lastX.number->value - last) > tolerance(last, last, written))
            block->warnings.append(
                {in.lastX.line, JcampReader::tr("LASTX is %1, but the table's "
                                                "last point is at %2")
                                    .arg(textOf(in.lastX.text), numberText(last))});
    }
    // Each line's X names its first point, to within half a step or how
    // finely the X is written.
    const DataTable::LineStart* firstOff = nullptr;
    qsizetype off = 0;
    for (const DataTable::LineStart& start : table.starts) {
        const double x = start.x.value * xFactor;
        const double expected = first + double(start.index) * step;
        const double written =
            std::max(start.x.precision * std::fabs(xFactor), std::fabs(step) / 2);
        if (std::fabs(x - expected) > tolerance(x, expected, written)) {
            if (!firstOff)
                firstOff = &start;
            ++off;
        }
    }
    if (firstOff) {
        QString text = JcampReader::tr("the line's X times XFACTOR is %1, but its first point is "
                                       "at %2")
                           .arg(numberText(firstOff->x.value * xFactor),
                                numberText(first + double(firstOff->index) * step));
        if (off > 1)
            text += JcampReader::tr("; %n more lines differ", nullptr, int(off - 1));
        block->warnings.append({firstOff->line, text});
    }
    return true;
}

void pairPoints(DataTable& table, const Header& firstX, const Header& lastX, double xFactor,
                Block* block)
{
    block->x = std::move(table.xs);
    for (double& x : block->x)
        x *= xFactor;
    const auto check = [block](const Header& header, double x, const char* text) {
        if (header.number && std::fabs(header.number->value - x) >
                                 tolerance(header.number->value, x, header.number->precision))
            block->warnings.append(
                {header.line, JcampReader::tr(text).arg(textOf(header.text), numberText(x))});
    };
    check(firstX, block->x.front(), QT_TR_NOOP("FIRSTX is %1, but the first x is %2"));
    check(lastX, block->x.back(), QT_TR_NOOP("LASTX is %1, but the last x is %2"));
}

void Parser::finish(OpenBlock& open)
{
    Block& block = open.block;
    const auto text = [&open](const char* label) { return textOf(open.labels.value(label).value); };
    block.title = text("TITLE");
    block.origin = text("ORIGIN");
    block.owner = text("OWNER");
    block.dataType = text("DATATYPE");
    block.date = text("LONGDATE");
    if (block.date.isEmpty())
        block.date = QStringList{text("DATE"), text("TIME")}.join(u' ').trimmed();
    if (!block.error && !open.table)
        block.error = Message{block.line, JcampReader::tr("the block holds no data table "
                                                          "(##XYDATA=, ##XYPOINTS=, ##PEAK "
                                                          "TABLE= or ##NTUPLES=)")};
    if (!block.error && open.table->error)
        block.error = open.table->error;
    if (block.error)
        return;
    DataTable& table = *open.table;
    block.peakTable = table.peaks;

    // An NTUPLES names its variables' values in lists, in the order of
    // ##SYMBOL=.
    const auto symbols = open.labels.constFind("SYMBOL");
    qsizetype xIndex = -1;
    qsizetype yIndex = -1;
    if (symbols != open.labels.constEnd()) {
        const QList<QByteArray> names = listEntries(symbols->value.toUpper());
        xIndex = names.indexOf(table.form.xSymbol);
        yIndex = names.indexOf(table.form.ySymbol);
        if (xIndex < 0 || yIndex < 0) {
            block.error =
                Message{table.line, JcampReader::tr("##SYMBOL= names no variable %1")
                                        .arg(QString::fromLatin1(xIndex < 0 ? table.form.xSymbol
                                                                            : table.form.ySymbol))};
            return;
        }
    }
    block.xUnits = textOf(headerOf(open, "XUNITS", "UNITS", xIndex).text);
    block.yUnits = textOf(headerOf(open, "YUNITS", "UNITS", yIndex).text);
    Header xFactor = headerOf(open, "XFACTOR", "FACTOR", xIndex);
    Header yFactor = headerOf(open, "YFACTOR", "FACTOR", yIndex);
    Header firstX = headerOf(open, "FIRSTX", "FIRST", xIndex);
    Header lastX = headerOf(open, "LASTX", "LAST", xIndex);
    Header deltaX = headerOf(open, "DELTAX", nullptr, -1);
    Header count = headerOf(open, "NPOINTS", "VARDIM", xIndex);
    Header firstY = headerOf(open, "FIRSTY", "FIRST", yIndex);
    const std::pair<Header*, const char*> numbers[] = {
        {&xFactor, "XFACTOR"}, {&yFactor, "YFACTOR"}, {&firstX, "FIRSTX"}, {&lastX, "LASTX"},
        {&deltaX, "DELTAX"},   {&count, "NPOINTS"},   {&firstY, "FIRSTY"}};
    for (const auto& [header, name] : numbers) {
        if (header->text.isEmpty())
            continue;
        header->number = headerNumber(
            std::string_view(header->text.constData(), std::size_t(header->text.size())));
        if (!header->number) {
            block.error =
                Message{header->line, JcampReader::tr("%1 %2 is no number")
                                          .arg(QString::fromLatin1(name), textOf(header->text))};
            return;
        }
    }
    const std::size_t n = table.ys.size();
    if (n == 0) {
        block.error = Message{table.line, JcampReader::tr("the table holds no points")};
        return;
    }
    if (count.number &&
        (count.number->value < 1 || count.number->value != std::floor(count.number->value))) {
        block.warnings.append(
            {count.line,
             JcampReader::tr("NPOINTS %1 is no count of points").arg(textOf(count.text))});
        count.number.reset();
    }
    if (count.number && count.number->value != double(n))
        block.warnings.append({count.line, JcampReader::tr("NPOINTS is %1, but the table holds "
                                                           "%L2 points")
                                               .arg(textOf(count.text))
                                               .arg(n)});

    const double xf = xFactor.number ? xFactor.number->value : 1.0;
    const double yf = yFactor.number ? yFactor.number->value : 1.0;
    if (table.form.spaced) {
        if (!spacedPoints({table, firstX, lastX, deltaX, count, xf}, &block))
            return;
    } else {
        pairPoints(table, firstX, lastX, xf, &block);
    }
    block.y = std::move(table.ys);
    for (double& y : block.y)
        y *= yf;
    // The table's values may be FIRSTY rounded to whole units of YFACTOR.
    if (firstY.number &&
        std::fabs(firstY.number->value - block.y.front()) >
            tolerance(firstY.number->value, block.y.front(),
                      firstY.number->precision + table.firstPrecision * std::fabs(yf)))
        block.warnings.append(
            {firstY.line, JcampReader::tr("FIRSTY is %1, but the first y "
                                          "times YFACTOR is %2")
                              .arg(textOf(firstY.text), numberText(block.y.front()))});
    std::stable_sort(block.warnings.begin(), block.warnings.end(),
                     [](const Message& a, const Message& b) { return a.line < b.line; });
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(block.x.begin(), block.x.end(), finite) ||
        !std::all_of(block.y.begin(), block.y.end(), finite)) {
        block.x = {};
        block.y = {};
        block.warnings.clear();
        block.error = Message{table.line, JcampReader::tr("a point is out of the range of "
                                                          "numbers once its factor is applied")};
    }
}

} // namespace

JcampReader::Result JcampReader::read(const QByteArray& text)
{
    return Parser(text).run();
}

JcampReader::Result JcampReader::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, Message{0, file.errorString()}};
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, {}, Message{0, file.errorString()}};
    return read(text);
}
