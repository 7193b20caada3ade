#include "exchange/spectrumfiletext.h"

#include <QJsonDocument>

#include <charconv>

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

bool writeNumbers(const QString& key, const std::vector<double>& values,
                  const JsonFileWriter::Sink& sink)
{
    QByteArray text = "    \"" + key.toUtf8() + "\": [\n";
    text.reserve(pieceSize + 64);
    char number[32];
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += "        ";
        const std::to_chars_result written =
            std::to_chars(number, number + sizeof number, values[i]);
        text.append(number, written.ptr - number);
        if (i + 1 < values.size())
            text += ",\n";
        else
            text += '\n';
        if (text.size() >= pieceSize) {
            if (!sink(text))
                return false;
            text.clear();
        }
    }
    text += "    ]";
    return sink(text);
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
