#ifndef COMPLETESPECIES_H
#define COMPLETESPECIES_H

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Species documents as the editor writes them, every key present and every
// value well-formed: the clean starting point that tests of the checker and
// the schemas break one value at a time.
namespace CompleteSpecies {

// A small picture as the editor stores one: a PNG file in Base64.
inline QString picture(const char* format = "PNG")
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

inline QJsonObject species(const QString& name, const QString& cas, const QString& inchi)
{
    return {{"Name", name},
            {"Aliases", "Benzol<br>Cyclohexatriene"},
            {"Mass", 78.11},
            {"Formula", "C<sub>6</sub>H<sub>6</sub>"},
            {"InChI", inchi},
            {"CAS", cas},
            {"PubChem", "241"},
            {"AIE", "9.2438"},
            {"VIE", "9.25"},
            {"AIE_Comment", "from the ms-TPES"},
            {"VIE_Comment", "C<sub>6</sub>H<sub>6</sub><sup>+</sup> ground state"},
            {"StructuralFormula", picture()}};
}

// A measured spectrum (threshold photoelectrons) and a simulated one.
inline QJsonObject experiment()
{
    return {{"Title", "TPES of C<sub>6</sub>H<sub>6</sub>"},
            {"Uploader", "Curator"},
            {"DOI", "10.1000/example.1"},
            {"SpectType", 2},
            {"FurtherRefs", "J. Chem. Phys. 150, 104301"},
            {"T", "300"},
            {"FurtherComments", "1 meV steps<br>calibrated on argon"},
            {"CreatedDate", "2024-03-01"},
            {"FacilityDate", "2023-11"},
            {"LineSpectrum", false},
            {"Source", "Effusive beam"},
            {"Resolution", "5"},
            {"Normalization", "Photon flux"},
            {"E", QJsonArray{9.2, 9.201, 9.202, 9.203}},
            {"I", QJsonArray{10, 420.5, 1000, 380}}};
}

inline QJsonObject simulation()
{
    return {{"Title", "Franck-Condon simulation"},
            {"Uploader", "Curator"},
            {"DOI", ""},
            {"SpectType", 4},
            {"FurtherRefs", ""},
            {"T", "0"},
            {"FurtherComments", ""},
            {"CreatedDate", "2024-03-02"},
            {"FacilityDate", ""},
            {"LineSpectrum", true},
            {"LevelOfTheory", "B3LYP/aug-cc-pVTZ"},
            {"ConvolutionFWHM", "10"},
            {"AIE", "9.24"},
            {"E", QJsonArray{9.24, 9.36, 9.48}},
            {"I", QJsonArray{1000, 310, 45}}};
}

inline QJsonObject
document(const QString& name = QStringLiteral("Benzene"),
         const QString& cas = QStringLiteral("71-43-2"),
         const QString& inchi = QStringLiteral("InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H"))
{
    return {{"Type", "Species v1"},
            {"Species", species(name, cas, inchi)},
            {"Dataset1", experiment()},
            {"Dataset2", simulation()}};
}

// The path of every kind of text of document() that a field shows: the
// species record's, the experiment's under Dataset1 and the simulation's own
// under Dataset2.
inline QStringList textPaths()
{
    QStringList paths;
    for (const char* key : {"Name", "Aliases", "Formula", "InChI", "CAS", "PubChem", "AIE", "VIE",
                            "AIE_Comment", "VIE_Comment"})
        paths.append(QStringLiteral("Species/") + QLatin1String(key));
    for (const char* key : {"Title", "Uploader", "DOI", "FurtherRefs", "T", "FurtherComments",
                            "CreatedDate", "FacilityDate", "Source", "Resolution", "Normalization"})
        paths.append(QStringLiteral("Dataset1/") + QLatin1String(key));
    for (const char* key : {"LevelOfTheory", "ConvolutionFWHM", "AIE"})
        paths.append(QStringLiteral("Dataset2/") + QLatin1String(key));
    return paths;
}

// A text of words ("ab ab ab") of exactly this many characters.
inline QString words(qsizetype length)
{
    return QStringLiteral("ab ").repeated(length / 3 + 1).left(length);
}

// The document with the value at "Key" or "Key/Member" replaced, or removed
// when the value is undefined.
inline QJsonObject changed(QJsonObject document, const QString& path, const QJsonValue& value)
{
    const QStringList keys = path.split(u'/');
    QJsonObject inner = keys.size() == 1 ? document : document.value(keys.at(0)).toObject();
    if (value.isUndefined())
        inner.remove(keys.constLast());
    else
        inner.insert(keys.constLast(), value);
    if (keys.size() == 1)
        return inner;
    document.insert(keys.at(0), inner);
    return document;
}

} // namespace CompleteSpecies

#endif // COMPLETESPECIES_H
