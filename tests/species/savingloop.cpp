// Saves two versions of a large species file in turn to the path given,
// with the program's own writer, until it is killed. Before each save it
// prints "saving N", so that its killer can tell where it is.

#include "species/jsonfilewriter.h"
#include "tests/species/largespeciesdocument.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: savingloop FILE\n");
        return 2;
    }
    const QJsonDocument versions[] = {largeSpeciesDocument(QStringLiteral("first")),
                                      largeSpeciesDocument(QStringLiteral("secnd"))};
    for (unsigned save = 0;; ++save) {
        std::printf("saving %u\n", save);
        std::fflush(stdout);
        if (!JsonFileWriter::write(arguments.at(1), versions[save % 2], QJsonDocument::Indented))
            return 1;
    }
}
