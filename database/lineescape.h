#ifndef LINEESCAPE_H
#define LINEESCAPE_H

#include <QString>

// Text made fit for one line of the command line's text output, so that a
// path or a value holding a line break cannot split or fake a line:
// a backslash becomes "\\", a line feed "\n", a carriage return "\r", a tab
// "\t", any other control character of ASCII (and DEL) "\x" and two hex
// digits, one of Latin-1's controls "\u" and four. A byte of a file name
// that is not UTF-8 (FileNameText) becomes "\x" and its two hex digits, as
// it is on disk; any other lone surrogate "\u" and four. Everything else,
// other scripts included, is kept.
class LineEscape
{
public:
    static QString escaped(const QString& text);
};

#endif // LINEESCAPE_H
