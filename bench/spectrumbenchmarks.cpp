// Benchmarks of what a user waits for in the spectrum data layer, each case
// run the way the user's action runs it.
//
//   quorvel-bench --points=FILE [--points-e18=FILE] [--csv=FILE]
//                 [Google Benchmark flags]
//
// FILE holds point text, one "energy intensity" line per point (the text a
// scientist pastes or types); --points-e18 a second file in numpy's default
// "%.18e" notation; --csv the same points as a CSV file with a header line,
// to import. bench/compare_peers.py writes the files, runs this program and
// the Python peers on them in interleaved rounds, and prints the ratios.

#include "bench/benchapplication.h"
#include "exchange/tablereader.h"
#include "spectrum/numberformat.h"
#include "spectrum/pointtext.h"
#include "spectrum/spectrummath.h"
#include "spectrum/spectrummodel.h"
#include "widgets/cleanhtmlcontent.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Data
{
    QString text;
    QList<QPointF> points;
    std::vector<double> x;
    std::vector<double> y;
    QJsonObject record;
};

Data makeData(const QString& text)
{
    Data data;
    data.text = text;
    data.points = PointText::parseText(text);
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

// A text the size of a long comment: plain words, kept sub and sup runs, line
// breaks and a few tags that go.
QString richText(qsizetype size)
{
    const QString piece = QStringLiteral("CH<sub>4</sub> and e<sup>-</sup> at T &lt; 300 K<br>"
                                         "<b>bold</b> see doi:10.1000/x<i>y</i> ");
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}

// Typing taken up: the editor's text becomes points, as when the pause after
// typing ends and the chart asks for the points.
void registerTextToPoints(const char* name, const Data& data)
{
    benchmark::RegisterBenchmark(name, [&data](benchmark::State& state) {
        QPlainTextEdit editor;
        SpectrumModel model(nullptr, &editor);
        editor.setPlainText(data.text);
        for (auto _ : state) {
            model.emitSpectrumDataChanged();
            QList<QPointF> points = model.getXYVectors();
            benchmark::DoNotOptimize(points.data());
        }
        setPointCount(state, std::size_t(data.points.size()));
    })->Unit(benchmark::kMillisecond);
}

// A table imported from disk: the file read, its layout found and its points
// taken in eV, as an import of a table takes them.
void registerImportCsv(const QString& path, qsizetype count)
{
    benchmark::RegisterBenchmark("import_csv_1M", [path, count](benchmark::State& state) {
        for (auto _ : state) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot read the table");
                return;
            }
            const TableReader::Result result = TableReader(in.readAll()).read({1, 2, QString()});
            benchmark::DoNotOptimize(result.points.data());
        }
        setPointCount(state, std::size_t(count));
    })->Unit(benchmark::kMillisecond);
}

void registerBenchmarks(const Data& fixed, const Data* e18)
{
    registerTextToPoints("text_to_points", fixed);
    if (e18)
        registerTextToPoints("text_to_points_e18", *e18);

    // A spectrum opened from a record: the point text written and the editor filled.
    benchmark::RegisterBenchmark("load_record_with_editor", [&fixed](benchmark::State& state) {
        QPlainTextEdit editor;
        SpectrumModel model(nullptr, &editor);
        for (auto _ : state) {
            model.loadFromJson(fixed.record);
            benchmark::ClobberMemory();
        }
        setPointCount(state, std::size_t(fixed.points.size()));
    })->Unit(benchmark::kMillisecond);

    // The toolkit's floor of the case above: the same text into a bare editor.
    benchmark::RegisterBenchmark("set_plain_text", [&fixed](benchmark::State& state) {
        QPlainTextEdit loaded;
        SpectrumModel model(nullptr, &loaded);
        model.loadFromJson(fixed.record);
        const QString text = loaded.toPlainText();
        QPlainTextEdit editor;
        for (auto _ : state) {
            editor.setPlainText(text);
            benchmark::ClobberMemory();
        }
        setPointCount(state, std::size_t(fixed.points.size()));
    })->Unit(benchmark::kMillisecond);

    // The point text of a record written and parsed, without the editor
    // that dominates loading with one.
    benchmark::RegisterBenchmark("load_record", [&fixed](benchmark::State& state) {
        SpectrumModel model;
        for (auto _ : state) {
            model.loadFromJson(fixed.record);
            benchmark::ClobberMemory();
        }
        setPointCount(state, std::size_t(fixed.points.size()));
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("normalize", [&fixed](benchmark::State& state) {
        for (auto _ : state) {
            QString text;
            SpectrumMath::normalizedText(fixed.points, &text);
            benchmark::DoNotOptimize(text.data());
        }
        setPointCount(state, std::size_t(fixed.points.size()));
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("resample", [&fixed](benchmark::State& state) {
        std::vector<double> energies;
        std::vector<double> intensities;
        for (auto _ : state) {
            SpectrumMath::resample(fixed.x, fixed.y, &energies, &intensities);
            benchmark::DoNotOptimize(energies.data());
            benchmark::DoNotOptimize(intensities.data());
        }
        setPointCount(state, energies.size());
    })->Unit(benchmark::kMillisecond);

    // Sparse's work on the points: the count of points closer than the grid
    // step, the grid and its text.
    benchmark::RegisterBenchmark("resample_text", [&fixed](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(SpectrumMath::closePointCount(fixed.points));
            QString text;
            SpectrumMath::resampledText(fixed.points, &text);
            benchmark::DoNotOptimize(text.data());
        }
        QString text;
        SpectrumMath::resampledText(fixed.points, &text);
        setPointCount(state, std::size_t(text.count(u'\n') + 1));
    })->Unit(benchmark::kMillisecond);

    // Point text as resampling writes it, lines joined into one text.
    benchmark::RegisterBenchmark("write_fixed_text", [&fixed](benchmark::State& state) {
        for (auto _ : state) {
            QString text;
            text.reserve(fixed.points.size() * 16);
            for (const QPointF& point : fixed.points) {
                NumberFormat::appendPoint(&text, point.x(), 3, NumberFormat::EnergyText::Fixed,
                                          point.y());
                text += u'\n';
            }
            benchmark::DoNotOptimize(text.data());
        }
        setPointCount(state, std::size_t(fixed.points.size()));
    })->Unit(benchmark::kMillisecond);

    // The tag filter on every text value of a save, against the floor of
    // copying the same characters.
    static const QString html = richText(1000000);
    benchmark::RegisterBenchmark("clean_html_1M", [](benchmark::State& state) {
        for (auto _ : state) {
            QString cleaned = cleanHtmlContent(html);
            benchmark::DoNotOptimize(cleaned.data());
        }
        state.counters["points"] = double(html.size());
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("copy_1M", [](benchmark::State& state) {
        for (auto _ : state) {
            QString copy(html.constData(), html.size());
            benchmark::DoNotOptimize(copy.data());
        }
        state.counters["points"] = double(html.size());
    })->Unit(benchmark::kMicrosecond);
}

// Takes --name=VALUE out of the arguments, leaving the rest to Google Benchmark.
QString takeOption(const char* prefix, int* argc, char** argv)
{
    const std::size_t length = std::strlen(prefix);
    QString value;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0)
            value = QString::fromLocal8Bit(argv[i] + length);
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return value;
}

bool readText(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QString pointsFile = takeOption("--points=", &argc, argv);
    const QString e18File = takeOption("--points-e18=", &argc, argv);
    const QString csvFile = takeOption("--csv=", &argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (pointsFile.isEmpty()) {
        std::fprintf(stderr, "usage: %s --points=FILE [--points-e18=FILE] [--csv=FILE]\n", argv[0]);
        return 2;
    }
    // The editors are real widgets, never shown.
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);

    QString text;
    if (!readText(pointsFile, &text))
        return 1;
    const Data fixed = makeData(text);
    std::unique_ptr<Data> e18;
    if (!e18File.isEmpty()) {
        if (!readText(e18File, &text))
            return 1;
        e18 = std::make_unique<Data>(makeData(text));
    }
    registerBenchmarks(fixed, e18.get());
    if (!csvFile.isEmpty()) {
        QFile file(csvFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(csvFile));
            return 1;
        }
        registerImportCsv(csvFile,
                          TableReader(file.readAll()).read({1, 2, QString()}).points.size());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
