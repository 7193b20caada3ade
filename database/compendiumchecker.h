#ifndef COMPENDIUMCHECKER_H
#define COMPENDIUMCHECKER_H

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Checks species files the way the editor reads them and says what is wrong
// with each: a file that is no species file or no JSON, values of the wrong
// JSON type or missing, CAS numbers failing their check digit, pictures that
// do not decode or that the editor does not read (their format or size),
// spectra whose points are not all numbers or that have none, energies out of
// order, text values that are not restricted rich text or longer than a field
// holds, the same CAS number or InChI in two files of the set, keys and texts
// holding a NUL character, and file names that are not UTF-8, which no tool
// here can open. The editor itself reports none of this but the picture it
// did not read and the texts too long, which it refuses to open: it reads the
// rest as empty, zero or no picture.
//
// Errors are what the editor or the compiler would lose, misread or refuse;
// warnings what is read but likely not meant; notes the keys left out that
// the reader takes as empty, zero or false, which only a strict check reports.
class CompendiumChecker
{
    Q_DECLARE_TR_FUNCTIONS(CompendiumChecker)

public:
    enum class Severity
    {
        Note,
        Warning,
        Error
    };
    enum class Notes
    {
        Left,
        Reported
    };

    explicit CompendiumChecker(Notes notes = Notes::Left) : notes(notes) {}

    struct Finding
    {
        QString path;
        Severity severity;
        QString message;

        // "path: severity: message", as the command line prints it.
        QString text() const;
        bool operator==(const Finding& other) const;
    };

    // The species files among paths: files as given, and the ".json" files of
    // each folder (not of its subfolders) in the order folder stepping uses,
    // then those whose names are not UTF-8 (FileNameText) by their bytes.
    static QStringList speciesFilePaths(const QStringList& filesOrFolders);

    // Reads the file and checks it; one whose name is not UTF-8 is not read,
    // nor counted among the files checked, but warned about.
    void checkFile(const QString& path);
    // Checks a document read from path, as the editor holds it after an open
    // or writes it on a save.
    void checkDocument(const QString& path, const QJsonObject& document);

    const QList<Finding>& findings() const { return found; }
    int fileCount() const { return checkedFiles; }
    int errorCount() const;
    int warningCount() const;
    int noteCount() const;

    // "N files checked: ..." with the counts of errors and warnings, and of
    // notes when there are any.
    QString summary() const;
    // The findings for scripts: one object with "path", "severity" ("error",
    // "warning" or "note") and "message" each.
    QJsonArray toJson() const;

private:
    int count(Severity severity) const;
    void add(const QString& path, Severity severity, const QString& message);
    void checkSpecies(const QString& path, const QJsonValue& species);
    void checkSpectrum(const QString& path, const QString& key, const QJsonValue& record);
    void checkPoints(const QString& path, const QString& key, const QJsonObject& record);
    void checkPicture(const QString& path, const QJsonValue& picture);
    // name: the keys leading to value, joined by "/"; made: the findings
    // made so far.
    void checkNulCharacters(const QString& path, const QString& name, const QJsonValue& value,
                            QSet<QString>* made);
    void checkCasNumber(const QString& path, const QString& cas);
    void checkUnique(const QString& path, const QString& what, const QString& value,
                     QHash<QString, QString>* seen);

    Notes notes;
    QList<Finding> found;
    int checkedFiles = 0;
    // The first file of each CAS number and InChI seen, by value.
    QHash<QString, QString> casNumbers;
    QHash<QString, QString> inchis;
};

#endif // COMPENDIUMCHECKER_H
