#include "database/databasecompiler.h"

#include "species/jsonfilewriter.h"
#include "species/speciesfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DatabaseCompiler", text);
}

DatabaseCompiler::Result failed(DatabaseCompiler::Failure failure, const QString& file,
                                const QString& message, const QString& reason)
{
    return {failure, file, message, reason};
}

DatabaseCompiler::Result invalidType(const QString& path, const QString& reason)
{
    return failed(DatabaseCompiler::InvalidSpeciesType, path,
                  tr("Invalid species type in file: ") + path, reason);
}

// The species file's content for its entry, or why the file is no species
// file.
DatabaseCompiler::Result readEntry(const QString& path, QJsonObject* entry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(DatabaseCompiler::InputOpenFailure, path, tr("Could not open file: ") + path,
                      file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return invalidType(
            path,
            tr("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        return invalidType(path, tr("not a JSON object"));
    *entry = document.object();
    if (!SpeciesFile::isSpeciesDocument(*entry)) {
        const QJsonValue found = entry->value(QStringLiteral("Type"));
        return invalidType(
            path,
            found.isString()
                ? tr("its \"Type\" is \"%1\", not \"%2\"").arg(found.toString(), SpeciesFile::type)
                : tr("its \"Type\" is missing or not text"));
    }
    entry->remove(QStringLiteral("Type"));
    return {};
}

} // namespace

DatabaseCompiler::Result DatabaseCompiler::compose(const QStringList& files, const Header& header,
                                                   QJsonObject* document, const Progress& progress)
{
    QJsonObject database{
        {QStringLiteral("Type"), type},
        {QStringLiteral("Header"),
         QJsonObject{{QStringLiteral("Version"), header.version},
                     {QStringLiteral("Database"), header.databaseName},
                     {QStringLiteral("Title"), header.title},
                     {QStringLiteral("Date"), header.date.toString(Qt::ISODate)}}}};
    const qsizetype total = files.size();
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            return failed(Cancelled, QString(), QString(), QString());
        QJsonObject entry;
        const Result read = readEntry(files.at(i), &entry);
        if (!read.succeeded())
            return read;
        database.insert(QStringLiteral("Entry%1").arg(i + 1), entry);
    }
    *document = database;
    return {};
}

DatabaseCompiler::Result DatabaseCompiler::compile(const QStringList& files,
                                                   const QString& outputPath, const Header& header,
                                                   bool compact, const Progress& progress)
{
    QJsonObject database;
    const Result composed = compose(files, header, &database, progress);
    if (!composed.succeeded())
        return composed;
    if (progress && !progress(files.size(), files.size()))
        return failed(Cancelled, QString(), QString(), QString());
    QString errorText;
    if (!JsonFileWriter::write(outputPath, QJsonDocument(database),
                               compact ? QJsonDocument::Compact : QJsonDocument::Indented,
                               &errorText))
        return failed(OutputFailure, outputPath, errorText, QString());
    return {};
}
