#ifndef NUMBERFORMAT_H
#define NUMBERFORMAT_H

#include <QString>

// Number-to-text conversions of the point text, identical character for
// character to QString::number but without its general machinery: exact
// integer arithmetic for the usual magnitudes, the toolkit itself for the rest
// (non-finite values, very large or very small magnitudes).
namespace NumberFormat {

// QString::number(value, 'f', decimals).
QString fixed(double value, int decimals);

// QString::number(value, 'g', 6).
QString general(double value);

// Appends fixed(first, firstDecimals) + " " + fixed(second, secondDecimals) to text.
void appendFixedPair(QString* text, double first, int firstDecimals, double second,
                     int secondDecimals);

// Appends general(first) + "; " + general(second) to text.
void appendGeneralPair(QString* text, double first, double second);

} // namespace NumberFormat

#endif // NUMBERFORMAT_H
