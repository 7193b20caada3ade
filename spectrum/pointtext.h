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

// The points of all lines that parse, in text order.
QList<QPointF> parsePoints(const QStringList& lines);

// parsePoints() of the text's lines, split at line feeds, without building them.
QList<QPointF> parseText(QStringView text);

// The lines of text, split at line feeds with empty lines dropped, as views
// that share text's characters instead of copies. Empty lines are first
// removed from text itself, which then holds exactly its lines joined by
// single line feeds. The views are valid while text lives and is not changed.
// lines is cleared first and keeps its capacity.
void splitLines(QString* text, QStringList* lines);

} // namespace PointText

#endif // POINTTEXT_H
