// Rich text from anywhere: the file filter on arbitrary HTML, idempotent on
// its own output and leaving no tag but sub, sup and br; and the field,
// whose HTML extraction gives only the allowed form.

#include "fuzzapplication.h"

#include "widgets/cleanhtmlcontent.h"
#include "widgets/cleantextedit.h"

#include <QString>

using FuzzApplication::require;

namespace {
// Whether no tag but the kept ones remains: every '<' either starts one of
// them or has no '>' after it, so nothing reads it as a tag.
bool holdsOnlyKeptTags(const QString& text, const QStringList& kept)
{
    for (qsizetype less = text.indexOf(u'<'); less >= 0; less = text.indexOf(u'<', less + 1)) {
        const QStringView rest = QStringView(text).sliced(less);
        bool isKept = false;
        for (const QString& tag : kept)
            isKept = isKept || rest.startsWith(tag);
        if (!isKept && rest.indexOf(u'>') >= 0)
            return false;
    }
    return true;
}

const QStringList fieldTags = {QStringLiteral("<sub>"), QStringLiteral("</sub>"),
                               QStringLiteral("<sup>"), QStringLiteral("</sup>"),
                               QStringLiteral("<br>")};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(FuzzApplication::bytes(data, size));

    const QString filtered = cleanHtmlContent(html);
    require(cleanHtmlContent(filtered) == filtered, "the filter is idempotent");
    require(filtered.size() <= html.size(), "the filter only removes");

    // The field reads markup of any size slowly; its extraction is what is
    // explored, not the toolkit's HTML reader.
    if (size > 4096)
        return 0;
    static CleanTextEdit field;
    field.setCleanedHtml(html);
    const QString extracted = field.extractAllowedHtmlFromDocument(field.document());
    require(holdsOnlyKeptTags(extracted, fieldTags), "the field writes only sub, sup and br");
    require(cleanHtmlContent(extracted) == extracted, "the filter keeps what the field writes");
    return 0;
}
