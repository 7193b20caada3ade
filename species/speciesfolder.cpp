/*
 * Lists the JSON files of a folder in a natural order and picks one from them. The choice starts
 * either from a folder or from a file in it, and a caller-supplied test decides which candidates
 * count. The folder is listed anew at each choice, so no state is kept between calls.
 */
#include "species/speciesfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

QCollator SpeciesFolder::collator()
{
    // QCollator does not honour numeric mode under the C locale, so English stands in; Fe2 then
    // sorts before Fe10.
    const QLocale locale;
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QStringList SpeciesFolder::candidates(const QString& folder)
{
    QStringList names;
    // The listing also holds links to devices, FIFOs and what is gone; only
    // what a link leads to counts.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile())
            names.append(entry.fileName());
    }
    std::sort(names.begin(), names.end(), collator());
    return names;
}

SpeciesFolder::Choice SpeciesFolder::choose(const QString& path, int step,
                                            const SpeciesTest& isSpeciesFile)
{
    const QFileInfo info(path);
    const bool fromFolder = info.isDir();
    const QDir folder(fromFolder ? info.absoluteFilePath() : info.absolutePath());
    const QStringList names = candidates(folder.path());
    if (names.isEmpty())
        return {NoJsonFiles, QString()};

    if (!fromFolder) {
        // A path that does not exist also gets here, as isDir() is false for it.
        const qsizetype current = names.indexOf(info.fileName());
        if (current < 0)
            return {NotInFolder, QString()};
        if (step != 0) {
            const qsizetype count = names.size();
            qsizetype position = current;
            for (qsizetype tried = 1; tried < count; ++tried) {
                // Adding count keeps a negative remainder in range: from 0 with step -1 and 3
                // names, (-1 + 3) % 3 gives 2.
                position = ((position + step) % count + count) % count;
                const QString candidate = folder.absoluteFilePath(names.at(position));
                if (isSpeciesFile(candidate))
                    return {Found, candidate};
            }
            return {NoOtherSpeciesFiles, QString()};
        }
    } else if (step != 0) {
        return {NoCurrentFile, QString()};
    }

    // With step 0 the search starts at the first name, even when path is a file.
    for (const QString& name : names) {
        const QString candidate = folder.absoluteFilePath(name);
        if (isSpeciesFile(candidate))
            return {Found, candidate};
    }
    return {NoSpeciesFiles, QString()};
}
