// An editor set up as the program sets itself up, which opens the species
// file given, changes it through the window (the species name given, and a
// new spectrum), prints "copied PATH" each time its recovery copy is
// written, and then runs until it is killed.

#include "app/mainwindow.h"
#include "document/recoverykeeper.h"
#include "species/speciesmodel.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // The program's name, which places its data folder: the copies go where
    // the editor keeps them.
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-entry-edit"));
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: recoveringeditor FILE NAME\n", stderr);
        return 2;
    }

    MainWindow window;
    window.keepRecoveryCopies(RecoveryKeeper::defaultFolder());
    window.show();
    QObject::connect(window.recoveryKeeper(), &RecoveryKeeper::copyWritten,
                     [](const QString& path) {
                         std::printf("copied %s\n", qPrintable(path));
                         std::fflush(stdout);
                     });
    if (!window.loadSpeciesFile(arguments.at(1)))
        return 3;
    SpeciesModel* species = window.document()->species();
    species->setData(species->index(0, SpeciesModel::NameColumn), arguments.at(2));
    window.findChild<QAction*>(QStringLiteral("actionNew"))->trigger();

    // Never left behind by a test that ended without killing it.
    QTimer::singleShot(std::chrono::minutes(2), [] { std::_Exit(4); });
    return app.exec();
}
