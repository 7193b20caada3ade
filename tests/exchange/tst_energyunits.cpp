#include "exchange/energyunits.h"

#include "tests/exchange/pointvalues.h"

#include <QTest>

#include <algorithm>

using PointValues::bitsOf;
using PointValues::xOf;
using PointValues::yOf;
using Unit = EnergyUnits::Unit;

namespace {

QList<QPointF> pointsOf(const QList<double>& x, const QList<double>& y)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i < x.size(); ++i)
        points.append(QPointF(x[i], y[i]));
    return points;
}

} // namespace

class TestEnergyUnits : public QObject
{
    Q_OBJECT

private slots:
    void unitOf_data();
    void unitOf();
    void exactValues_data();
    void exactValues();
    void wavelengthsInAscendingEnergy_data();
    void wavelengthsInAscendingEnergy();
    void wavenumbersKeepTheirOrder();
    void wavelengthsWithoutEnergy_data();
    void wavelengthsWithoutEnergy();
    void otherUnitsUntouched_data();
    void otherUnitsUntouched();
};

void TestEnergyUnits::unitOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Unit>("unit");

    QTest::newRow("eV") << "eV" << Unit::ElectronVolts;
    QTest::newRow("EV") << "EV" << Unit::ElectronVolts;
    QTest::newRow("electron volts, spaced") << "  Electron   Volts " << Unit::ElectronVolts;
    QTest::newRow("electronvolt") << "electronvolt" << Unit::ElectronVolts;
    QTest::newRow("1/CM") << "1/CM" << Unit::Wavenumbers;
    QTest::newRow("cm-1") << "cm-1" << Unit::Wavenumbers;
    QTest::newRow("cm^-1") << "cm^-1" << Unit::Wavenumbers;
    QTest::newRow("superscript") << "cm\u207b\u00b9" << Unit::Wavenumbers;
    QTest::newRow("WAVENUMBERS") << "WAVENUMBERS" << Unit::Wavenumbers;
    QTest::newRow("NANOMETERS") << "NANOMETERS" << Unit::Nanometres;
    QTest::newRow("nm") << "nm" << Unit::Nanometres;
    QTest::newRow("nanometres") << "nanometres" << Unit::Nanometres;
    QTest::newRow("MICROMETERS") << "MICROMETERS" << Unit::Micrometres;
    QTest::newRow("um") << "um" << Unit::Micrometres;
    QTest::newRow("micro sign") << "\u00b5m" << Unit::Micrometres;
    QTest::newRow("Greek mu") << "\u03bcm" << Unit::Micrometres;
    QTest::newRow("microns") << "Microns" << Unit::Micrometres;
    QTest::newRow("PPM") << "PPM" << Unit::Other;
    QTest::newRow("SECONDS") << "SECONDS" << Unit::Other;
    QTest::newRow("m/z") << "M/Z" << Unit::Other;
    QTest::newRow("arbitrary") << "ARBITRARY UNITS" << Unit::Other;
    QTest::newRow("meV is no eV") << "meV" << Unit::Other;
    QTest::newRow("mm is no nm") << "mm" << Unit::Other;
    QTest::newRow("empty") << "" << Unit::NotGiven;
    QTest::newRow("blank") << " \t" << Unit::NotGiven;
}

void TestEnergyUnits::unitOf()
{
    QFETCH(QString, name);
    QFETCH(Unit, unit);
    QCOMPARE(EnergyUnits::unitOf(name), unit);
}

void TestEnergyUnits::exactValues_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    // The doubles nearest to the exact values that h = 6.62607015e-34 J s,
    // c = 299792458 m/s and e = 1.602176634e-19 C give, worked out with
    // rational arithmetic: hc/e = 1.239841984332002622377527...e-6 eV m.
    QTest::newRow("1 cm-1") << "1/CM" << 1.0 << 1.239841984332002622377527e-4;
    QTest::newRow("1000 nm") << "NANOMETERS" << 1000.0 << 1.239841984332002622377527;
    QTest::newRow("1 um") << "MICROMETERS" << 1.0 << 1.239841984332002622377527;
    QTest::newRow("500 nm") << "nm" << 500.0 << 2.479683968664005244755055;
    QTest::newRow("2500 cm-1") << "cm-1" << 2500.0 << 0.3099604960830006555943818;
    QTest::newRow("eV as it is") << "eV" << 9.2437 << 9.2437;
}

void TestEnergyUnits::exactValues()
{
    QFETCH(QString, units);
    QFETCH(double, x);
    QFETCH(double, expected);

    const EnergyUnits::Conversion conversion =
        EnergyUnits::toElectronVolts({QPointF(x, 7.5)}, units);
    QCOMPARE(conversion.points.size(), 1);
    QCOMPARE(bitsOf(conversion.points[0].x()), bitsOf(expected));
    QCOMPARE(conversion.points[0].y(), 7.5);
}

void TestEnergyUnits::wavelengthsInAscendingEnergy_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QList<double>>("wavelengths");
    QTest::addColumn<QList<double>>("intensities");
    QTest::addColumn<QList<double>>("orderedIntensities");

    QTest::newRow("ascending nm") << "nm" << QList<double>{200, 400, 800} << QList<double>{1, 2, 3}
                                  << QList<double>{3, 2, 1};
    QTest::newRow("descending um")
        << "um" << QList<double>{0.8, 0.4, 0.2} << QList<double>{3, 2, 1} << QList<double>{3, 2, 1};
    // Equal wavelengths keep the order they came in.
    QTest::newRow("unordered, with equal wavelengths")
        << "nm" << QList<double>{400, 200, 800, 400, 800} << QList<double>{1, 2, 3, 4, 5}
        << QList<double>{3, 5, 1, 4, 2};
    // Long enough for a sort that is not stable to mix them up.
    QList<double> alternating;
    QList<double> rising;
    QList<double> longerFirst;
    for (int i = 0; i < 64; ++i) {
        alternating.append(i % 3 == 0 ? 200 : 400);
        rising.append(i);
    }
    for (int i = 0; i < 64; ++i) {
        if (i % 3 != 0)
            longerFirst.append(i);
    }
    for (int i = 0; i < 64; i += 3)
        longerFirst.append(i);
    QTest::newRow("many equal wavelengths") << "nm" << alternating << rising << longerFirst;
    QTest::newRow("equal wavelengths only")
        << "nm" << QList<double>{300, 300} << QList<double>{1, 2} << QList<double>{1, 2};
}

void TestEnergyUnits::wavelengthsInAscendingEnergy()
{
    QFETCH(QString, units);
    QFETCH(QList<double>, wavelengths);
    QFETCH(QList<double>, intensities);
    QFETCH(QList<double>, orderedIntensities);

    const EnergyUnits::Conversion conversion =
        EnergyUnits::toElectronVolts(pointsOf(wavelengths, intensities), units);
    QCOMPARE(yOf(conversion.points), orderedIntensities);
    const QList<double> energies = xOf(conversion.points);
    QVERIFY(std::is_sorted(energies.begin(), energies.end()));
    const double electronVoltLength = EnergyUnits::unitOf(units) == Unit::Nanometres
                                          ? EnergyUnits::electronVoltNanometres
                                          : EnergyUnits::electronVoltMicrometres;
    for (qsizetype i = 0; i < wavelengths.size(); ++i) {
        const qsizetype at = orderedIntensities.indexOf(intensities[i]);
        QCOMPARE(energies[at], electronVoltLength / wavelengths[i]);
    }
    QVERIFY(conversion.warnings.isEmpty());
}

void TestEnergyUnits::wavenumbersKeepTheirOrder()
{
    const EnergyUnits::Conversion conversion = EnergyUnits::toElectronVolts(
        pointsOf({4000, 1000, 2000}, {1, 2, 3}), QStringLiteral("1/CM"));
    QCOMPARE(yOf(conversion.points), (QList<double>{1, 2, 3}));
    QCOMPARE(conversion.points[1].x(), 1000 * EnergyUnits::electronVoltsPerWavenumber);
    QCOMPARE(conversion.summary, "x in 1/cm converted to eV (E = hc\u00b7\u03bd\u0303)");
}

void TestEnergyUnits::wavelengthsWithoutEnergy_data()
{
    QTest::addColumn<QList<double>>("wavelengths");
    QTest::addColumn<QList<double>>("keptIntensities");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("one zero") << QList<double>{500, 0} << QList<double>{1}
                              << QStringList{
                                     "point 2 left out: a wavelength of 0 nm has no energy"};
    QTest::newRow("negative, zero and subnormal")
        << QList<double>{-5, 400, 0, 4.9e-324} << QList<double>{2}
        << QStringList{"3 points left out whose wavelength has no energy (zero, negative or too "
                       "small), the first point 1 (-5 nm)"};
}

void TestEnergyUnits::wavelengthsWithoutEnergy()
{
    QFETCH(QList<double>, wavelengths);
    QFETCH(QList<double>, keptIntensities);
    QFETCH(QStringList, warnings);

    QList<double> intensities;
    for (qsizetype i = 0; i < wavelengths.size(); ++i)
        intensities.append(double(i + 1));
    const EnergyUnits::Conversion conversion =
        EnergyUnits::toElectronVolts(pointsOf(wavelengths, intensities), QStringLiteral("nm"));
    QCOMPARE(yOf(conversion.points), keptIntensities);
    QCOMPARE(conversion.warnings, warnings);
}

void TestEnergyUnits::otherUnitsUntouched_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("summary");

    QTest::newRow("PPM") << "PPM"
                         << "x is in PPM, not eV";
    QTest::newRow("seconds") << " SECONDS "
                             << "x is in SECONDS, not eV";
    QTest::newRow("m/z") << "M/Z"
                         << "x is in M/Z, not eV";
    QTest::newRow("arbitrary") << "ARBITRARY UNITS"
                               << "x is in ARBITRARY UNITS, not eV";
    QTest::newRow("not given") << ""
                               << "x units not given: x taken as eV";
    QTest::newRow("eV") << "EV"
                        << "x in eV, taken as it is";
}

void TestEnergyUnits::otherUnitsUntouched()
{
    QFETCH(QString, units);
    QFETCH(QString, summary);

    // Descending, and with values that no conversion would leave alone.
    const QList<double> x = {9.5, 0.1, -3, 0};
    const QList<double> y = {1, 2, 3, 4};
    const EnergyUnits::Conversion conversion = EnergyUnits::toElectronVolts(pointsOf(x, y), units);
    QCOMPARE(xOf(conversion.points), x);
    QCOMPARE(yOf(conversion.points), y);
    QCOMPARE(conversion.summary, summary);
    QVERIFY(conversion.warnings.isEmpty());
}

QTEST_APPLESS_MAIN(TestEnergyUnits)
#include "tst_energyunits.moc"
