#include "widgets/restrictedrichtext.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

enum class Run
{
    None,
    Sub,
    Sup
};

QString tr(const char* text)
{
    return QCoreApplication::translate("RestrictedRichText", text);
}

// The tag that starts at the text's first character, up to its '>' or to the
// end of the text.
QString tagAt(QStringView text)
{
    const qsizetype close = text.indexOf(u'>');
    return (close < 0 ? text : text.first(close + 1)).toString();
}

} // namespace

QString RestrictedRichText::lengthFault(qsizetype length)
{
    if (length <= maxLength)
        return QString();
    // Counted in megabytes of characters, and exactly beside them, so that a
    // text just above the limit does not read as 1.0 MB of 1 MB.
    const QLocale english(QLocale::English);
    return tr("holds %1 MB of text (%2 characters); the editor takes texts of up to 1 MB (%3 "
              "characters)")
        .arg(english.toString(double(length) / double(maxLength), 'f', 1),
             english.toString(qlonglong(length)), english.toString(qlonglong(maxLength)));
}

bool RestrictedRichText::namesKeptTag(QStringView afterLess)
{
    // Word characters end a tag name in ASCII only, so 'é' or a lone
    // surrogate ends one.
    const auto isWordCharacter = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_';
    };
    if (afterLess.startsWith(u'/'))
        afterLess = afterLess.sliced(1);
    for (const QLatin1String name :
         {QLatin1String("sub"), QLatin1String("sup"), QLatin1String("br")}) {
        if (afterLess.startsWith(name))
            return afterLess.size() == name.size() || !isWordCharacter(afterLess.at(name.size()));
    }
    return false;
}

QString RestrictedRichText::fault(QStringView text)
{
    Run run = Run::None;
    // The last '>' of the text: a '<' before it is a tag for the tag filter.
    const qsizetype lastClose = text.lastIndexOf(u'>');
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const QStringView rest = text.sliced(at);
        if (!namesKeptTag(rest.sliced(1))) {
            if (at < lastClose)
                return tr("markup other than <sub>, <sup> and <br>: \"%1\"").arg(tagAt(rest));
            continue;
        }
        const auto opens = [&rest](const char* tag) { return rest.startsWith(QLatin1String(tag)); };
        if (opens("<br>")) {
            if (run != Run::None)
                return tr("a line break inside a subscript or superscript");
        } else if (opens("<sub>") || opens("<sup>")) {
            if (run != Run::None)
                return tr("\"%1\" inside a subscript or superscript").arg(rest.first(5));
            run = opens("<sub>") ? Run::Sub : Run::Sup;
        } else if (opens("</sub>") || opens("</sup>")) {
            if (run != (opens("</sub>") ? Run::Sub : Run::Sup))
                return tr("\"%1\" without its opening tag").arg(rest.first(6));
            run = Run::None;
        } else {
            return tr("\"%1\" is not one of <sub>, </sub>, <sup>, </sup> and <br>")
                .arg(tagAt(rest));
        }
    }
    if (run != Run::None)
        return tr("\"%1\" without its closing tag")
            .arg(run == Run::Sub ? QLatin1String("<sub>") : QLatin1String("<sup>"));
    return QString();
}

namespace {
// The Unicode forms of 0-9, '+', '-', '=', '(' and ')'; the others have none.
constexpr char16_t subscripts[] = u"\u2080\u2081\u2082\u2083\u2084\u2085\u2086\u2087\u2088"
                                  u"\u2089\u208A\u208B\u208C\u208D\u208E";
constexpr char16_t superscripts[] = u"\u2070\u00B9\u00B2\u00B3\u2074\u2075\u2076\u2077\u2078"
                                    u"\u2079\u207A\u207B\u207C\u207D\u207E";

QChar shifted(QChar c, const char16_t* forms)
{
    static const QString plain = QStringLiteral("0123456789+-=()");
    const qsizetype at = plain.indexOf(c == QChar(0x2212) ? QLatin1Char('-') : c);
    return at < 0 ? c : QChar(forms[at]);
}
} // namespace

QString RestrictedRichText::plainText(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    const char16_t* forms = nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = text.mid(i);
        if (rest.startsWith(u"<sub>") || rest.startsWith(u"<sup>")) {
            forms = rest.startsWith(u"<sub>") ? subscripts : superscripts;
            i += 4;
        } else if (rest.startsWith(u"</sub>") || rest.startsWith(u"</sup>")) {
            forms = nullptr;
            i += 5;
        } else if (rest.startsWith(u"<br>")) {
            plain += QLatin1Char(' ');
            i += 3;
        } else {
            plain += forms ? shifted(text.at(i), forms) : text.at(i);
        }
    }
    return plain;
}
