#ifndef SPECIESFIXTURES_H
#define SPECIESFIXTURES_H

#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Species files for the database tests, written into a test's folder.
namespace SpeciesFixtures {

// A species document as the editor writes it, told apart by its name.
inline QJsonObject document(const QString& name)
{
    const QJsonObject spectrum{{"Title", name + QStringLiteral(" TPES")},
                               {"SpectType", 2},
                               {"E", QJsonArray{9.5, 9.501, 9.502}},
                               {"I", QJsonArray{0, 512.25, 1000}}};
    return QJsonObject{
        {"Type", "Species v1"},
        {"Species", QJsonObject{{"Name", name}, {"Formula", "C<sub>6</sub>H<sub>6</sub>"}}},
        {"Dataset1", spectrum}};
}

// The entry a database holds for the document: all of it but its "Type".
inline QJsonObject entry(const QString& name)
{
    QJsonObject object = document(name);
    object.remove(QStringLiteral("Type"));
    return object;
}

// Writes the document named name to folder/name.json and gives its path.
inline QString write(const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name + QStringLiteral(".json"));
    return TestFiles::write(path, QJsonDocument(document(name)).toJson()) ? path : QString();
}

// A species file of more than the given size, named name.json: more than a
// small disk holds.
inline QString writeLarge(const QDir& folder, const QString& name, int bytes)
{
    QJsonObject large = document(name);
    large.insert(QStringLiteral("Padding"), QString(bytes, QLatin1Char('x')));
    const QString path = folder.filePath(name + QStringLiteral(".json"));
    return TestFiles::write(path, QJsonDocument(large).toJson()) ? path : QString();
}

// Files named s1, s2, ... sN.
inline QStringList writeMany(const QDir& folder, int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths.append(write(folder, QStringLiteral("s%1").arg(i)));
    return paths;
}

// Inputs that are no species file, each with the reason the compiler gives.
struct BrokenInput
{
    const char* name;
    QByteArray bytes;
    QString reason;
};

inline QList<BrokenInput> brokenInputs()
{
    return {
        {"type in other letter case", R"({"Type": "species v1", "Species": {}})",
         R"(its Type is "species v1", not "Species v1")"},
        {"spectrum file", R"({"Type": "Spectrum v1"})", R"(its Type is "Spectrum v1")"},
        {"no type", R"({"Species": {}})", QStringLiteral("its Type is missing")},
        {"type not text", R"({"Type": 1})", QStringLiteral("its Type is not text")},
        {"broken JSON", R"({"Type": "Species v1", )",
         QStringLiteral("it is not JSON (unterminated object at offset 23)")},
        {"array at the top", R"(["Species v1"])", QStringLiteral("its top level is not an object")},
        {"empty file", QByteArray(), QStringLiteral("it is empty")}};
}

} // namespace SpeciesFixtures

#endif // SPECIESFIXTURES_H
