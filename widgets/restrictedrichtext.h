#ifndef RESTRICTEDRICHTEXT_H
#define RESTRICTEDRICHTEXT_H

#include <QString>
#include <QStringView>

// Whether a text value is restricted rich text as the editors write it: plain
// text with subscript runs ("<sub>", "</sub>"), superscript runs ("<sup>",
// "</sup>") and line breaks ("<br>"), runs neither nested nor holding a line
// break. A '<' of plain text is kept only where the file writers' tag filter
// keeps it too: with no '>' anywhere after it; any other tag is markup that
// the next save would strip.
namespace RestrictedRichText {

// The longest text value a field holds, in characters (UTF-16 code units, as
// the field counts them): 1 MB. Longer ones are refused as they come in, as
// the text layout of the fields takes seconds a megabyte.
constexpr qsizetype maxLength = qsizetype(1) << 20;

// Empty when a text of this many characters is within maxLength, else what
// is wrong with it: "holds 49.0 MB of text (51,380,224 characters); the
// editor takes texts of up to 1 MB (1,048,576 characters)".
QString lengthFault(qsizetype length);

// Whether the text after a '<' names one of the kept tags, sub, sup or br,
// opening or closing, followed by anything but a further ASCII word
// character: the tag filter keeps all of these, well-formed or not.
// Case-sensitive on purpose: only the lower-case tags the editors write count.
bool namesKeptTag(QStringView afterLess);

// Empty when the text is restricted rich text, else what is wrong with it,
// quoting the first piece at fault.
QString fault(QStringView text);

// The text as one line of plain text, for a list: the digits and signs of
// subscript and superscript runs as their Unicode sub- and superscript forms
// where those exist (others as they are), a line break as a space and any
// other tag as it stands.
QString plainText(QStringView text);

} // namespace RestrictedRichText

#endif // RESTRICTEDRICHTEXT_H
