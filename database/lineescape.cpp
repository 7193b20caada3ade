#include "database/lineescape.h"

namespace {

QString hex(char16_t c, int digits)
{
    return QStringLiteral("%1").arg(uint(c), digits, 16, QLatin1Char('0'));
}

} // namespace

QString LineEscape::escaped(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (c == u'\\')
            line += QStringLiteral("\\\\");
        else if (c == u'\n')
            line += QStringLiteral("\\n");
        else if (c == u'\r')
            line += QStringLiteral("\\r");
        else if (c == u'\t')
            line += QStringLiteral("\\t");
        else if (c < 0x20 || c == 0x7f)
            line += QStringLiteral("\\x") + hex(c, 2);
        else if (c >= 0x80 && c < 0xa0)
            line += QStringLiteral("\\u") + hex(c, 4);
        else
            line += character;
    }
    return line;
}
