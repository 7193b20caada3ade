#ifndef POINTTEXT_H
#define POINTTEXT_H

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QStringView>

#include <optional>

// The point text of a spectrum: one point per line, energy then intensity,
// separated by any run of commas, semicolons and white space.
//
// The result is exactly that of splitting each line at "[,;\s]+" (empty parts
// dropped), requiring two parts and converting both with QString::toDouble,
// but each line is scanned once, without a regular expression or temporary
// strings. A value the conversion accepts but that is not finite ("nan",
// "inf") makes the line unusable: such a value can't be stored in JSON.
namespace PointText {

// QString::toDouble of the token, accepted only when it succeeds with a finite value.
bool parseNumber(QStringView token, double* value);

// The point of one line, or nothing when the line does not hold exactly two finite numbers.
std::optional<QPointF> parseLine(QStringView line);

// The points of the text's lines, split at line feeds, in text order.
QList<QPointF> parseText(QStringView text);

// Takes up a point text as the spectrum model keeps it, in one pass and
// without a copy of any line. text may be a document's raw text
// (QTextDocument::toRawText): its paragraph and line separators become line
// feeds and its non-breaking spaces spaces, as QTextDocument::toPlainText
// writes them. Empty lines are removed, so that text holds exactly its lines
// joined by single line feeds. lines receives those lines as views that share
// text's characters: they are valid while text lives and is not changed.
// points receives the points of the lines that parse. Both lists are cleared
// first and reserved for expectedLines entries: with the right count (a
// document's block count, the number of points written) they hold no spare
// capacity, otherwise they grow.
void takeText(QString* text, QStringList* lines, QList<QPointF>* points,
              qsizetype expectedLines = 0);

} // namespace PointText

#endif // POINTTEXT_H
