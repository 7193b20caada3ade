// The longest the main window stops running its events while Next File
// steps past a large file that is no species file.
//
//   quorvel-bench-stall [MEGABYTES]
//
// Writes, in a temporary folder removed at the end, two small species files
// a.json and c.json and between them b.json, a spectrum file of MEGABYTES
// (1,024 by default) of valid JSON: {"Type":"Spectrum v1","E":[...]} with
// numbers as a spectrum holds them. With a.json open on a shown window, a
// timer ticks every 10 ms while Next File runs to the opening of c.json,
// which reads all of b.json to tell it is no species file; the figure is the
// longest time between two ticks, 10 ms when nothing held the events up.

#include "app/mainwindow.h"
#include "bench/benchapplication.h"
#include "bench/heartbeat.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray speciesFile(const char* name)
{
    return R"({"Species":{"Name":")" + QByteArray(name) +
           R"("},"Dataset1":{"Title":"TPES","E":[9.2,9.3],"I":[1,2]},"Type":"Species v1"})";
}

// One piece of a megabyte written over and over, so that the file takes
// little longer to make than to write.
bool writeLargeSpectrumFile(const QString& path, long megabytes)
{
    QByteArray piece;
    for (int i = 0; piece.size() < 1024 * 1024 - 16; ++i)
        piece += QByteArray::number(9.0 + (i % 100000) * 1e-5, 'f', 5) + ',';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"Type":"Spectrum v1","E":[)") <= 0)
        return false;
    for (long i = 0; i < megabytes; ++i) {
        if (file.write(piece) != piece.size())
            return false;
    }
    return file.write("0]}") == 3;
}
} // namespace

int main(int argc, char** argv)
{
    const long megabytes = BenchApplication::megabytes(argc, argv, 1024);
    if (megabytes == 0)
        return 2;
    // Settings of its own (IsolatedSettings) before the window can reach them.
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);

    const QTemporaryDir folder;
    const QDir dir(folder.path());
    if (!folder.isValid() || !writeFile(dir.filePath("a.json"), speciesFile("A")) ||
        !writeFile(dir.filePath("c.json"), speciesFile("C")) ||
        !writeLargeSpectrumFile(dir.filePath("b.json"), megabytes)) {
        std::fprintf(stderr, "cannot write the folder in %s\n", qPrintable(folder.path()));
        return 1;
    }

    MainWindow window;
    window.show();
    if (!window.loadSpeciesFile(dir.filePath("a.json"))) {
        std::fprintf(stderr, "cannot open a.json\n");
        return 1;
    }
    QAction* next = window.findChild<QAction*>(QStringLiteral("actionNextFile"));

    Heartbeat heartbeat;
    heartbeat.restart();
    QElapsedTimer step;
    step.start();
    next->trigger();
    const qint64 stepMs = step.elapsed();
    Heartbeat::runEvents(5 * Heartbeat::tickMs);

    if (!window.windowTitle().endsWith(QStringLiteral(" - c.json"))) {
        std::fprintf(stderr, "the step did not open c.json: %s\n",
                     qPrintable(window.windowTitle()));
        return 1;
    }
    std::printf("longest-stall next-past-1GB: %lld ms (Next past %ld MB took %.2f s)\n",
                (long long)heartbeat.longestMs(), megabytes, double(stepMs) / 1000.0);
    return 0;
}
