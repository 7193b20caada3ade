#ifndef COMPACTSPECIES_H
#define COMPACTSPECIES_H

#include <QByteArray>
#include <QList>

// Species files made at run time, compact, as another program might write
// them: for huge and hostile input, and for any number of spectra.
namespace CompactSpecies {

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

} // namespace CompactSpecies

#endif // COMPACTSPECIES_H
