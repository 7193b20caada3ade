#include "cleanhtmlcontent.h"

#include <QRegularExpression>

QString cleanHtmlContent(const QString& html)
{
    // Case-sensitive on purpose: only the lower-case tags the editors write are kept.
    static const QRegularExpression disallowedTag(QStringLiteral("<(?!/?(sub|sup|br)\\b)[^>]*>"));
    QString result = html;
    result.remove(disallowedTag);
    return result;
}
