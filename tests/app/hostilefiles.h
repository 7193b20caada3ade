#ifndef HOSTILEFILES_H
#define HOSTILEFILES_H

#include "app/mainwindow.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QList>
#include <QTest>

// Species files made at run time for the tests of huge and hostile input,
// compact, as another program might write them.
namespace HostileFiles {

// A compact species file of the species object and spectrum records given.
inline QByteArray speciesFile(const QByteArray& species, const QList<QByteArray>& spectra = {})
{
    QByteArray bytes = R"({"Type":"Species v1","Species":)" + species;
    for (qsizetype i = 0; i < spectra.size(); ++i)
        bytes += ",\"Dataset" + QByteArray::number(i + 1) + "\":" + spectra.at(i);
    return bytes + '}';
}

// A spectrum record of pointCount points.
inline QByteArray spectrumRecord(qsizetype pointCount)
{
    QByteArray energies;
    QByteArray intensities;
    energies.reserve(pointCount * 10);
    intensities.reserve(pointCount * 6);
    for (qsizetype i = 0; i < pointCount; ++i) {
        if (i > 0) {
            energies += ',';
            intensities += ',';
        }
        energies += QByteArray::number(9 + double(i) * 1e-5, 'f', 5);
        intensities += QByteArray::number((i * 7919) % 10007);
    }
    return R"({"Title":"TPES","SpectType":2,"E":[)" + energies + "],\"I\":[" + intensities + "]}";
}

// The document a refused or cancelled load must leave alone: Methane with
// one spectrum of three points, opened from folder and, when edited, edited
// since.
inline void openDocument(MainWindow* window, const QString& folder, bool edited)
{
    const QString path = QDir(folder).filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, speciesFile(R"({"Name":"Methane"})", {spectrumRecord(3)})));
    QVERIFY(window->loadSpeciesFile(path));
    if (edited)
        MainWindowDriver::editName(window, QStringLiteral("Methane, edited"));
    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("CH4.json"), edited));
}

// Also its title and its mark, there or not.
inline void verifyDocumentKept(const MainWindow* window, bool edited)
{
    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("CH4.json"), edited));
    QCOMPARE(MainWindowDriver::nameShown(window),
             edited ? QStringLiteral("Methane, edited") : QStringLiteral("Methane"));
    const QList<SpectrumWindow*> windows = MainWindowDriver::spectrumWindows(window);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->toJson().value("E").toArray().size(), 3);
}

} // namespace HostileFiles

#endif // HOSTILEFILES_H
