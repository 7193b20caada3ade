/*
 * Decodes a name from the front: sequence judges the next bytes, and fromBytes takes either one
 * whole character or one odd byte, until none are left. undecodedByteAt undoes the mapping of odd
 * bytes and holdsUndecodedBytes searches with it. Both directions rest on byteBase: a lone byte
 * 0xe9 is stored as 0xdce9 and read back as 0xe9.
 */
#include "database/filenametext.h"

namespace {

constexpr char16_t byteBase = 0xdc00;

// The length of the valid UTF-8 sequence at the start of bytes and its code
// point, or 0 when it is not one: no overlong forms, no surrogates, nothing
// above U+10FFFF.
int sequence(QByteArrayView bytes, char32_t* codePoint)
{
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    // Needs at least one byte, which the loop in fromBytes ensures.
    const unsigned char lead = at(0);
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // 0x80 to 0xbf only continue a sequence, and 0xc0 and 0xc1 could only begin overlong forms, so
    // none of them may lead.
    if (lead >= 0xc2 && lead < 0xe0) {
        length = 2;
        value = lead & 0x1f;
        least = 0x80;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3;
        value = lead & 0x0f;
        least = 0x800;
    } else if (lead >= 0xf0 && lead < 0xf5) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((at(i) & 0xc0) != 0x80)
            return 0;
        // Each further byte adds six bits: for c3 a9 the lead gives 3, and 3 * 64 + 0x29 is 0xe9.
        value = (value << 6) | (at(i) & 0x3f);
    }
    // The bytes e0 80 80 have the right shape but give 0, below the least value for three bytes.
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value < 0xe000))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

QString FileNameText::fromBytes(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        char32_t codePoint = 0;
        const int length = sequence(bytes, &codePoint);
        if (length == 0) {
            text += QChar(char16_t(byteBase + static_cast<unsigned char>(bytes.front())));
            // Only one byte is given up, so that what follows is judged afresh: in e2 41 the 41 is
            // still read as "A".
            bytes = bytes.sliced(1);
        } else {
            if (QChar::requiresSurrogates(codePoint)) {
                text += QChar(QChar::highSurrogate(codePoint));
                text += QChar(QChar::lowSurrogate(codePoint));
            } else {
                text += QChar(char16_t(codePoint));
            }
            bytes = bytes.sliced(length);
        }
    }
    return text;
}

bool FileNameText::holdsUndecodedBytes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (undecodedByteAt(text, i) >= 0)
            return true;
    }
    return false;
}

int FileNameText::undecodedByteAt(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // The low half of a pair is a character's, not a byte.
    if (c < byteBase + 0x80 || c > byteBase + 0xff || (i > 0 && text.at(i - 1).isHighSurrogate()))
        return -1;
    return c - byteBase;
}
