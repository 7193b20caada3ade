// Benchmarks of the spectrum data layer on one million points.
//
//   quorvel-bench [--points=FILE] [Google Benchmark flags]
//
// FILE holds the point text, one "energy intensity" line per point; without
// it the same text is generated here. bench/compare_peers.py writes the file,
// runs this program and the Python peers on it, and prints the ratios.

#include "spectrum/numberformat.h"
#include "spectrum/pointtext.h"
#include "spectrum/spectrummath.h"
#include "spectrum/spectrummodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int generatedPoints = 1000000;

// Energies from 10 eV in 1 meV steps, written with four decimals, and
// intensities from 0 to 999.99 drawn by a 64-bit linear congruential
// generator; compare_peers.py computes the same sequence.
QString generatedText()
{
    QString text;
    std::uint64_t state = 1;
    char line[64];
    for (int k = 0; k < generatedPoints; ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const unsigned intensity = unsigned((state >> 33) % 100000);
        std::snprintf(line, sizeof line, "%d.%03d0 %u.%02u\n", 10 + k / 1000, k % 1000,
                      intensity / 100, intensity % 100);
        text += QLatin1String(line);
    }
    return text;
}

struct Data
{
    QStringList lines;
    std::vector<std::string> asciiLines;
    QList<QPointF> points;
    std::vector<double> x;
    std::vector<double> y;
    QJsonObject record;
};

Data makeData(const QString& text)
{
    Data data;
    data.lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : std::as_const(data.lines))
        data.asciiLines.push_back(line.toStdString());
    data.points = PointText::parsePoints(data.lines);
    QJsonArray energies;
    QJsonArray intensities;
    for (const QPointF& point : std::as_const(data.points)) {
        data.x.push_back(point.x());
        data.y.push_back(point.y());
        energies.append(point.x());
        intensities.append(point.y());
    }
    data.record = {{"E", energies}, {"I", intensities}};
    return data;
}

void setPointCount(benchmark::State& state, std::size_t count)
{
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
    state.counters["points"] = double(count);
}

void registerBenchmarks(const Data& data)
{
    benchmark::RegisterBenchmark("parse_lines", [&data](benchmark::State& state) {
        for (auto _ : state) {
            QList<QPointF> points = PointText::parsePoints(data.lines);
            benchmark::DoNotOptimize(points.data());
        }
        setPointCount(state, std::size_t(data.lines.size()));
    });

    // The limit the parser approaches: two std::from_chars calls per line of
    // plain ASCII, with the separator's place known, and no checks.
    benchmark::RegisterBenchmark("from_chars_loop", [&data](benchmark::State& state) {
        for (auto _ : state) {
            std::vector<QPointF> points;
            points.reserve(data.asciiLines.size());
            for (const std::string& line : data.asciiLines) {
                const char* begin = line.data();
                const char* end = begin + line.size();
                const char* space = static_cast<const char*>(std::memchr(begin, ' ', line.size()));
                double x = 0;
                double y = 0;
                std::from_chars(begin, space, x);
                std::from_chars(space + 1, end, y);
                points.emplace_back(x, y);
            }
            benchmark::DoNotOptimize(points.data());
        }
        setPointCount(state, data.asciiLines.size());
    });

    benchmark::RegisterBenchmark("load_record", [&data](benchmark::State& state) {
        SpectrumModel model;
        for (auto _ : state) {
            model.loadFromJson(data.record);
            benchmark::ClobberMemory();
        }
        setPointCount(state, std::size_t(data.points.size()));
    });

    benchmark::RegisterBenchmark("to_json", [&data](benchmark::State& state) {
        SpectrumModel model;
        model.loadFromJson(data.record);
        for (auto _ : state) {
            QJsonObject record = model.toJson();
            benchmark::DoNotOptimize(record);
        }
        setPointCount(state, std::size_t(data.points.size()));
    });

    benchmark::RegisterBenchmark("normalize", [&data](benchmark::State& state) {
        for (auto _ : state) {
            std::optional<QStringList> lines = SpectrumMath::normalizedLines(data.points);
            benchmark::DoNotOptimize(lines);
        }
        setPointCount(state, std::size_t(data.points.size()));
    });

    benchmark::RegisterBenchmark("resample", [&data](benchmark::State& state) {
        std::vector<double> energies;
        std::vector<double> intensities;
        for (auto _ : state) {
            SpectrumMath::resample(data.x, data.y, &energies, &intensities);
            benchmark::DoNotOptimize(energies.data());
            benchmark::DoNotOptimize(intensities.data());
        }
        setPointCount(state, energies.size());
    });

    // Fixed-decimal point text as resampling writes it.
    benchmark::RegisterBenchmark("write_fixed_lines", [&data](benchmark::State& state) {
        for (auto _ : state) {
            QStringList lines;
            lines.reserve(data.points.size());
            for (const QPointF& point : data.points)
                lines.append(NumberFormat::fixedPair(point.x(), 3, point.y(), 2));
            benchmark::DoNotOptimize(lines.data());
        }
        setPointCount(state, std::size_t(data.points.size()));
    });
}

// Takes --points=FILE out of the arguments, leaving the rest to Google Benchmark.
QString takePointsFile(int* argc, char** argv)
{
    const char prefix[] = "--points=";
    QString file;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            file = QString::fromLocal8Bit(argv[i] + sizeof prefix - 1);
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    const QString pointsFile = takePointsFile(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QCoreApplication application(argc, argv);

    QString text;
    if (pointsFile.isEmpty()) {
        text = generatedText();
    } else {
        QFile file(pointsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(pointsFile));
            return 1;
        }
        text = QString::fromUtf8(file.readAll());
    }
    const Data data = makeData(text);
    registerBenchmarks(data);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
