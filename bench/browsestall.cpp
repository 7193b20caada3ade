// How long the compendium dock of a shown main window takes to list a
// folder of species files, and the longest it stops the window's events
// meanwhile.
//
//   quorvel-bench-browse FOLDER
//
// Prints "fill: N ms", "stall: N ms" and "rows: N" for compare_peers.py,
// which writes the folder and runs Python's json module on the same files.

#include "app/compendiumdock.h"
#include "app/mainwindow.h"
#include "bench/benchapplication.h"
#include "bench/heartbeat.h"
#include "compendium/compendiummodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel-bench-browse FOLDER\n");
        return 2;
    }
    // Settings of its own (IsolatedSettings) before the window can reach them.
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    MainWindow window;
    auto* dock = window.findChild<CompendiumDock*>(QStringLiteral("compendiumDock"));
    if (!dock) {
        std::fprintf(stderr, "no compendium dock\n");
        return 1;
    }
    dock->show();
    window.show();
    CompendiumModel* model = dock->model();

    Heartbeat heartbeat;
    heartbeat.restart();
    QEventLoop loop;
    QObject::connect(model, &CompendiumModel::filled, &loop, &QEventLoop::quit);
    QElapsedTimer fill;
    fill.start();
    dock->showFolder(folder);
    if (model->isFilling())
        loop.exec();
    const qint64 fillMs = fill.elapsed();
    Heartbeat::runEvents(5 * Heartbeat::tickMs);

    std::printf("fill: %lld ms\nstall: %lld ms\nrows: %d\n", (long long)fillMs,
                (long long)heartbeat.longestMs(), model->rowCount());
    return 0;
}
