#include "database/filenametext.h"
#include "exchange/convertcommandline.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // Decoded here rather than by the toolkit, so that a file name that is
    // not UTF-8 keeps its bytes and can be named.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(FileNameText::fromBytes(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ConvertCommandLine::run(arguments, out, err);
}
