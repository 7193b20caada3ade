#ifndef NUMBERFORMAT_H
#define NUMBERFORMAT_H

#include <QString>

// Number-to-text conversions of the point text, without the toolkit's general
// machinery: exact integer arithmetic and std::to_chars for the usual values,
// the toolkit itself for the rest (non-finite values, and for the fixed format
// very large or very small magnitudes).
namespace NumberFormat {

// QString::number(value, 'f', decimals).
QString fixed(double value, int decimals);

// The shortest text that reads back as the same double, laid out as
// QString::number lays out 'g' with the precision max(6, digit count):
// exponent notation for a decimal exponent below -4 or from that precision on,
// with a signed exponent of at least two digits, else plain decimal notation.
// A normal double that six significant digits give back therefore gets
// exactly the text of QString::number(value, 'g', 6), and files of that form
// keep their text. Negative zero is "-0"; values that are not finite are
// written by the toolkit ("inf", "nan").
QString shortest(double value);

// Appends fixed(first, firstDecimals) + " " + fixed(second, secondDecimals) to text.
void appendFixedPair(QString* text, double first, int firstDecimals, double second,
                     int secondDecimals);

// Appends shortest(first) + "; " + shortest(second) to text.
void appendShortestPair(QString* text, double first, double second);

} // namespace NumberFormat

#endif // NUMBERFORMAT_H
