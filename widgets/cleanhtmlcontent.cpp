#include "widgets/cleanhtmlcontent.h"

#include <QStringView>

namespace {

// Word characters as a tag name ends: ASCII only, so 'é' or a lone surrogate ends a name.
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

// Whether the text after a '<' opens or closes a kept tag: sub, sup or br, then no
// further word character. Case-sensitive on purpose: only the lower-case tags the
// editors write are kept.
bool isKeptTag(QStringView afterLess)
{
    if (afterLess.startsWith(u'/'))
        afterLess = afterLess.sliced(1);
    for (const QLatin1String name :
         {QLatin1String("sub"), QLatin1String("sup"), QLatin1String("br")}) {
        if (afterLess.startsWith(name))
            return afterLess.size() == name.size() || !isWordCharacter(afterLess.at(name.size()));
    }
    return false;
}

} // namespace

QString cleanHtmlContent(const QString& html)
{
    // One pass: each '<' and '>' is looked for once, so the time stays linear in the
    // text however many unclosed '<' it holds.
    const QStringView text(html);
    QString result;
    qsizetype copied = 0; // text before this is in result or removed
    qsizetype close = -1; // the first '>' after the '<' looked at, once looked for
    for (qsizetype less = text.indexOf(u'<'); less >= 0;) {
        const qsizetype from = less + 1;
        if (close < from) {
            close = text.indexOf(u'>', from);
            // With no '>' left, nothing more can be removed.
            if (close < 0)
                break;
        }
        const qsizetype nextLess = text.indexOf(u'<', from);
        // A kept tag ends before any other '<': otherwise removing the tag
        // inside it would join its name to the text after ("<sub<x>mit>"
        // would become "<submit>"), and a second pass would remove more.
        if (isKeptTag(text.sliced(from)) && (nextLess < 0 || close < nextLess)) {
            less = nextLess;
            continue;
        }
        if (copied == 0)
            result.reserve(text.size());
        result.append(text.sliced(copied, less - copied));
        copied = close + 1;
        less = text.indexOf(u'<', copied);
    }
    if (copied == 0)
        return html;
    result.append(text.sliced(copied));
    return result;
}
