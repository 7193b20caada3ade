#ifndef COMPILERCOMMANDLINE_H
#define COMPILERCOMMANDLINE_H

#include <QCoreApplication>
#include <QStringList>

class QTextStream;

// The command line of the headless database compiler:
//
//   quorvel-compile-database --db-version 1.0 --release 3.0 --title TEXT
//                            [--compact] -o OUT.json SPECIES.json...
//
// It writes the document the editor's database dialog writes, from the same
// compiler.
class CompilerCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CompilerCommandLine)

public:
    enum ExitCode
    {
        Written = 0,
        CompileFailed = 1,
        WrongArguments = 2
    };

    // Runs the program on its arguments, the first being the program's name:
    // help and version go to out; wrong arguments, and the failing file with
    // its reason, go to err. The output file is left as it was unless the
    // result is Written.
    static ExitCode run(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

#endif // COMPILERCOMMANDLINE_H
