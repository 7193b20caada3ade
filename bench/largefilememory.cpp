// Time and peak resident memory of opening a species file of about 200 MB
// through the main window's Open.
//
//   quorvel-bench-largefile [MEGABYTES]
//
// Writes the file first, with the program's own writer, as the program
// saves: indented, spectra of 100,000 points each until the file holds
// MEGABYTES (200 by default). Then opens it on a shown window, up to the
// first paint of the spectrum in front, and reports the time and the peak
// resident set above the one before the open, per MB of input. The peak is
// the kernel's high-water mark, reset just before the open.

#include "app/mainwindow.h"
#include "bench/benchapplication.h"
#include "species/jsonfilewriter.h"
#include "species/speciesfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr int pointsPerSpectrum = 100000;

QJsonObject spectrumRecord()
{
    QJsonArray energies;
    QJsonArray intensities;
    for (int i = 0; i < pointsPerSpectrum; ++i) {
        energies.append(9.0 + i * 0.00001);
        intensities.append(double((i * 7919) % 10007) / 3.0);
    }
    return QJsonObject{{QStringLiteral("Title"), QStringLiteral("TPES")},
                       {QStringLiteral("SpectType"), 2},
                       {QStringLiteral("E"), energies},
                       {QStringLiteral("I"), intensities}};
}

// The file of about the given size; the spectra share one record, which
// the writer writes out in full each time.
bool writeLargeFile(const QString& path, qint64 bytes)
{
    const QJsonObject record = spectrumRecord();
    const QJsonObject species{{QStringLiteral("Name"), QStringLiteral("Large")}};
    // Measured where the record stands in the file, indented as deep.
    const qint64 perSpectrum = QJsonDocument(SpeciesFile::compose(species, {record}))
                                   .toJson(QJsonDocument::Indented)
                                   .size();
    const QList<QJsonObject> spectra(qsizetype(bytes / perSpectrum + 1), record);
    return JsonFileWriter::write(path, QJsonDocument(SpeciesFile::compose(species, spectra)),
                                 QJsonDocument::Indented);
}

// A line of /proc/self/status, in kB.
long statusKilobytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}
} // namespace

int main(int argc, char** argv)
{
    const long megabytes = BenchApplication::megabytes(argc, argv, 200);
    if (megabytes == 0)
        return 2;
    // Settings of its own (IsolatedSettings) before the window can reach them.
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);

    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.json"));
    if (!folder.isValid() || !writeLargeFile(path, qint64(megabytes) * 1000 * 1000)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const double inputMegabytes = double(QFileInfo(path).size()) / 1e6;

    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    if (!resetPeak()) {
        std::fprintf(stderr, "cannot reset the peak resident set\n");
        return 1;
    }
    const long before = statusKilobytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    if (!window.loadSpeciesFile(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    window.repaint();
    QCoreApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double peakMegabytes = double(statusKilobytes("VmHWM:") - before) / 1024.0;

    std::printf("large file open: %.1f MB in %.2f s, peak resident %.0f MB above the start, "
                "%.2f MB per MB of input\n",
                inputMegabytes, seconds, peakMegabytes, peakMegabytes / inputMegabytes);
    return 0;
}
