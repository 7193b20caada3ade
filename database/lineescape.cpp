#include "database/lineescape.h"

#include "database/filenametext.h"

namespace {

QString hex(char16_t c, int digits)
{
    // Pads with zeros to the given width: 7 with two digits gives "07".
    return QStringLiteral("%1").arg(uint(c), digits, 16, QLatin1Char('0'));
}

} // namespace

QString LineEscape::escaped(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        const char16_t c = character.unicode();
        const int byte = FileNameText::undecodedByteAt(text, i);
        // True for every unit that is no surrogate, and for a surrogate only when its other half
        // is right beside it.
        const bool paired =
            character.isHighSurrogate()
                ? i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                : !character.isLowSurrogate() || (i > 0 && text.at(i - 1).isHighSurrogate());
        if (byte >= 0)
            line += QStringLiteral("\\x") + hex(char16_t(byte), 2);
        else if (!paired)
            line += QStringLiteral("\\u") + hex(c, 4);
        else if (c == u'\\')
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
