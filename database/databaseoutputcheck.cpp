#include "database/databaseoutputcheck.h"

#include "species/jsontypescanner.h"
#include "species/speciesfile.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// The type of the files the editor writes for one spectrum.
const QString spectrumFileType = QStringLiteral("Spectrum v1");

// The top-level "Type" of the JSON file at path as a reader of the whole
// document takes it (the last one when given twice); empty when there is
// none that is text. A file cut short counts by the "Type" before the cut,
// and one spoilt inside a text or a number still by its "Type".
QString topLevelType(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return JsonTypeScanner::scan(&file).type.toString();
}

} // namespace

DatabaseOutputCheck::Verdict DatabaseOutputCheck::check(const QString& outputPath,
                                                        const QStringList& inputs)
{
    struct stat output;
    if (::stat(QFile::encodeName(outputPath).constData(), &output) != 0)
        return {};
    // The same device and inode: the same path, a link to an input, or a
    // hard link of one.
    for (const QString& input : inputs) {
        struct stat read;
        if (::stat(QFile::encodeName(input).constData(), &read) == 0 &&
            read.st_dev == output.st_dev && read.st_ino == output.st_ino)
            return {IsAnInput, input};
    }
    // A device or a pipe would never end.
    if (!S_ISREG(output.st_mode))
        return {};
    const QString type = topLevelType(outputPath);
    if (type == SpeciesFile::type)
        return {IsASpeciesFile, QString()};
    if (type == spectrumFileType)
        return {IsASpectrumFile, QString()};
    return {};
}
