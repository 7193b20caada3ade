/*
 * Compiles in three stages, each able to end the work with a Result: refusal judges the output
 * path, compose builds the document in memory, and JsonFileWriter writes it. A default Result
 * means success, so the helpers return {} when there is nothing to report and the caller goes on.
 * One count of steps runs through reading and writing, and the progress callback can cancel in
 * either stage.
 */
#include "database/databasecompiler.h"

#include "database/databaseoutputcheck.h"

#include "species/jsonfilewriter.h"
#include "species/speciesfile.h"

#include <QFile>
#include <QJsonDocument>

namespace {

DatabaseCompiler::Result failed(DatabaseCompiler::Failure failure, const QString& file,
                                const QString& message, const QString& reason)
{
    return {failure, file, message, reason};
}

// Carries no texts, so described() is empty for it; a caller has to recognise it by its failure
// value.
DatabaseCompiler::Result cancelled()
{
    return {DatabaseCompiler::Cancelled, QString(), QString(), QString()};
}

// Why the database is not written at outputPath, if it must not be.
DatabaseCompiler::Result refusal(const QString& outputPath, const QStringList& files)
{
    const DatabaseOutputCheck::Verdict verdict = DatabaseOutputCheck::check(outputPath, files);
    const auto refused = [&outputPath](const QString& why, const QString& reason) {
        return failed(
            DatabaseCompiler::OutputRefused, outputPath,
            DatabaseCompiler::tr("Will not write the database over %1: %2").arg(outputPath, why),
            reason);
    };
    switch (verdict.outcome) {
    case DatabaseOutputCheck::Allowed:
        break;
    case DatabaseOutputCheck::IsAnInput:
        // The input is named only when it is spelt differently from the output: for the output
        // a.json and the input ./a.json the reason is "the same file as ./a.json", while for two
        // equal spellings it stays empty.
        return refused(DatabaseCompiler::tr("it is one of the species files to compile"),
                       verdict.input == outputPath
                           ? QString()
                           : DatabaseCompiler::tr("the same file as %1").arg(verdict.input));
    case DatabaseOutputCheck::IsASpeciesFile:
        return refused(DatabaseCompiler::tr("it is a species file"), QString());
    case DatabaseOutputCheck::IsASpectrumFile:
        return refused(DatabaseCompiler::tr("it is a spectrum file"), QString());
    }
    return {};
}

DatabaseCompiler::Result invalidType(const QString& path, const QString& reason)
{
    return failed(DatabaseCompiler::InvalidSpeciesType, path,
                  DatabaseCompiler::tr("Invalid species type in file: ") + path, reason);
}

// The species file's content for its entry, or why the file is no species
// file.
DatabaseCompiler::Result readEntry(const QString& path, QJsonObject* entry)
{
    QFile file;
    QString reason;
    const SpeciesFile::Opening opening = SpeciesFile::openForReading(path, &file, &reason);
    // These two outcomes are worded here; any other failure keeps what openForReading left in
    // reason.
    if (opening == SpeciesFile::Opening::NotRegular)
        reason = DatabaseCompiler::tr("not a regular file");
    else if (opening == SpeciesFile::Opening::TooLarge)
        reason = DatabaseCompiler::tr("larger than 2 GB");
    if (opening != SpeciesFile::Opening::Opened)
        return failed(DatabaseCompiler::InputOpenFailure, path,
                      DatabaseCompiler::tr("Could not open file: ") + path, reason);
    // Worded as the editor words it.
    QString problem;
    *entry = SpeciesFile::parse(file.readAll(), &problem);
    // The problem text is the sign of failure. The entry has been assigned by then, so a caller
    // must not use it unless the result succeeded.
    if (!problem.isEmpty())
        return invalidType(path, problem);
    entry->remove(QStringLiteral("Type"));
    return {};
}

// The document of the files in memory, in *document (when the result
// succeeded); reading the inputs are the first steps of total.
DatabaseCompiler::Result compose(const QStringList& files, const DatabaseCompiler::Header& header,
                                 QJsonObject* document, const DatabaseCompiler::Progress& progress,
                                 qsizetype total)
{
    QJsonObject database{
        {QStringLiteral("Type"), DatabaseCompiler::type},
        {QStringLiteral("Header"),
         QJsonObject{{QStringLiteral("Version"), header.version},
                     {QStringLiteral("Database"), header.databaseName},
                     {QStringLiteral("Title"), header.title},
                     {QStringLiteral("Date"), header.date.toString(Qt::ISODate)}}}};
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Asked before the file is read, so i is the number of steps already done: three files
        // give 0, 1 and 2.
        if (progress && !progress(i, total))
            return cancelled();
        QJsonObject entry;
        const DatabaseCompiler::Result read = readEntry(files.at(i), &entry);
        if (!read.succeeded())
            return read;
        // QJsonObject keeps its keys sorted as text, with Entry10 before Entry2, so the place of a
        // file in the list is told by the number and not by the position of the member.
        database.insert(QStringLiteral("Entry%1").arg(i + 1), entry);
    }
    *document = database;
    return {};
}

} // namespace

QString DatabaseCompiler::Result::described() const
{
    // Both texts go in with one call of arg(). With chained calls, a "%1" inside a file name would
    // be taken for a place to fill.
    return reason.isEmpty() ? message : QStringLiteral("%1 (%2)").arg(message, reason);
}

DatabaseCompiler::Result DatabaseCompiler::compile(const QStringList& files,
                                                   const QString& outputPath, const Header& header,
                                                   bool compact, const Progress& progress)
{
    const Result refused = refusal(outputPath, files);
    if (!refused.succeeded())
        return refused;
    // The database has one member per input, the header and the type.
    const qsizetype inputs = files.size();
    // Three files make 8 steps: 3 reads, then 5 members written.
    const qsizetype total = inputs + inputs + 2;
    QJsonObject database;
    const Result composed = compose(files, header, &database, progress, total);
    if (!composed.succeeded())
        return composed;
    // Writing each member is a step after the inputs.
    const auto writing = [&progress, inputs, total](qsizetype done, qsizetype) {
        // The writer counts from its own start, so its count is moved behind the reads: with three
        // files its 0 becomes 3 of 8. Its own total covers the members alone and is dropped.
        // Without a callback the answer is to go on, as calling an empty std::function would
        // throw.
        return !progress || progress(inputs + done, total);
    };
    QString errorText;
    JsonFileWriter::Failure failure = JsonFileWriter::NoFailure;
    if (JsonFileWriter::write(outputPath, QJsonDocument(database),
                              compact ? QJsonDocument::Compact : QJsonDocument::Indented,
                              &errorText, &failure, writing))
        return {};
    // A stop asked for while writing comes back as a failure of the writer; it is turned into the
    // same result as a stop while reading.
    if (failure == JsonFileWriter::Cancelled)
        return cancelled();
    return failed(OutputFailure, outputPath, errorText, QString());
}
