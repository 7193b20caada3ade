#ifndef CHECKCOMMANDLINE_H
#define CHECKCOMMANDLINE_H

#include <QCoreApplication>
#include <QStringList>

class QTextStream;

// The checking mode of the headless database compiler:
//
//   quorvel-compile-database --check [--strict] [--json] FILE_OR_FOLDER...
//
// It reads every species file given, and the ".json" files of every folder
// given, as the editor would, and writes nothing.
class CheckCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CheckCommandLine)

public:
    // Prints one line per finding, "path: severity: message" escaped as
    // LineEscape does, then the summary, all to out; with json, the findings
    // as one JSON array to out and the summary to err, so that out holds the
    // JSON alone. With strict, the notes too. True when some file was checked
    // and no finding is an error.
    static bool run(const QStringList& filesOrFolders, bool json, bool strict, QTextStream& out,
                    QTextStream& err);
};

#endif // CHECKCOMMANDLINE_H
