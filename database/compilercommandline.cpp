#include "database/compilercommandline.h"

#include "database/checkcommandline.h"
#include "database/databasecompiler.h"
#include "database/lineescape.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

CompilerCommandLine::ExitCode CompilerCommandLine::run(const QStringList& arguments,
                                                       QTextStream& out, QTextStream& err)
{
    const QString program =
        arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Compiles species files into one database file (\"Database v1\"), or checks them."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption dbVersion(QStringLiteral("db-version"),
                                       tr("The database version for the header, e.g. 1.0."),
                                       tr("VERSION"));
    const QCommandLineOption release(
        QStringLiteral("release"), tr("The data release for the header, e.g. 3.0."), tr("RELEASE"));
    const QCommandLineOption title(QStringLiteral("title"), tr("The title for the header."),
                                   tr("TEXT"));
    const QCommandLineOption compact(QStringLiteral("compact"),
                                     tr("Write compact JSON instead of indented."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    tr("The database file to write."), tr("OUT.json"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        tr("Check the species files given, and those of the folders given, instead of "
           "compiling: one line per finding, then a summary; exit status 1 when a finding is "
           "an error or no file could be checked."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  tr("With --check, print the findings as a JSON array."));
    const QCommandLineOption strict(
        QStringLiteral("strict"),
        tr("With --check, also note the keys left out that are read as empty, zero or false; "
           "notes do not change the exit status."));
    parser.addOptions({dbVersion, release, title, compact, output, check, json, strict});
    parser.addPositionalArgument(
        QStringLiteral("SPECIES.json"),
        tr("The species files, in the order of their entries; with --check, species files "
           "and folders."),
        QStringLiteral("SPECIES.json..."));

    const auto wrong = [&](const QString& problem) {
        err << program << ": " << LineEscape::escaped(problem) << '\n'
            << tr("Try '%1 --help' for more information.").arg(program) << '\n';
        err.flush();
        return WrongArguments;
    };
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet(help)) {
        out << parser.helpText();
        out.flush();
        return Written;
    }
    if (parser.isSet(version)) {
        out << program << ' ' << QCoreApplication::applicationVersion() << '\n';
        out.flush();
        return Written;
    }
    if (parser.isSet(check)) {
        // A script that names an output expects a database, which a check never writes.
        if (parser.isSet(output) || parser.isSet(compact))
            return wrong(tr("--check writes no database: leave out --output and --compact"));
        if (parser.positionalArguments().isEmpty())
            return wrong(tr("no species file or folder to check"));
        return CheckCommandLine::run(parser.positionalArguments(), parser.isSet(json),
                                     parser.isSet(strict), out, err)
                   ? CheckedClean
                   : CheckFoundErrors;
    }
    if (parser.isSet(json))
        return wrong(tr("--json goes with --check"));
    if (parser.isSet(strict))
        return wrong(tr("--strict goes with --check"));
    // Required rather than defaulted: a script that forgot one would
    // otherwise get a header nobody asked for.
    for (const QCommandLineOption& required : {dbVersion, release, title, output}) {
        if (!parser.isSet(required))
            return wrong(tr("missing option --%1").arg(required.names().constLast()));
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return wrong(tr("no species file given"));

    const DatabaseCompiler::Header header{parser.value(dbVersion), parser.value(release),
                                          parser.value(title), QDate::currentDate()};
    const DatabaseCompiler::Result result =
        DatabaseCompiler::compile(files, parser.value(output), header, parser.isSet(compact));
    if (result.succeeded())
        return Written;
    // An output that must not be overwritten is a wrong argument: nothing was read.
    if (result.failure == DatabaseCompiler::OutputRefused)
        return wrong(result.described());
    err << program << ": " << LineEscape::escaped(result.described()) << '\n';
    err.flush();
    return CompileFailed;
}
