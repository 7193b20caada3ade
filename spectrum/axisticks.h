#ifndef AXISTICKS_H
#define AXISTICKS_H

#include <QString>
#include <QStringList>

#include <QtGlobal>

// The ticks of one chart axis and their labels, free of any widget.
//
// Ticks fall on the multiples of a step of 1, 2 or 5 × 10^k that lie inside
// the range, 4 to 8 of them (as many as the axis length gives room for, at
// about 75 pixels a tick); where no such step gives 4 to 8 (0.5..19.5: 9 of
// 2, 3 of 5), the count nearest that, the fewer on a tie. Labels carry
// exactly the decimals the step needs and are written from the integer
// multiples of the step, so no rounding noise and no "-0" shows, and no two
// are equal.
//
// Where the largest tick magnitude is 10^5 or more, or below 0.1, the labels
// are the ticks over a common 10^exponent, the exponent a multiple of 3 with
// 1 ≤ largest |tick| / 10^exponent < 1000; scaledTitle() puts the power of
// ten in the axis title. Otherwise the exponent is 0.
//
// A range of a single value (or one narrower than 10^-9 of its magnitude, or
// with an end that is not finite) is widened to the value ± 10^floor(log10
// |value|), and to 0..1 around 0 (or a value below 10^-300); low() and high()
// tell the range the ticks were laid in, which the axis then shows.
class AxisTicks
{
public:
    static AxisTicks choose(double low, double high, int pixels);

    // "Intensity / arb. unit", "Intensity / 10⁻³ arb. unit", "hν / eV";
    // the quantity alone where there is neither a unit nor a power of ten.
    static QString scaledTitle(const QString& quantity, const QString& unit, int exponent);

    double low() const { return m_low; }
    double high() const { return m_high; }

    double firstTick() const { return tick(0); }
    double step() const;
    int count() const { return m_count; }
    // The tick index steps above the first, as close as a double comes to it.
    double tick(int index) const;

    int decimals() const { return m_decimals; }
    int exponent() const { return m_exponent; }
    const QStringList& labels() const { return m_labels; }

    // For a value axis showing its values over 10^exponent: QValueAxis::TicksDynamic
    // with this anchor (the first tick) and interval (the step), both over
    // 10^exponent, and the printf label format, "%.2f" for two decimals. That
    // axis adds the interval again and again, so its labels can still show
    // "-0.0" (-0.9..0.41) or lose the last tick (-0.3..0.3 ends at 0.2); a
    // category axis given tick(i) / 10^exponent and labels() shows exactly
    // these.
    double tickAnchor() const;
    double tickInterval() const;
    QString labelFormat() const;

private:
    double m_low = 0;
    double m_high = 1;
    // The step is m_stepMantissa × 10^m_stepPower; the ticks are
    // (m_firstIndex + i) × step.
    int m_stepMantissa = 1;
    int m_stepPower = 0;
    qint64 m_firstIndex = 0;
    int m_count = 0;
    int m_decimals = 0;
    int m_exponent = 0;
    QStringList m_labels;
};

#endif // AXISTICKS_H
