#ifndef DATABASEOUTPUTCHECK_H
#define DATABASEOUTPUTCHECK_H

#include <QString>
#include <QStringList>

// Whether a database may be written at a path. Never over one of the species
// files it is compiled from, by whatever name that file is reached (another
// spelling of its path, a symbolic or a hard link), nor over another species
// or spectrum file: a forgotten output name (-o species/*.json) makes the
// first species file the output. An older database, or any other file, may
// be replaced.
class DatabaseOutputCheck
{
public:
    enum Outcome
    {
        Allowed,
        IsAnInput,
        IsASpeciesFile,
        IsASpectrumFile
    };

    struct Verdict
    {
        Outcome outcome = Allowed;
        // For IsAnInput: the first input, as given, that is the output.
        QString input;
    };

    // Reads no more of an existing output than its top-level "Type", in
    // pieces, so that a huge file costs no memory; special files are not
    // read at all.
    static Verdict check(const QString& outputPath, const QStringList& inputs);
};

#endif // DATABASEOUTPUTCHECK_H
