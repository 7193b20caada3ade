// The database compiler over a list of arbitrary inputs: the fuzz input is
// cut into files at each "\n--\n", compiled into a database over an older
// one; the database holds every input without its type, or the compile
// names a failing input and the older database is as it was.

#include "fuzzapplication.h"

#include "database/databasecompiler.h"
#include "species/speciesfile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using FuzzApplication::readFile;
using FuzzApplication::require;
using FuzzApplication::writeFile;

namespace {
const QByteArray olderDatabase = "the database of yesterday";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDir dir(FuzzApplication::scratchFolder());
    QByteArray bytes = FuzzApplication::bytes(data, size);
    // The first byte chooses compact or indented output.
    const bool compact = !bytes.isEmpty() && (bytes.front() & 1);
    if (!bytes.isEmpty())
        bytes.remove(0, 1);

    QStringList files;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cut = bytes.indexOf("\n--\n", from);
        const QByteArray input = bytes.mid(from, cut < 0 ? -1 : cut - from);
        const QString path = dir.filePath(QStringLiteral("input%1.json").arg(files.size()));
        require(writeFile(path, input), "an input file is written");
        files.append(path);
        if (cut < 0)
            break;
        from = cut + 4;
    }
    const QString output = dir.filePath(QStringLiteral("database.json"));
    require(writeFile(output, olderDatabase), "the older database is written");

    const DatabaseCompiler::Result result = DatabaseCompiler::compile(
        files, output, {QStringLiteral("1.0"), QStringLiteral("3.0"), QStringLiteral("Title"), {}},
        compact);
    if (!result.succeeded()) {
        require(files.contains(result.file), "a failure names one of the inputs");
        require(!result.message.isEmpty(), "a failure says what failed");
        require(readFile(output) == olderDatabase, "the older database survives a failure");
        return 0;
    }

    const QJsonObject database = QJsonDocument::fromJson(readFile(output)).object();
    require(database.value(QStringLiteral("Type")) == QJsonValue(DatabaseCompiler::type),
            "the database has its type");
    require(database.size() == files.size() + 2, "one entry per input, the header and the type");
    for (qsizetype i = 0; i < files.size(); ++i) {
        QJsonObject input = QJsonDocument::fromJson(readFile(files.at(i))).object();
        require(SpeciesFile::isSpeciesDocument(input), "only species files are compiled");
        input.remove(QStringLiteral("Type"));
        require(database.value(QStringLiteral("Entry%1").arg(i + 1)).toObject() == input,
                "each entry is its input without the type");
    }
    return 0;
}
