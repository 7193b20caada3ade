// A species file as Open reads it: the file's bytes to the document, its
// type, the species record in the species model and every spectrum record
// it would open in a spectrum model; what the models write reads back the same,
// and what the editor does not read is written back.

#include "fuzzapplication.h"

#include "species/speciesfile.h"
#include "species/speciesmodel.h"
#include "spectrum/spectrummodel.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

using FuzzApplication::require;

namespace {
QString documentPath()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("species.json"));
}

QJsonObject withoutPicture(QJsonObject species)
{
    // A picture is written as PNG whatever it was read as.
    species.remove(QStringLiteral("StructuralFormula"));
    return species;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(documentPath());
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file opens");
        require(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
                "the input file is written");
    }
    bool opened = false;
    const QJsonObject document = SpeciesFile::readDocument(documentPath(), &opened);
    require(opened, "the input file is read");
    if (!SpeciesFile::isSpeciesDocument(document))
        return 0;

    SpeciesModel species;
    species.loadFromJson(document.value(QStringLiteral("Species")).toObject());
    const QJsonObject speciesWritten = species.toJson();
    SpeciesModel speciesReread;
    speciesReread.loadFromJson(speciesWritten);
    require(withoutPicture(speciesReread.toJson()) == withoutPicture(speciesWritten),
            "the species record written is read back");

    QList<QJsonObject> spectraWritten;
    for (const QJsonObject& record : SpeciesFile::spectrumRecords(document)) {
        SpectrumModel spectrum;
        spectrum.loadFromJson(record);
        spectraWritten.append(spectrum.toJson());
    }
    const QJsonObject unread = SpeciesFile::unreadMembers(document);
    const QJsonObject composed = SpeciesFile::compose(speciesWritten, spectraWritten, unread);
    require(SpeciesFile::isSpeciesDocument(composed), "a composed document is a species file");
    require(SpeciesFile::unreadMembers(composed) == unread,
            "every member not read is written back as it was");
    require(SpeciesFile::spectrumRecords(composed).size() == spectraWritten.size(),
            "every spectrum is written");
    return 0;
}
