#include "spectrum/axisticks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int fewestTicks = 4;
constexpr int mostTicks = 8;
// Room for a label such as "12.34565" and a gap to the next.
constexpr int pixelsPerTick = 75;
// Narrower ranges than this part of their magnitude would need labels of more
// digits than a double holds.
constexpr double narrowestRelativeSpan = 1e-9;
// Below this, steps and ticks would be subnormal doubles.
constexpr double smallestMagnitude = 1e-300;
// Largest tick magnitudes from 10^5 on, or below 10^-1, take a common power of ten.
constexpr int largestPlainMagnitude = 4;
constexpr int smallestPlainMagnitude = -1;
constexpr int engineeringPower = 3;
constexpr int stepMantissas[] = {1, 2, 5};

// 10^power, exact where the double holds it exactly.
double powerOfTen(int power)
{
    static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int exactCount = int(sizeof exact / sizeof exact[0]);
    if (power >= 0 && power < exactCount)
        return exact[power];
    return std::pow(10.0, power);
}

// n × 10^power, rounded once where 10^|power| is exact: the double nearest the
// decimal, as reading its text gives.
double scaledInteger(qint64 n, int power)
{
    if (power >= 0)
        return double(n) * powerOfTen(power);
    if (-power <= 22)
        return double(n) / powerOfTen(-power);
    return double(n) * std::pow(10.0, power);
}

int floorDivide(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

int decimalMagnitude(double value)
{
    return int(std::floor(std::log10(std::fabs(value))));
}

int digitCount(qint64 n)
{
    int digits = 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// The range the ticks are laid in: the given one, or for a single value a
// range around it.
std::pair<double, double> usableRange(double low, double high)
{
    if (!std::isfinite(low))
        low = high;
    if (!std::isfinite(high))
        high = low;
    if (!std::isfinite(low))
        return {0, 1};
    if (low > high)
        std::swap(low, high);
    const double magnitude = std::max(std::fabs(low), std::fabs(high));
    const double span = high - low;
    if (span >= smallestMagnitude && span > magnitude * narrowestRelativeSpan)
        return {low, high};
    const double value = low / 2 + high / 2;
    if (std::fabs(value) < smallestMagnitude)
        return {0, 1};
    const double unit = powerOfTen(decimalMagnitude(value));
    return {std::max(value - unit, -DBL_MAX), std::min(value + unit, DBL_MAX)};
}

struct Placement
{
    int mantissa = 1;
    int power = 0;
    qint64 first = 0;
    int count = 0;
};

// The multiples of mantissa × 10^power inside [low, high], judged on the
// doubles the ticks become, so that a tick at an end given as text is kept.
Placement place(double low, double high, int mantissa, int power)
{
    const auto tick = [&](qint64 index) { return scaledInteger(index * mantissa, power); };
    const double step = scaledInteger(mantissa, power);
    Placement placement{mantissa, power, 0, 0};
    qint64 first = qint64(std::ceil(low / step));
    while (tick(first) < low)
        ++first;
    while (tick(first - 1) >= low)
        --first;
    qint64 last = qint64(std::floor(high / step));
    while (tick(last) > high)
        --last;
    while (tick(last + 1) <= high)
        ++last;
    placement.first = first;
    placement.count = int(std::max<qint64>(last - first + 1, 0));
    return placement;
}

// Lower is better: first a count the axis has room for, the most of them;
// then a count of 4 to 8, the fewest, since the axis is short for them; then
// the count nearest 4 to 8, the fewer on a tie.
std::pair<int, int> rank(int count, int roomFor)
{
    if (count >= fewestTicks && count <= roomFor)
        return {0, -count};
    if (count >= fewestTicks && count <= mostTicks)
        return {1, count};
    const int distance = count < fewestTicks ? fewestTicks - count : count - mostTicks;
    return {2, 2 * distance + (count > mostTicks ? 1 : 0)};
}

QString superscript(int value)
{
    static const char16_t digits[] = {u'⁰', u'¹', u'²', u'³', u'⁴', u'⁵', u'⁶', u'⁷', u'⁸', u'⁹'};
    QString text;
    for (const QChar c : QString::number(value))
        text += c == u'-' ? QChar(u'⁻') : QChar(digits[c.digitValue()]);
    return text;
}

// n × 10^power as text with decimals digits after the point (power is then
// -decimals, or at least 0 with none).
QString integerLabel(qint64 n, int power)
{
    QString digits = QString::number(n < 0 ? -n : n);
    if (power > 0 && n != 0)
        digits += QString(power, u'0');
    if (power < 0) {
        const int decimals = -power;
        digits = digits.rightJustified(decimals + 1, u'0');
        digits.insert(digits.size() - decimals, u'.');
    }
    return n < 0 ? digits.prepend(u'-') : digits;
}

} // namespace

AxisTicks AxisTicks::choose(double low, double high, int pixels)
{
    AxisTicks ticks;
    std::tie(ticks.m_low, ticks.m_high) = usableRange(low, high);
    const int roomFor = std::clamp(pixels / pixelsPerTick, fewestTicks, mostTicks);
    // Halved so that a span beyond the largest double still has a logarithm.
    const int spanPower =
        int(std::floor(std::log10(ticks.m_high / 2 - ticks.m_low / 2) + std::log10(2.0)));

    // Steps from a tenth to half the span; the two powers cover a logarithm
    // rounded across a power of ten.
    Placement best;
    bool found = false;
    for (int power = spanPower - 1; power <= spanPower; ++power) {
        for (const int mantissa : stepMantissas) {
            if (!std::isfinite(scaledInteger(mantissa, power)))
                continue;
            const Placement candidate = place(ticks.m_low, ticks.m_high, mantissa, power);
            if (!found || rank(candidate.count, roomFor) < rank(best.count, roomFor))
                best = candidate;
            found = true;
        }
    }
    ticks.m_stepMantissa = best.mantissa;
    ticks.m_stepPower = best.power;
    ticks.m_firstIndex = best.first;
    ticks.m_count = best.count;

    const qint64 firstMultiple = best.first * best.mantissa;
    const qint64 lastMultiple = (best.first + best.count - 1) * best.mantissa;
    const qint64 largest = std::max(std::abs(firstMultiple), std::abs(lastMultiple));
    if (largest != 0) {
        const int magnitude = digitCount(largest) - 1 + best.power;
        if (magnitude > largestPlainMagnitude || magnitude < smallestPlainMagnitude)
            ticks.m_exponent = engineeringPower * floorDivide(magnitude, engineeringPower);
    }
    const int labelPower = best.power - ticks.m_exponent;
    ticks.m_decimals = std::max(0, -labelPower);
    for (int i = 0; i < best.count; ++i)
        ticks.m_labels.append(integerLabel((best.first + i) * best.mantissa, labelPower));
    return ticks;
}

QString AxisTicks::scaledTitle(const QString& quantity, const QString& unit, int exponent)
{
    QStringList parts;
    if (exponent != 0)
        parts.append(QStringLiteral("10") + superscript(exponent));
    if (!unit.isEmpty())
        parts.append(unit);
    return parts.isEmpty() ? quantity : quantity + QStringLiteral(" / ") + parts.join(u' ');
}

double AxisTicks::step() const
{
    return scaledInteger(m_stepMantissa, m_stepPower);
}

double AxisTicks::tick(int index) const
{
    return scaledInteger((m_firstIndex + index) * m_stepMantissa, m_stepPower);
}

double AxisTicks::tickAnchor() const
{
    return scaledInteger(m_firstIndex * m_stepMantissa, m_stepPower - m_exponent);
}

double AxisTicks::tickInterval() const
{
    return scaledInteger(m_stepMantissa, m_stepPower - m_exponent);
}

QString AxisTicks::labelFormat() const
{
    return QStringLiteral("%.%1f").arg(m_decimals);
}
