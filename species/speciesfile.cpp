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
    return isSpeciesDocument(readDocument(path));
}

bool SpeciesFile::isSpeciesDocument(const QJsonObject& document)
{
    return document.value(QStringLiteral("Type")).toString() == type;
}

const QRegularExpression& SpeciesFile::datasetKey()
{
    // \z, not $: a "$" would also take a key that ends in a line feed.
    static const QRegularExpression pattern(QStringLiteral("\\ADataset\\d+\\z"));
    return pattern;
}

QList<QJsonObject> SpeciesFile::spectrumRecords(const QJsonObject& document)
{
    QList<QJsonObject> records;
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (datasetKey().match(it.key()).hasMatch())
            records.append(it.value().toObject());
    }
    return records;
}

QJsonObject SpeciesFile::unreadMembers(const QJsonObject& document)
{
    QJsonObject unread;
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != QLatin1String("Type") && it.key() != QLatin1String("Species") &&
            !datasetKey().match(it.key()).hasMatch())
            unread.insert(it.key(), it.value());
    }
    return unread;
}

QJsonObject SpeciesFile::compose(const QJsonObject& species, const QList<QJsonObject>& spectra,
                                 const QJsonObject& unread)
{
    QJsonObject document = unread;
    document.insert(QStringLiteral("Type"), type);
    document.insert(QStringLiteral("Species"), species);
    // Numbered from 1 without gaps, whatever the numbers were when read.
    for (qsizetype i = 0; i < spectra.size(); ++i)
        document.insert(QStringLiteral("Dataset%1").arg(i + 1), spectra.at(i));
    return document;
}
