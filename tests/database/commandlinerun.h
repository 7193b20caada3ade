#ifndef COMMANDLINERUN_H
#define COMMANDLINERUN_H

#include "database/compilercommandline.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// quorvel-compile-database's command line run in the test's own process.
namespace CommandLineRun {

inline const QString program = QStringLiteral("quorvel-compile-database");

// A run: the exit code and what went to each stream.
struct Run
{
    CompilerCommandLine::ExitCode code;
    QString out;
    QString err;
};

inline Run runHere(const QStringList& arguments)
{
    Run run{CompilerCommandLine::Written, QString(), QString()};
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = CompilerCommandLine::run(QStringList{program} + arguments, out, err);
    return run;
}

} // namespace CommandLineRun

#endif // COMMANDLINERUN_H
