// Benchmarks of a spectrum window against the toolkit work it cannot avoid.
//
//   quorvel-bench-window FILE [Google Benchmark flags]
//
// FILE holds point text, one "energy intensity" line per point; its first
// 200,000 lines are the spectrum. bench/compare_peers.py passes the file it
// writes for the data-layer benchmarks and prints each window case as a ratio
// to its floor. A floor does only what the toolkit must do for the same
// result: fill an editor of the same size with the same text (after an edit:
// make the same edit and read the text back), fill a series of a chart set
// up like the window's with the same points, and render that chart once at
// the size of the window's chart.
//
// The chart cases draw the chart of a shown spectrum window given its points,
// 5,000,000 or 200,000 of them over the same energies, then zoom in and out
// once with the wheel, drawing it each time; compare_peers.py prints the
// first over the second, which stays near 1 while drawing follows the pixels
// rather than the points.

#include "bench/barechart.h"
#include "bench/benchapplication.h"
#include "spectrum/pointtext.h"
#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumplot.h"
#include "spectrum/spectrumwindow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr qsizetype pointCount = 200000;

// The spectrum as the window shows it: its record, the text its editor holds
// and the points its chart draws, with the sizes its editor and chart take.
struct Data
{
    QJsonObject record;
    QString text;
    QList<QPointF> points;
    QRectF bounds;
    QSize editorSize;
    QSize chartSize;
    // The edit of the update cases: one line in the middle of the text,
    // switched between two versions, and the points after each of them.
    int editedLine = 0;
    std::array<QString, 2> editedTexts;
    std::array<QList<QPointF>, 2> editedPoints;
};

QPlainTextEdit* pointEditor(SpectrumWindow* window)
{
    return window->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"));
}

QSize chartSize(SpectrumWindow* window)
{
    return window->findChild<SpectrumChartView*>(QStringLiteral("chartSpectrum"))->size();
}

// A window from the record, shown in a parent that stands in for the main
// window, at the size of its form.
SpectrumWindow* showWindow(const QJsonObject& record, QWidget* parent)
{
    auto* window = new SpectrumWindow(record, parent);
    parent->resize(window->size());
    parent->show();
    return window;
}

void renderOnce(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void replaceLine(QPlainTextEdit* editor, int line, const QString& text)
{
    QTextCursor cursor(editor->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

// The first pointCount lines of the file's text.
bool readData(const char* path, Data* data)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    qsizetype end = -1;
    for (qsizetype line = 0; line < pointCount; ++line) {
        end = text.indexOf(u'\n', end + 1);
        if (end < 0) {
            std::fprintf(stderr, "%s holds fewer than %lld lines\n", path, (long long)pointCount);
            return false;
        }
    }
    text.truncate(end);

    QJsonArray energies;
    QJsonArray intensities;
    for (const QPointF& point : PointText::parseText(text)) {
        energies.append(point.x());
        intensities.append(point.y());
    }
    data->record = {{"Title", "Benchmark spectrum"}, {"E", energies}, {"I", intensities}};

    // The text and points are those of a window built from the record, so
    // that the floors handle exactly what the window does.
    QWidget parent;
    SpectrumWindow* window = showWindow(data->record, &parent);
    QPlainTextEdit* editor = pointEditor(window);
    data->text = editor->toPlainText();
    data->points = window->findChild<SpectrumModel*>()->getXYVectors();
    data->editorSize = editor->size();
    data->chartSize = chartSize(window);
    if (data->points.size() != pointCount) {
        std::fprintf(stderr, "expected %lld points, got %lld\n", (long long)pointCount,
                     (long long)data->points.size());
        return false;
    }

    data->bounds = pointBounds(data->points);

    // The edited intensity stays inside the range, so the axes keep theirs.
    data->editedLine = int(pointCount / 2);
    const QPointF edited = data->points.at(data->editedLine);
    const double otherIntensity = std::round((data->bounds.top() + data->bounds.bottom()) / 2);
    data->editedTexts = {QString::number(edited.x(), 'g', QLocale::FloatingPointShortest) + u' ' +
                             QString::number(otherIntensity),
                         editor->document()->findBlockByNumber(data->editedLine).text()};
    data->editedPoints = {data->points, data->points};
    data->editedPoints[0][data->editedLine].setY(otherIntensity);
    return true;
}

// A threshold photoelectron spectrum of count ascending points from 8 to
// 18 eV: two bands with vibrational structure on a noisy baseline.
QList<QPointF> bandPoints(qsizetype count)
{
    QList<QPointF> points;
    points.reserve(count);
    std::uint64_t state = 1;
    for (qsizetype i = 0; i < count; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double energy = 8 + 10.0 * double(i) / double(count);
        const double first =
            std::exp(-(energy - 9.8) * (energy - 9.8) / 0.08) * (1 + 0.3 * std::cos(energy * 60));
        const double second = 0.6 * std::exp(-(energy - 13.5) * (energy - 13.5) / 0.5);
        const double noise = double(state >> 40) / double(1 << 24) - 0.5;
        points.append({energy, 1000 * (first + second) + 20 * noise});
    }
    return points;
}

void wheel(QWidget* viewport, const QPointF& position, int notches)
{
    QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

void registerChartBenchmark(const char* name, const QList<QPointF>* points)
{
    benchmark::RegisterBenchmark(name, [points](benchmark::State& state) {
        QWidget parent;
        SpectrumWindow* window = showWindow({{"Title", "Benchmark chart"}}, &parent);
        auto* view = window->findChild<SpectrumChartView*>(QStringLiteral("chartSpectrum"));
        // Laid out once, as a window on screen is before the points come.
        renderOnce(view);
        QCoreApplication::processEvents();
        const QPointF middle = view->chart()->plotArea().center();
        for (auto _ : state) {
            view->plot()->setPoints(*points, false);
            renderOnce(view);
            wheel(view->viewport(), middle, 4);
            renderOnce(view);
            wheel(view->viewport(), middle, -4);
            renderOnce(view);
        }
        state.SetItemsProcessed(std::int64_t(state.iterations()) * points->size());
        state.counters["points"] = double(points->size());
    })->Unit(benchmark::kMillisecond);
}

void setPointCount(benchmark::State& state)
{
    state.SetItemsProcessed(std::int64_t(state.iterations()) * pointCount);
    state.counters["points"] = double(pointCount);
}

void registerBenchmarks(const Data& data, const QList<QPointF>* manyPoints,
                        const QList<QPointF>* fewerPoints)
{
    registerChartBenchmark("chart_5M", manyPoints);
    registerChartBenchmark("chart_200k", fewerPoints);

    // A spectrum opened from a record: the window built and shown, its chart
    // drawn once. The stand-in for the main window is not part of the time.
    benchmark::RegisterBenchmark("spectrum_window_200k", [&data](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto parent = std::make_unique<QWidget>();
            state.ResumeTiming();
            renderOnce(showWindow(data.record, parent.get()));
            state.PauseTiming();
            parent.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        setPointCount(state);
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("chart_floor_window_200k", [&data](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto editor = std::make_unique<QPlainTextEdit>();
            editor->resize(data.editorSize);
            auto chart = std::make_unique<BareChart>(data.bounds, data.chartSize);
            state.ResumeTiming();
            editor->setPlainText(data.text);
            chart->series->replace(data.points);
            renderOnce(&chart->view);
            state.PauseTiming();
            editor.reset();
            chart.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        setPointCount(state);
    })->Unit(benchmark::kMillisecond);

    // The pause after typing ends: one line of the point text changed in the
    // editor, taken up by the model, which redraws the chart, drawn once.
    benchmark::RegisterBenchmark("spectrum_update_200k", [&data](benchmark::State& state) {
        QWidget parent;
        SpectrumWindow* window = showWindow(data.record, &parent);
        QPlainTextEdit* editor = pointEditor(window);
        auto* model = window->findChild<SpectrumModel*>();
        std::size_t edit = 0;
        for (auto _ : state) {
            replaceLine(editor, data.editedLine, data.editedTexts[edit++ % 2]);
            model->emitSpectrumDataChanged();
            renderOnce(window);
        }
        setPointCount(state);
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("chart_floor_update_200k", [&data](benchmark::State& state) {
        QPlainTextEdit editor;
        editor.resize(data.editorSize);
        editor.setPlainText(data.text);
        BareChart chart(data.bounds, data.chartSize);
        chart.series->replace(data.points);
        std::size_t edit = 0;
        for (auto _ : state) {
            replaceLine(&editor, data.editedLine, data.editedTexts[edit % 2]);
            const QString text = editor.toPlainText();
            benchmark::DoNotOptimize(text.constData());
            chart.series->replace(data.editedPoints[edit++ % 2]);
            renderOnce(&chart.view);
        }
        setPointCount(state);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE [benchmark flags]\n", argv[0]);
        return 2;
    }
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);

    Data data;
    if (!readData(argv[1], &data))
        return 1;
    const QList<QPointF> manyPoints = bandPoints(5000000);
    const QList<QPointF> fewerPoints = bandPoints(200000);
    registerBenchmarks(data, &manyPoints, &fewerPoints);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
