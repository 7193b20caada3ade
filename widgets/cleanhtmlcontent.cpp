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
        if (RestrictedRichText::namesKeptTag(text.sliced(from)) && (nextLess < 0 || close < nextLess)) {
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
