#include "database/compilercommandline.h"

#include "database/databasecompiler.h"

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
        tr("Compiles species files into one database file (\"Database v1\")."));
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
    parser.addOptions({dbVersion, release, title, compact, output});
    parser.addPositionalArgument(QStringLiteral("SPECIES.json"),
                                 tr("The species files, in the order of their entries."),
                                 QStringLiteral("SPECIES.json..."));

    const auto wrong = [&](const QString& problem) {
        err << program << ": " << problem << '\n'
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
    err << program << ": " << result.message;
    if (!result.reason.isEmpty())
        err << " (" << result.reason << ')';
    err << '\n';
    err.flush();
    return CompileFailed;
}
