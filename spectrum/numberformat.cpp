#include "spectrum/numberformat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t powersOfTen[] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull};
constexpr int maxFastDecimals = 9;
constexpr std::uint64_t maxFixedScaled = powersOfTen[18];
// The shortest digits of a double are at most 17; plain decimal notation
// holds at least six of them, as in QString::number's default 'g'.
constexpr int maxShortestDigits = 17;
constexpr int minimumPrecision = 6;

// Room for a sign, 18 digits, a point and more; and for a pair of them.
constexpr int numberCapacity = 32;
constexpr int pairCapacity = 2 * numberCapacity + 2;

// value × 10^power as an integer, computed exactly from the bits of the
// double and rounded half away from zero, as the toolkit's fixed format
// rounds. value is finite and positive, |power| at most 18. False when the
// operands or the result leave what 128-bit arithmetic covers.
bool scaled(double value, int power, std::uint64_t* result)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = int(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int binaryExponent = -1074;
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t(1) << 52;
        binaryExponent = biasedExponent - 1075;
    }
    // value × 10^power = numerator / denominator
    UInt128 numerator = mantissa;
    UInt128 denominator = 1;
    if (power >= 0)
        numerator *= powersOfTen[power];
    else
        denominator = powersOfTen[-power];
    UInt128 quotient = 0;
    bool roundUp = false;
    if (binaryExponent >= 0) {
        if (binaryExponent > 60 || numerator >> (127 - binaryExponent) != 0)
            return false;
        numerator <<= binaryExponent;
    }
    const int shift = binaryExponent < 0 ? -binaryExponent : 0;
    if (power >= 0 && shift > 120) {
        // numerator < 2^113: the value is far below one half
        *result = 0;
        return true;
    }
    if (power >= 0 && shift > 0) {
        quotient = numerator >> shift;
        const UInt128 remainder = numerator - (quotient << shift);
        roundUp = remainder >= UInt128(1) << (shift - 1);
    } else {
        if (shift > 60)
            return false;
        denominator <<= shift;
        quotient = numerator / denominator;
        const UInt128 remainder = numerator - quotient * denominator;
        roundUp = 2 * remainder >= denominator;
    }
    if (roundUp)
        ++quotient;
    if (quotient > UINT64_MAX)
        return false;
    *result = std::uint64_t(quotient);
    return true;
}

// The decimal digits of value, at least minimumDigits of them (leading zeros).
char* writeDigits(char* out, std::uint64_t value, int minimumDigits)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minimumDigits)
        digits[count++] = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// QString::number(value, 'f', decimals) into out; nullptr when the value is
// left to the toolkit. The sign is written for every negative value, also when
// it rounds to zero, but not for negative zero, as the toolkit does.
char* writeFixed(char* out, double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > maxFastDecimals)
        return nullptr;
    std::uint64_t digits = 0;
    if (value != 0 && (!scaled(std::fabs(value), decimals, &digits) || digits >= maxFixedScaled))
        return nullptr;
    if (value < 0)
        *out++ = '-';
    const std::uint64_t unit = powersOfTen[decimals];
    out = writeDigits(out, digits / unit, 1);
    if (decimals > 0) {
        *out++ = '.';
        out = writeDigits(out, digits % unit, decimals);
    }
    return out;
}

// NumberFormat::shortest(value) into out; nullptr when the value is not
// finite. std::to_chars finds the shortest digits; only their layout is done
// here.
char* writeShortest(char* out, double value)
{
    if (!std::isfinite(value))
        return nullptr;
    if (std::signbit(value))
        *out++ = '-';
    if (value == 0) {
        *out++ = '0';
        return out;
    }

    // "d.ddde+XX" or "de-XX", with no trailing zeros among the digits.
    char scientific[numberCapacity];
    const std::to_chars_result converted =
        std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                      std::chars_format::scientific);
    char digits[maxShortestDigits];
    int digitCount = 0;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits[digitCount++] = *p;
    }
    const bool negativeExponent = p[1] == '-';
    int exponent = 0;
    for (p += 2; p != converted.ptr; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (negativeExponent)
        exponent = -exponent;

    const int precision = std::max(minimumPrecision, digitCount);
    if (exponent < -4 || exponent >= precision) {
        *out++ = digits[0];
        if (digitCount > 1) {
            *out++ = '.';
            for (int i = 1; i < digitCount; ++i)
                *out++ = digits[i];
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        return writeDigits(out, std::uint64_t(std::abs(exponent)), 2);
    }
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < digitCount ? digits[i] : '0';
        if (digitCount > exponent + 1) {
            *out++ = '.';
            for (int i = exponent + 1; i < digitCount; ++i)
                *out++ = digits[i];
        }
        return out;
    }
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i)
        *out++ = '0';
    for (int i = 0; i < digitCount; ++i)
        *out++ = digits[i];
    return out;
}

} // namespace

QString NumberFormat::fixed(double value, int decimals)
{
    char buffer[numberCapacity];
    if (const char* end = writeFixed(buffer, value, decimals))
        return QString(QLatin1String(buffer, end));
    return QString::number(value, 'f', decimals);
}

QString NumberFormat::shortest(double value)
{
    char buffer[numberCapacity];
    if (const char* end = writeShortest(buffer, value))
        return QString(QLatin1String(buffer, end));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void NumberFormat::appendFixedPair(QString* text, double first, int firstDecimals, double second,
                                   int secondDecimals)
{
    char buffer[pairCapacity];
    if (char* end = writeFixed(buffer, first, firstDecimals)) {
        *end++ = ' ';
        if ((end = writeFixed(end, second, secondDecimals))) {
            text->append(QLatin1String(buffer, end));
            return;
        }
    }
    *text += fixed(first, firstDecimals) + u' ' + fixed(second, secondDecimals);
}

void NumberFormat::appendShortestPair(QString* text, double first, double second)
{
    char buffer[pairCapacity];
    if (char* end = writeShortest(buffer, first)) {
        *end++ = ';';
        *end++ = ' ';
        if ((end = writeShortest(end, second))) {
            text->append(QLatin1String(buffer, end));
            return;
        }
    }
    *text += shortest(first) + QStringLiteral("; ") + shortest(second);
}
