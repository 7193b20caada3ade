#include "species/speciesfile.h"

#include <QFile>
#include <QJsonDocument>

QJsonObject SpeciesFile::readDocument(const QString& path, bool* opened)
{
    QFile file(path);
    const bool isOpen = file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = isOpen;
    if (!isOpen)
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool SpeciesFile::isSpeciesFile(const QString& path)
{
    return readDocument(path).value(QStringLiteral("Type")).toString() == type;
}

QJsonObject SpeciesFile::compose(const QJsonObject& species, const QList<QJsonObject>& spectra)
{
    QJsonObject document{{QStringLiteral("Type"), type}, {QStringLiteral("Species"), species}};
    // Numbered from 1 without gaps, whatever the numbers were when read.
    for (qsizetype i = 0; i < spectra.size(); ++i)
        document.insert(QStringLiteral("Dataset%1").arg(i + 1), spectra.at(i));
    return document;
}
