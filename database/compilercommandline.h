#ifndef COMPILERCOMMANDLINE_H
#define COMPILERCOMMANDLINE_H

#include <QCoreApplication>
#include <QStringList>

class QTextStream;

// The command line of the headless database compiler:
//
//   quorvel-compile-database --db-version 1.0 --release 3.0 --title TEXT
//                            [--compact] -o OUT.json SPECIES.json...
//   quorvel-compile-database --check [--strict] [--json] FILE_OR_FOLDER...
//
// It writes the document the editor's database dialog writes, from the same
// compiler, or checks species files (CheckCommandLine).
class CompilerCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CompilerCommandLine)

public:
    enum ExitCode
    {
        Written = 0,
        CompileFailed = 1,
        WrongArguments = 2,
        // --check: no finding is an error, or some are, or no file could be
        // checked.
        CheckedClean = 0,
        CheckFoundErrors = 1
    };

    // Runs the program on its arguments, the first being the program's name:
    // help and version go to out; wrong arguments (among them an output
    // that must not be overwritten), and the failing file with its reason,
    // go to err. The output file is left as it was unless the result is
    // Written.
    static ExitCode run(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

#endif // COMPILERCOMMANDLINE_H
