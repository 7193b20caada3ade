// The CAS number check, against the rule written out the slow way.

#include "fuzzapplication.h"

#include "species/casnumber.h"

#include <QString>
#include <QStringList>

namespace {
bool isAsciiDigit(QChar c)
{
    // QChar::isDigit() would also accept digits of other scripts, for which subtracting u'0' gives
    // no digit value.
    return c >= u'0' && c <= u'9';
}

// The last digit checks the others, weighted 1, 2, 3 and so on from the right. For 7732-18-5 the
// sum is 42 + 35 + 12 + 6 + 2 + 8 = 105, which ends in 5.
bool byTheRule(const QString& text)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3 || parts.at(0).size() < 1 || parts.at(0).size() > 7 ||
        parts.at(1).size() != 2 || parts.at(2).size() != 1)
        return false;
    const QString digits = parts.at(0) + parts.at(1);
    // Has to come before the sum, which takes each character for a digit.
    for (const QChar c : text) {
        if (c != u'-' && !isAsciiDigit(c))
            return false;
    }
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits.at(i).unicode() - u'0') * int(digits.size() - i);
    return sum % 10 == parts.at(2).at(0).unicode() - u'0';
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzApplication::bytes(data, size);
    for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)})
        FuzzApplication::require(CasNumber::isValid(text) == byTheRule(text),
                                 "the check as the rule");
    return 0;
}
