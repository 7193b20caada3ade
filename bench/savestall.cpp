// The longest the main window stops running its events while Save writes a
// species document of about 40 MB.
//
//   quorvel-bench-save-stall [ROUNDS]
//
// Writes, in a temporary folder removed at the end, the species file of the
// document benchmarks (20 spectra of 50,000 points, bench/benchspeciesfile.h)
// and opens it on a shown window. Then ROUNDS times (5 by default) the
// species name is changed and the tool bar's Save writes the document back,
// in the background, the window's events running until the save is over,
// while a timer ticks every 10 ms; a round's figure is the longest time
// between two ticks, 10 ms when nothing held the events up, and the one
// printed their median.

#include "app/mainwindow.h"
#include "bench/benchapplication.h"
#include "bench/benchspeciesfile.h"
#include "bench/heartbeat.h"
#include "document/speciesdocument.h"
#include "species/speciesfile.h"
#include "species/speciesmodel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int spectrumCount = 20;
constexpr qsizetype pointsPerSpectrum = 50000;

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: %s [ROUNDS]\n", argv[0]);
        return 2;
    }
    // Settings of its own (IsolatedSettings) before the window can reach them.
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);

    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("species.json"));
    if (!folder.isValid() || !BenchSpeciesFile::write(path, spectrumCount, pointsPerSpectrum)) {
        std::fprintf(stderr, "cannot write the species file in %s\n", qPrintable(folder.path()));
        return 1;
    }
    MainWindow window;
    window.show();
    if (!window.loadSpeciesFile(path)) {
        std::fprintf(stderr, "cannot open the species file\n");
        return 1;
    }
    QAction* save = window.findChild<QAction*>(QStringLiteral("actionSaveSpecies"));
    SpeciesDocument* document = window.document();
    SpeciesModel* species = document->species();

    std::vector<qint64> stalls;
    std::vector<qint64> saveTimes;
    Heartbeat heartbeat;
    for (int round = 0; round < rounds; ++round) {
        species->setData(species->index(0, SpeciesModel::NameColumn),
                         QStringLiteral("Benzene, save %1").arg(round), Qt::EditRole);
        heartbeat.restart();
        QElapsedTimer clock;
        clock.start();
        save->trigger();
        if (document->isSaving()) {
            QEventLoop loop;
            QObject::connect(document, &SpeciesDocument::saveFinished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        saveTimes.push_back(clock.elapsed());
        Heartbeat::runEvents(5 * Heartbeat::tickMs);
        if (document->isModified()) {
            std::fprintf(stderr, "the save left the document modified\n");
            return 1;
        }
        stalls.push_back(heartbeat.longestMs());
    }
    if (SpeciesFile::spectrumRecords(SpeciesFile::readDocument(path)).size() != spectrumCount) {
        std::fprintf(stderr, "the saved file does not hold the %d spectra\n", spectrumCount);
        return 1;
    }
    std::printf("longest-stall save-40MB: %lld ms (median of %d saves of %.1f MB, a save took "
                "%.2f s)\n",
                (long long)median(stalls), rounds, double(QFileInfo(path).size()) / 1e6,
                double(median(saveTimes)) / 1000.0);
    return 0;
}
