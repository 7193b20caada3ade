#include "widgets/cleanhtmlcontent.h"

#include "widgets/restrictedrichtext.h"

#include <QStringView>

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
        if (RestrictedRichText::namesKeptTag(text.sliced(from)))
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
