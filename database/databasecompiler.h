#ifndef DATABASECOMPILER_H
#define DATABASECOMPILER_H

#include <QCoreApplication>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// Gathers species files into one database document, "Database v1": a header
// and each species file's content, without its "Type", under "Entry<n>" with
// n its place in the list counted from 1. The compile stops at the first
// input that cannot be read or is no species file and says which and why;
// the output is written only once every input was accepted, and an existing
// one survives any failure. It refuses before reading anything when the
// output is one of the inputs, or a species or spectrum file
// (DatabaseOutputCheck).
class DatabaseCompiler
{
    Q_DECLARE_TR_FUNCTIONS(DatabaseCompiler)

public:
    static inline const QString type = QStringLiteral("Database v1");

    struct Header
    {
        QString version;
        // The data release, written as the header's "Database".
        QString databaseName;
        QString title;
        QDate date;
    };

    enum Failure
    {
        NoFailure,
        OutputRefused,
        InputOpenFailure,
        InvalidSpeciesType,
        OutputFailure,
        Cancelled
    };

    struct Result
    {
        Failure failure = NoFailure;
        // The file that failed: an input, or the output (also when refused).
        QString file;
        // What the user is told, naming the file.
        QString message;
        // Why, when the message does not say it already: the system's reason
        // or what was wrong with the input's text.
        QString reason;

        bool succeeded() const { return failure == NoFailure; }
        // The message, then the reason in brackets when there is one.
        QString described() const;
    };

    // Asked before each step, with the number of steps done and their count:
    // a step reads one input, or writes one member of the database (each
    // entry, the header and the type). False stops the compile there and
    // leaves the output as it was.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    // Writes the document to outputPath, compact or indented JSON.
    static Result compile(const QStringList& files, const QString& outputPath, const Header& header,
                          bool compact, const Progress& progress = Progress());
};

#endif // DATABASECOMPILER_H
