#ifndef ENERGYUNITS_H
#define ENERGYUNITS_H

#include <QCoreApplication>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStringView>

// The x unit of imported points and their conversion to electronvolts, the
// unit every spectrum of a species file is in. Wavenumbers and wavelengths
// are converted through the CODATA 2018 values of h, c and e, which are exact
// by definition; any other unit is left as it is, and the summary says so.
class EnergyUnits
{
    Q_DECLARE_TR_FUNCTIONS(EnergyUnits)

public:
    enum class Unit
    {
        NotGiven,
        ElectronVolts,
        Wavenumbers, // 1/cm
        Nanometres,
        Micrometres,
        Other // PPM, seconds, m/z, arbitrary or unknown: not converted
    };

    // CODATA 2018, exact: J s, m/s, C.
    static constexpr double planckConstant = 6.62607015e-34;
    static constexpr double speedOfLight = 299792458.0;
    static constexpr double elementaryCharge = 1.602176634e-19;
    // hc/e in eV m, 1.239841984332002622...e-6; each product below is the
    // double nearest to its exact value (checked by the tests).
    static constexpr double electronVoltMetres = planckConstant * speedOfLight / elementaryCharge;
    // eV of 1 cm^-1, 1.239841984332002622...e-4: E = value * wavenumber.
    static constexpr double electronVoltsPerWavenumber = electronVoltMetres * 100.0;
    // eV nm and eV um: E = value / wavelength.
    static constexpr double electronVoltNanometres = electronVoltMetres * 1e9;
    static constexpr double electronVoltMicrometres = electronVoltMetres * 1e6;

    // The unit a name stands for, ignoring case and surrounding white space:
    // "eV", "electron volts", "1/CM", "cm-1", "cm^-1", "wavenumbers", "nm",
    // "NANOMETERS", "um", "µm", "microns", "MICROMETERS" and their kin. An
    // empty name is NotGiven, any other Other.
    static Unit unitOf(QStringView name);

    struct Conversion
    {
        // In eV where the unit converts; otherwise as they came. Converted
        // wavelengths are in ascending energy, equal energies in their
        // original order.
        QList<QPointF> points;
        Unit unit = Unit::NotGiven;
        // One line on the unit and what was done: "x in nm converted to eV
        // (E = hc/λ), points ordered by ascending energy", "x is in PPM, not
        // eV".
        QString summary;
        // Points left out because they have no energy (a wavelength of zero
        // or less), naming the first of them.
        QStringList warnings;
    };

    // The points with x in units, converted to eV where that unit converts.
    static Conversion toElectronVolts(QList<QPointF> points, QStringView units);
};

#endif // ENERGYUNITS_H
