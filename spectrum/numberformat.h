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

// fixed(value, decimals) where that text reads back as value, bit for bit,
// else shortest(value): no value is changed.
QString exactFixed(double value, int decimals);

// An intensity as Normalize and Sparse write it: four significant digits in
// fixed notation with at least two decimals, zeros after the second decimal
// dropped ("5.00", "9.998", "0.0001234"); where four digits round to 10.00 or
// more in magnitude that is fixed(value, 2) ("10.00", "1000.00"). A value that
// four digits round below 1e-6 is written in exponent notation with four
// significant digits, zeros dropped ("1.234e-07"). Zero, negative zero
// included, is "0.00"; no other value gives 0 or a signed zero.
QString intensity(double value);

enum class EnergyText
{
    Fixed, // fixed(energy, decimals)
    Exact  // exactFixed(energy, decimals)
};

// Appends the energy as energyText says, one space and intensity(intensity) to text.
void appendPoint(QString* text, double energy, int energyDecimals, EnergyText energyText,
                 double intensity);

// Appends shortest(first) + "; " + shortest(second) to text.
void appendShortestPair(QString* text, double first, double second);

// The count of decimals of shortest(value) in plain decimal notation: 0 for
// integers, 4 for 10.0004, 6 for 1.5e-05.
int shortestDecimals(double value);

} // namespace NumberFormat

#endif // NUMBERFORMAT_H
