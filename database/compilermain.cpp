#include "database/compilercommandline.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-compile-database"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CompilerCommandLine::run(QCoreApplication::arguments(), out, err);
}
