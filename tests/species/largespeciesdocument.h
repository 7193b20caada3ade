#ifndef LARGESPECIESDOCUMENT_H
#define LARGESPECIESDOCUMENT_H

#include "species/speciesfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A species file of about 25 MB when indented: a picture value of 21 MB and
// one spectrum of 100,000 points, so that turning it into text takes little
// of a test's time. The name tells the versions of a file apart; all
// versions have the same size.
inline QJsonDocument largeSpeciesDocument(const QString& name)
{
    constexpr int pointCount = 100000;
    QJsonArray energies;
    QJsonArray intensities;
    for (int i = 0; i < pointCount; ++i) {
        energies.append(9.0 + i * 0.0000125);
        intensities.append(double(i % 9973) + 0.25);
    }
    const QJsonObject spectrum{{QStringLiteral("Title"), QStringLiteral("TPES")},
                               {QStringLiteral("E"), energies},
                               {QStringLiteral("I"), intensities}};
    return QJsonDocument(SpeciesFile::compose(
        QJsonObject{{QStringLiteral("Name"), name},
                    {QStringLiteral("StructuralFormula"), QString(21 * 1000 * 1000, u'A')}},
        {spectrum}));
}

#endif // LARGESPECIESDOCUMENT_H
