#ifndef SPECIESFOLDER_H
#define SPECIESFOLDER_H

#include <QCollator>
#include <QString>
#include <QStringList>

#include <functional>

// The species files of a folder in the order the user steps through them:
// the candidates are listed afresh on every step, so files added, removed or
// renamed in between are seen at once.
class SpeciesFolder
{
public:
    enum Outcome
    {
        Found,
        NoJsonFiles,
        NoSpeciesFiles,
        NoOtherSpeciesFiles,
        NotInFolder,
        NoCurrentFile
    };

    struct Choice
    {
        Outcome outcome;
        // The absolute path of the file to open when found, else empty.
        QString path;
    };

    using SpeciesTest = std::function<bool(const QString& path)>;

    // Numeric and case-insensitive, for the user's locale. The C locale's
    // collator ignores numeric mode (file10 would come before file2), so
    // there English's takes its place.
    static QCollator collator();

    // The names of the folder's "*.json" files, of any letter case, in the
    // collator's order: regular files only, or links to them; no folders,
    // devices, FIFOs or hidden files.
    static QStringList candidates(const QString& folder);

    // From a folder and step 0, its first species file; from a file of the
    // folder and step -1 or +1, the species file before or after it,
    // wrapping around at the ends and never the file itself; from a file and
    // step 0, the folder's first species file. Candidates are tested with
    // isSpeciesFile in the order they are reached, and testing stops at the
    // first that passes.
    static Choice choose(const QString& path, int step, const SpeciesTest& isSpeciesFile);
};

#endif // SPECIESFOLDER_H
