#include "species/casnumber.h"

#include <QRegularExpression>

bool CasNumber::isWellFormed(const QString& text)
{
    // Compiled once, on the first call. \A and \z rather than ^ and $, which
    // would also take a number followed by a line break.
    static const QRegularExpression form(QStringLiteral("\\A\\d{1,7}-\\d{2}-\\d\\z"));
    return form.match(text).hasMatch();
}

bool CasNumber::isValid(const QString& text)
{
    if (!isWellFormed(text))
        return false;

    // The digits before the check digit, from the last to the first, weigh
    // 1, 2, 3, ...; the check digit is their weighted sum modulo 10. The
    // form guarantees that the character before the check digit is a dash.
    int sum = 0;
    int weight = 1;
    for (qsizetype i = text.size() - 3; i >= 0; --i) {
        if (text.at(i) == u'-')
            continue;
        sum += (text.at(i).unicode() - u'0') * weight;
        ++weight;
    }
    return sum % 10 == text.back().unicode() - u'0';
}
