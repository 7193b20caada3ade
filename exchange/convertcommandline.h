#ifndef CONVERTCOMMANDLINE_H
#define CONVERTCOMMANDLINE_H

#include <QCoreApplication>
#include <QStringList>

class QTextStream;

// The command line of the converter for scripts:
//
//   quorvel-convert [--block N] [--x-units UNIT] -o DIR IN...
//
// It reads each JCAMP-DX file with the reader the editor imports with and
// writes one spectrum file per input into DIR, named after the input
// (spectra/benzene.jdx becomes DIR/benzene.json).
class ConvertCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(ConvertCommandLine)

public:
    enum ExitCode
    {
        Written = 0,
        NotAllRead = 1,
        WrongArguments = 2
    };

    // Runs the program on its arguments, the first being the program's name:
    // help and version go to out; wrong arguments, among them an output that
    // must not be replaced, go to err before anything is read or written;
    // then each input that cannot be converted is named on err with its line
    // and reason ("IN:LINE: reason"), and the others are still converted;
    // warnings are named so too ("IN:LINE: warning: ...").
    static ExitCode run(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

#endif // CONVERTCOMMANDLINE_H
