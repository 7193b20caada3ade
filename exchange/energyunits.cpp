#include "exchange/energyunits.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Lower case, with every run of white space one space and none around
// (" Electron  Volts" becomes "electron volts").
QString normalizedName(QStringView name)
{
    return name.toString().simplified().toLower();
}

struct Spelling
{
    const char16_t* name;
    EnergyUnits::Unit unit;
};

// Micro is written with the micro sign (U+00B5) or the Greek mu (U+03BC);
// toLower maps neither onto the other.
constexpr Spelling spellings[] = {
    {u"ev", EnergyUnits::Unit::ElectronVolts},
    {u"electronvolt", EnergyUnits::Unit::ElectronVolts},
    {u"electronvolts", EnergyUnits::Unit::ElectronVolts},
    {u"electron volt", EnergyUnits::Unit::ElectronVolts},
    {u"electron volts", EnergyUnits::Unit::ElectronVolts},
    {u"electron-volt", EnergyUnits::Unit::ElectronVolts},
    {u"electron-volts", EnergyUnits::Unit::ElectronVolts},
    {u"1/cm", EnergyUnits::Unit::Wavenumbers},
    {u"/cm", EnergyUnits::Unit::Wavenumbers},
    {u"cm-1", EnergyUnits::Unit::Wavenumbers},
    {u"cm^-1", EnergyUnits::Unit::Wavenumbers},
    {u"cm^(-1)", EnergyUnits::Unit::Wavenumbers},
    {u"cm**-1", EnergyUnits::Unit::Wavenumbers},
    {u"cm\u207b\u00b9", EnergyUnits::Unit::Wavenumbers},
    {u"wavenumber", EnergyUnits::Unit::Wavenumbers},
    {u"wavenumbers", EnergyUnits::Unit::Wavenumbers},
    {u"wavenumbers (cm-1)", EnergyUnits::Unit::Wavenumbers},
    {u"nm", EnergyUnits::Unit::Nanometres},
    {u"nanometer", EnergyUnits::Unit::Nanometres},
    {u"nanometers", EnergyUnits::Unit::Nanometres},
    {u"nanometre", EnergyUnits::Unit::Nanometres},
    {u"nanometres", EnergyUnits::Unit::Nanometres},
    {u"um", EnergyUnits::Unit::Micrometres},
    {u"\u00b5m", EnergyUnits::Unit::Micrometres},
    {u"\u03bcm", EnergyUnits::Unit::Micrometres},
    {u"micrometer", EnergyUnits::Unit::Micrometres},
    {u"micrometers", EnergyUnits::Unit::Micrometres},
    {u"micrometre", EnergyUnits::Unit::Micrometres},
    {u"micrometres", EnergyUnits::Unit::Micrometres},
    {u"micron", EnergyUnits::Unit::Micrometres},
    {u"microns", EnergyUnits::Unit::Micrometres},
};

// E = hc/λ for a wavelength in nm or µm. Points without a finite positive
// energy (a wavelength of zero or less, or one so small that the energy
// overflows) are left out.
void convertWavelengths(QList<QPointF>* points, double electronVoltLength, const QString& symbol,
                        QStringList* warnings)
{
    qsizetype kept = 0;
    qsizetype dropped = 0;
    qsizetype firstDropped = -1;
    double firstDroppedX = 0;
    for (qsizetype i = 0; i < points->size(); ++i) {
        const QPointF point = points->at(i);
        const double energy = electronVoltLength / point.x();
        if (!(point.x() > 0) || !std::isfinite(energy)) {
            if (dropped++ == 0) {
                firstDropped = i;
                firstDroppedX = point.x();
            }
            continue;
        }
        (*points)[kept++] = QPointF(energy, point.y());
    }
    points->resize(kept);
    if (dropped > 0) {
        const QString first = QString::number(firstDropped + 1);
        const QString x =
            QString::number(firstDroppedX, 'g', QLocale::FloatingPointShortest) + u' ' + symbol;
        warnings->append(
            dropped == 1
                ? EnergyUnits::tr("point %1 left out: a wavelength of %2 has no energy")
                      .arg(first, x)
                : EnergyUnits::tr("%1 points left out whose wavelength has no energy (zero, "
                                  "negative or too small), the first point %2 (%3)")
                      .arg(QString::number(dropped), first, x));
    }
    // Ascending wavelengths, the usual order, give descending energies: a
    // reversal is the stable sort there, in linear time.
    const auto byEnergy = [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); };
    const auto descending = [](const QPointF& a, const QPointF& b) { return a.x() <= b.x(); };
    if (std::adjacent_find(points->begin(), points->end(), descending) == points->end())
        std::reverse(points->begin(), points->end());
    else if (!std::is_sorted(points->begin(), points->end(), byEnergy))
        std::stable_sort(points->begin(), points->end(), byEnergy);
}

} // namespace

EnergyUnits::Unit EnergyUnits::unitOf(QStringView name)
{
    const QString normalized = normalizedName(name);
    if (normalized.isEmpty())
        return Unit::NotGiven;
    const auto match = std::find_if(std::begin(spellings), std::end(spellings),
                                    [&](const Spelling& s) { return normalized == s.name; });
    return match == std::end(spellings) ? Unit::Other : match->unit;
}

EnergyUnits::Conversion EnergyUnits::toElectronVolts(QList<QPointF> points, QStringView units)
{
    Conversion conversion;
    conversion.unit = unitOf(units);
    switch (conversion.unit) {
    case Unit::NotGiven:
        conversion.summary = tr("x units not given: x taken as eV");
        break;
    case Unit::ElectronVolts:
        conversion.summary = tr("x in eV, taken as it is");
        break;
    case Unit::Other:
        conversion.summary = tr("x is in %1, not eV").arg(units.trimmed());
        break;
    case Unit::Wavenumbers:
        for (QPointF& point : points)
            point.setX(point.x() * electronVoltsPerWavenumber);
        conversion.summary = tr("x in 1/cm converted to eV (E = hc\u00b7\u03bd\u0303)");
        break;
    case Unit::Nanometres:
    case Unit::Micrometres: {
        const bool nanometres = conversion.unit == Unit::Nanometres;
        const QString symbol = nanometres ? QStringLiteral("nm") : QStringLiteral("\u00b5m");
        convertWavelengths(&points, nanometres ? electronVoltNanometres : electronVoltMicrometres,
                           symbol, &conversion.warnings);
        conversion.summary =
            tr("x in %1 converted to eV (E = hc/\u03bb), points ordered by ascending energy")
                .arg(symbol);
        break;
    }
    }
    conversion.points = std::move(points);
    return conversion;
}
