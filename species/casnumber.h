#ifndef CASNUMBER_H
#define CASNUMBER_H

#include <QString>

// A CAS registry number: one to seven digits, two digits and a check digit,
// joined by dashes ("58-08-2").
class CasNumber
{
public:
    // Whether text has that form, in ASCII digits, and its last digit is the
    // check digit of the others.
    static bool isValid(const QString& text);
    // Whether text has that form, whatever its last digit.
    static bool isWellFormed(const QString& text);
};

#endif // CASNUMBER_H
