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
// Integers up to 2^53 are exact as doubles.
constexpr std::uint64_t maxExactMantissa = std::uint64_t(1) << 53;
// Intensities of transformed spectra: four significant digits, at least two
// decimals.
constexpr int intensityDigits = 4;
constexpr int minIntensityDecimals = 2;
constexpr std::uint64_t smallestFourDigits = 1000;
constexpr std::uint64_t smallestFiveDigits = 10000;
constexpr int maxScaledPower = 18;

// Room for a sign, 18 digits, a point and more; and for a pair of them.
constexpr int numberCapacity = 32;
constexpr int pairCapacity = 2 * numberCapacity + 2;

enum class Rounding
{
    TiesAwayFromZero, // how the toolkit's fixed format rounds
    Down
};

// value × 10^power as an integer, computed exactly from the bits of the
// double. value is finite and positive, |power| at most 18. False when the
// operands or the result leave what 128-bit arithmetic covers.
bool scaled(double value, int power, Rounding rounding, std::uint64_t* result)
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
    if (rounding == Rounding::TiesAwayFromZero && roundUp)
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

// The digits of QString::number(value, 'f', decimals) without the point: |value|
// × 10^decimals, rounded as the toolkit rounds. False when the value is left
// to the toolkit.
bool fixedDigits(double value, int decimals, std::uint64_t* digits)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > maxFastDecimals)
        return false;
    *digits = 0;
    return value == 0 || (scaled(std::fabs(value), decimals, Rounding::TiesAwayFromZero, digits) &&
                          *digits < maxFixedScaled);
}

// digits × 10^-decimals in fixed notation, signed when negative is set.
char* writeScaledDigits(char* out, bool negative, std::uint64_t digits, int decimals)
{
    if (negative)
        *out++ = '-';
    const std::uint64_t unit = powersOfTen[decimals];
    out = writeDigits(out, digits / unit, 1);
    if (decimals > 0) {
        *out++ = '.';
        out = writeDigits(out, digits % unit, decimals);
    }
    return out;
}

// QString::number(value, 'f', decimals) into out; nullptr when the value is
// left to the toolkit. The sign is written for every negative value, also when
// it rounds to zero, but not for negative zero, as the toolkit does.
char* writeFixed(char* out, double value, int decimals)
{
    std::uint64_t digits = 0;
    if (!fixedDigits(value, decimals, &digits))
        return nullptr;
    return writeScaledDigits(out, value < 0, digits, decimals);
}

// The shortest decimal digits that read back as a finite, non-zero magnitude:
// digits[0].digits[1]... × 10^exponent, no trailing zeros.
struct ShortestDigits
{
    char digits[maxShortestDigits];
    int count = 0;
    int exponent = 0;
};

ShortestDigits shortestDigits(double magnitude)
{
    // std::to_chars writes "d.ddde+XX" or "de-XX".
    char scientific[numberCapacity];
    const std::to_chars_result converted = std::to_chars(scientific, scientific + sizeof scientific,
                                                         magnitude, std::chars_format::scientific);
    ShortestDigits result;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            result.digits[result.count++] = *p;
    }
    const bool negativeExponent = p[1] == '-';
    for (p += 2; p != converted.ptr; ++p)
        result.exponent = result.exponent * 10 + (*p - '0');
    if (negativeExponent)
        result.exponent = -result.exponent;
    return result;
}

// digits[0].digits[1]...e±XX: a signed exponent of at least two digits, as the
// toolkit writes it.
char* writeExponentNotation(char* out, const char* digits, int count, int exponent)
{
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        for (int i = 1; i < count; ++i)
            *out++ = digits[i];
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    return writeDigits(out, std::uint64_t(std::abs(exponent)), 2);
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

    const ShortestDigits shortest = shortestDigits(std::fabs(value));
    const char* const digits = shortest.digits;
    const int count = shortest.count;
    const int exponent = shortest.exponent;
    if (exponent < -4 || exponent >= std::max(minimumPrecision, count))
        return writeExponentNotation(out, digits, count, exponent);
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *out++ = '.';
            for (int i = exponent + 1; i < count; ++i)
                *out++ = digits[i];
        }
        return out;
    }
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i)
        *out++ = '0';
    for (int i = 0; i < count; ++i)
        *out++ = digits[i];
    return out;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// NumberFormat::exactFixed(value, decimals) into out; nullptr where the fixed
// text is left to the toolkit.
char* writeExactFixed(char* out, double value, int decimals)
{
    std::uint64_t digits = 0;
    if (!fixedDigits(value, decimals, &digits))
        return nullptr;
    char* const end = writeScaledDigits(out, value < 0, digits, decimals);
    double readBack = 0;
    if (digits <= maxExactMantissa) {
        // One correctly rounded division of exact operands, as the point
        // parser reads this text.
        readBack = double(digits) / double(powersOfTen[decimals]);
        if (value < 0)
            readBack = -readBack;
    } else {
        std::from_chars(out, end, readBack);
    }
    return sameBits(readBack, value) ? end : writeShortest(out, value);
}

// NumberFormat::intensity(value) into out; nullptr when the value is left to
// the toolkit (not finite, or beyond 1e16 or below 1e-15 in magnitude).
char* writeIntensity(char* out, double value)
{
    if (!std::isfinite(value))
        return nullptr;
    if (value == 0)
        return writeScaledDigits(out, false, 0, minIntensityDecimals);
    // Where four significant digits round to 10.00 or more, two decimals show
    // them; below 10 only from 9.9995 on.
    const double magnitude = std::fabs(value);
    int decimals = minIntensityDecimals + 1;
    std::uint64_t digits = 0;
    if (magnitude < 10)
        scaled(magnitude, decimals, Rounding::TiesAwayFromZero, &digits);
    if (magnitude >= 10 || digits >= smallestFiveDigits)
        return writeFixed(out, value, minIntensityDecimals);
    // The decimals at which the value's first four digits stand before the
    // point; rounding them may carry into a fifth (0.00000099996 to
    // 0.000001000), which takes one decimal less. Below 10 and with at most
    // 18 decimals, the scaling always succeeds.
    std::uint64_t truncated = 0;
    scaled(magnitude, decimals, Rounding::Down, &truncated);
    while (truncated < smallestFourDigits) {
        if (++decimals > maxScaledPower)
            return nullptr;
        scaled(magnitude, decimals, Rounding::Down, &truncated);
    }
    scaled(magnitude, decimals, Rounding::TiesAwayFromZero, &digits);
    if (digits == smallestFiveDigits) {
        digits = smallestFourDigits;
        --decimals;
    }
    if (decimals > maxFastDecimals) {
        char text[intensityDigits];
        writeDigits(text, digits, intensityDigits);
        int count = intensityDigits;
        while (text[count - 1] == '0')
            --count;
        if (value < 0)
            *out++ = '-';
        return writeExponentNotation(out, text, count, intensityDigits - 1 - decimals);
    }
    char* end = writeScaledDigits(out, value < 0, digits, decimals);
    for (int dropped = 0; dropped < decimals - minIntensityDecimals && end[-1] == '0'; ++dropped)
        --end;
    return end;
}

// The text that write puts into a buffer, or the toolkit's where it leaves
// the value.
template<typename Writer, typename Fallback>
QString format(Writer write, Fallback fallback)
{
    char buffer[numberCapacity];
    if (const char* end = write(buffer))
        return QString(QLatin1String(buffer, end));
    return fallback();
}

} // namespace

QString NumberFormat::fixed(double value, int decimals)
{
    return format([=](char* out) { return writeFixed(out, value, decimals); },
                  [=] { return QString::number(value, 'f', decimals); });
}

QString NumberFormat::shortest(double value)
{
    return format([=](char* out) { return writeShortest(out, value); },
                  [=] { return QString::number(value, 'g', QLocale::FloatingPointShortest); });
}

QString NumberFormat::exactFixed(double value, int decimals)
{
    return format([=](char* out) { return writeExactFixed(out, value, decimals); },
                  [=] {
                      const QString text = fixed(value, decimals);
                      bool ok = false;
                      const double readBack = text.toDouble(&ok);
                      return ok && sameBits(readBack, value) ? text : shortest(value);
                  });
}

QString NumberFormat::intensity(double value)
{
    return format([=](char* out) { return writeIntensity(out, value); },
                  [=] {
                      return std::isfinite(value) && std::fabs(value) < 1
                                 ? QString::number(value, 'g', intensityDigits)
                                 : fixed(value, minIntensityDecimals);
                  });
}

void NumberFormat::appendPoint(QString* text, double energy, int energyDecimals,
                               EnergyText energyText, double intensity)
{
    const bool exact = energyText == EnergyText::Exact;
    char buffer[pairCapacity];
    char* end = exact ? writeExactFixed(buffer, energy, energyDecimals)
                      : writeFixed(buffer, energy, energyDecimals);
    if (end) {
        *end++ = ' ';
        if ((end = writeIntensity(end, intensity))) {
            text->append(QLatin1String(buffer, end));
            return;
        }
    }
    *text += (exact ? exactFixed(energy, energyDecimals) : fixed(energy, energyDecimals)) + u' ' +
             NumberFormat::intensity(intensity);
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

int NumberFormat::shortestDecimals(double value)
{
    if (!std::isfinite(value) || value == 0)
        return 0;
    const ShortestDigits shortest = shortestDigits(std::fabs(value));
    return std::max(0, shortest.count - 1 - shortest.exponent);
}
