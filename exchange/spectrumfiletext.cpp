#include "exchange/spectrumfiletext.h"

#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// About as much text as one write takes; a spectrum goes out in pieces of it.
constexpr qsizetype pieceSize = 1 << 20;

// Plain text as restricted rich text: markup characters escaped, line
// breaks as <br>.
QString richText(const QString& plain)
{
    return plain.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// A top-level member as the toolkit writes it in an indented document.
QByteArray memberText(const QString& key, const QJsonValue& value)
{
    const QByteArray alone = QJsonDocument(QJsonObject{{key, value}}).toJson();
    // Less the document's "{\n" and "\n}\n".
    return alone.mid(2, alone.size() - 5);
}

// |m| as digits, with a point before its last `decimals` digits, at p; the end.
char* putDecimal(char* p, long long m, int decimals)
{
    if (m < 0) {
        *p++ = '-';
        m = -m;
    }
    char digits[24];
    const int count =
        int(std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(m)).ptr -
            digits);
    if (decimals == 0) {
        std::memcpy(p, digits, std::size_t(count));
        return p + count;
    }
    const int whole = std::max(count - decimals, 0);
    if (whole == 0)
        *p++ = '0';
    else
        std::memcpy(p, digits, std::size_t(whole));
    p += whole;
    *p++ = '.';
    const int zeros = decimals - (count - whole);
    std::memset(p, '0', std::size_t(zeros));
    p += zeros;
    std::memcpy(p, digits + whole, std::size_t(count - whole));
    return p + (count - whole);
}

// A finite number at p, in text that reads back as the same double; the end.
// Whole numbers and numbers of a few decimals, which spectra are mostly made
// of, get the fewest decimals that do, found without the general
// conversion: m / 10^k, both exact, is the double that a reader makes of the
// text of m with k decimals. The search starts at the decimals of the number
// before (*decimals), where neighbouring values of a spectrum have theirs;
// trailing zeros then come off, so that fewer decimals are still found.
char* putNumber(char* p, double value, int* decimals)
{
    static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr double exactBelow = 9007199254740992.0; // 2^53
    for (int k = *decimals; k < int(std::size(powers)); ++k) {
        const double scaled = value * powers[k];
        if (!(std::fabs(scaled) < exactBelow))
            break;
        long long m = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
        if (std::fabs(scaled - double(m)) > 1e-6 * std::fabs(scaled) ||
            double(m) / powers[k] != value)
            continue;
        int places = k;
        while (places > 0 && m % 10 == 0) {
            m /= 10;
            --places;
        }
        *decimals = places;
        return putDecimal(p, m, places);
    }
    return std::to_chars(p, p + 24, value).ptr;
}

bool writeNumbers(const QString& key, const std::vector<double>& values,
                  const JsonFileWriter::Sink& sink)
{
    // Filled in place and handed over without a copy; a number takes at
    // most 24 characters, its line 34.
    constexpr qsizetype lineRoom = 40;
    std::vector<char> buffer(std::size_t(pieceSize + lineRoom));
    char* const begin = buffer.data();
    char* p = begin;
    const auto put = [&p](const char* text, std::size_t length) {
        std::memcpy(p, text, length);
        p += length;
    };
    const QByteArray opening = "    \"" + key.toUtf8() + "\": [\n";
    if (!sink(opening))
        return false;
    int decimals = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        put("        ", 8);
        p = putNumber(p, values[i], &decimals);
        if (i + 1 < values.size())
            put(",\n", 2);
        else
            put("\n", 1);
        if (p - begin >= pieceSize) {
            if (!sink(QByteArray::fromRawData(begin, p - begin)))
                return false;
            p = begin;
        }
    }
    put("    ]", 5);
    return sink(QByteArray::fromRawData(begin, p - begin));
}

} // namespace

QJsonObject SpectrumFileText::members(const Spectrum& spectrum)
{
    QJsonObject members{{"Type", QStringLiteral("Spectrum v1")},
                        {"SpectType", 0},
                        {"LineSpectrum", spectrum.lineSpectrum},
                        {"Title", richText(spectrum.title)},
                        {"Uploader", richText(spectrum.uploader)},
                        {"CreatedDate", spectrum.created.toString(Qt::ISODate)}};
    for (const char* empty : {"DOI", "FurtherRefs", "T", "FurtherComments", "FacilityDate",
                              "Source", "Resolution", "Normalization"})
        members.insert(QLatin1String(empty), QString());
    return members;
}

bool SpectrumFileText::write(const Spectrum& spectrum, const JsonFileWriter::Sink& sink)
{
    QJsonObject all = members(spectrum);
    all.insert(QStringLiteral("E"), QJsonValue());
    all.insert(QStringLiteral("I"), QJsonValue());
    if (!sink("{\n"))
        return false;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (it != all.constBegin() && !sink(",\n"))
            return false;
        const bool written =
            it.key() == QLatin1String("E")   ? writeNumbers(it.key(), spectrum.energies, sink)
            : it.key() == QLatin1String("I") ? writeNumbers(it.key(), spectrum.intensities, sink)
                                             : sink(memberText(it.key(), it.value()));
        if (!written)
            return false;
    }
    return sink("\n}\n");
}
