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
    qsizetype from = 0;   // where the next '<' is looked for
    qsizetype close = -1; // the first '>' after the last '<' that needed one
    for (qsizetype less; (less = text.indexOf(u'<', from)) >= 0;) {
        from = less + 1;
        if (isKeptTag(text.sliced(from)))
            continue;
        if (close < from) {
            close = text.indexOf(u'>', from);
            // With no '>' left, no later '<' can be closed either.
            if (close < 0)
                break;
        }
        if (copied == 0)
            result.reserve(text.size());
        result.append(text.sliced(copied, less - copied));
        copied = from = close + 1;
    }
    if (copied == 0)
        return html;
    result.append(text.sliced(copied));
    return result;
}
