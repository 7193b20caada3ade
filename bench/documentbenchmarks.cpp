// Benchmarks of opening and saving a species document through the main
// window, against the toolkit work that cannot be avoided for the same result.
//
//   quorvel-bench-document [Google Benchmark flags]
//
// The program writes its own species file: 20 spectra of 50,000 points each,
// a small picture and the species fields, about 40 MB of indented JSON.
// bench/compare_peers.py runs it and prints each case as a ratio to its
// floor. The floor of opening parses the same bytes, fills one editor per
// spectrum with the text the window shows, fills one chart set up like the
// window's with the points of the visible spectrum and renders it once. An
// open fills only the tab in front; a second case also looks at every tab. The
// floor of saving writes the same document as indented JSON to a file through
// QSaveFile, as Save does.
//
// Next File runs in a folder of 2,000 JSON files named entry1.json to
// entry2000.json, where only entry1 and entry1001 are species files (one
// spectrum of 100 points each) and the others spectrum files of 100 points,
// so every Next skips 999 files. Its floor lists and sorts the same folder,
// reads the type of each file it passes and opens the one found with the
// window's Open of one file.
//
// Two more species files hold the same 200,000 points, one as 100 spectra of
// 2,000 points and one as 1,000 spectra of 200 points, the most a document
// holds. Their open, Clean and Save are timed alike, and compare_peers.py
// prints each case of 1,000 spectra as a ratio to the one of 100: work that
// grows faster than the number of spectra shows as a ratio well above 1.
//
// Undo of Normalize runs on a shown main window holding one spectrum of
// 1,000,000 points (energies from 9 eV in 0.1 meV steps, bands over a noisy
// baseline, the largest intensity not 1000), its tab in front and its editor
// filled. normalize_1M times the Normalize button, undo_normalize_1M the
// Edit menu's Undo of that Normalize, each followed by the window's events
// and one drawing; the other of the two puts the points back outside the
// time. The undo is compared with the Normalize it takes back.

#include "app/interfacescale.h"
#include "app/mainwindow.h"
#include "bench/barechart.h"
#include "bench/benchapplication.h"
#include "bench/benchspeciesfile.h"
#include "document/speciesdocument.h"
#include "species/speciesfile.h"
#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int spectrumCount = 20;
constexpr qsizetype pointsPerSpectrum = 50000;
constexpr std::int64_t documentPoints = std::int64_t(spectrumCount) * pointsPerSpectrum;
constexpr qsizetype manyPointsInAll = 200000;
constexpr int folderFileCount = 2000;
constexpr int folderSpeciesDistance = 1000;
constexpr qsizetype folderPointsPerSpectrum = 100;
constexpr qsizetype undoPointCount = 1000000;

// What the floors handle: the file's bytes and document, and what the
// opened window shows of it.
struct Data
{
    QString openPath;
    QString savePath;
    QString floorSavePath;
    QByteArray bytes;
    QJsonObject document;
    QList<QString> texts;
    QList<QPointF> visiblePoints;
    QRectF bounds;
    QSize editorSize;
    QSize chartSize;
};

void renderOnce(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// Every tab brought to the front in turn and drawn, as a user looking
// through all spectra of a document does; the first tab ends in front.
void showEveryTab(MainWindow* window)
{
    auto* area = window->findChild<QMdiArea*>();
    const QList<QMdiSubWindow*> subWindows = area->subWindowList(QMdiArea::CreationOrder);
    for (qsizetype i = subWindows.size() - 1; i >= 0; --i) {
        area->setActiveSubWindow(subWindows.at(i));
        QCoreApplication::processEvents();
        renderOnce(window);
    }
}

// An open: the document in its windows, laid out and drawn once as the
// user sees it.
bool openAndShow(MainWindow* window, const QString& path)
{
    if (!window->loadSpeciesFile(path))
        return false;
    QCoreApplication::processEvents();
    renderOnce(window);
    return true;
}

// The windows of the previous document, closed by the open, are destroyed
// outside the time, as the floor's editors and chart are.
void destroyClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool isMarkedModified(const MainWindow& window)
{
    return window.windowTitle().endsWith(u'*');
}

// What the floors take from an open document: the text of every spectrum's
// editor, the visible spectrum's points and the sizes of its editor and chart.
bool readOpenedWindow(MainWindow* window, Data* data)
{
    // Each editor holds its text once its tab has been in front.
    showEveryTab(window);
    const QList<SpectrumWindow*> spectra = window->findChildren<SpectrumWindow*>();
    if (spectra.size() != spectrumCount) {
        std::fprintf(stderr, "expected %d spectrum windows, got %lld\n", spectrumCount,
                     (long long)spectra.size());
        return false;
    }
    for (SpectrumWindow* spectrum : spectra) {
        auto* editor = spectrum->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"));
        data->texts.append(editor->toPlainText());
        if (spectrum->isVisible() && data->visiblePoints.isEmpty()) {
            data->visiblePoints = spectrum->findChild<SpectrumModel*>()->getXYVectors();
            data->editorSize = editor->size();
            data->chartSize =
                spectrum->findChild<SpectrumChartView*>(QStringLiteral("chartSpectrum"))->size();
        }
    }
    if (data->visiblePoints.size() != pointsPerSpectrum) {
        std::fprintf(stderr, "the visible spectrum has %lld points\n",
                     (long long)data->visiblePoints.size());
        return false;
    }
    data->bounds = pointBounds(data->visiblePoints);
    return true;
}

void setPointCount(benchmark::State& state, std::int64_t points)
{
    state.SetItemsProcessed(std::int64_t(state.iterations()) * points);
    state.counters["points"] = double(points);
}

QString folderEntryName(int number)
{
    return QStringLiteral("entry%1.json").arg(number);
}

// The stepping folder: species files at entry1 and entry1001, spectrum files
// everywhere else, each with one small spectrum.
bool writeSteppingFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    QJsonArray energies;
    QJsonArray intensities;
    for (qsizetype k = 0; k < folderPointsPerSpectrum; ++k) {
        energies.append(9.0 + 0.001 * double(k));
        intensities.append(double((k * 37) % 1000));
    }
    const QJsonObject spectrum{
        {"Title", "TPES"}, {"SpectType", 2}, {"E", energies}, {"I", intensities}};
    QJsonObject spectrumFile = spectrum;
    spectrumFile.insert("Type", "Spectrum v1");
    for (int number = 1; number <= folderFileCount; ++number) {
        const bool isSpecies = number % folderSpeciesDistance == 1;
        const QJsonObject document =
            isSpecies
                ? SpeciesFile::compose(QJsonObject{{"Name", folderEntryName(number)}}, {spectrum})
                : spectrumFile;
        QFile file(QDir(path).filePath(folderEntryName(number)));
        const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

QString windowFileName(const MainWindow& window)
{
    return window.windowTitle().section(QStringLiteral(" - "), 1);
}

// The bare way to the next species file: list, sort numerically, read the
// type of each file passed and open the one found.
bool floorNext(MainWindow* window, const QString& folderPath, const QString& current)
{
    const QDir folder(folderPath);
    QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    const qsizetype start = names.indexOf(current);
    for (qsizetype step = 1; step < names.size(); ++step) {
        const QString path = folder.filePath(names.at((start + step) % names.size()));
        if (SpeciesFile::isSpeciesFile(path))
            return window->loadSpeciesFile(path);
    }
    return false;
}

// Times steps from one species file of the folder to the other; the windows
// closed by each step are destroyed outside the time.
template<typename Step>
void timeSteps(benchmark::State& state, MainWindow* window, const Step& step)
{
    for (auto _ : state) {
        const QString before = windowFileName(*window);
        if (!step(before) || windowFileName(*window) == before || isMarkedModified(*window)) {
            state.SkipWithError("the step did not open the other species file");
            break;
        }
        state.PauseTiming();
        destroyClosedWindows();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * folderFileCount);
    state.counters["points"] = double(folderFileCount);
}

void registerFolderBenchmarks(const QString& folderPath, MainWindow* nextWindow,
                              MainWindow* floorWindow)
{
    // Next as the tool-bar button runs it.
    benchmark::RegisterBenchmark("next_species_2000", [nextWindow](benchmark::State& state) {
        QAction* next = nextWindow->findChild<QAction*>(QStringLiteral("actionNextFile"));
        timeSteps(state, nextWindow, [next](const QString&) {
            next->trigger();
            return true;
        });
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("list_and_check_2000", [folderPath,
                                                         floorWindow](benchmark::State& state) {
        timeSteps(state, floorWindow, [&folderPath, floorWindow](const QString& current) {
            return floorNext(floorWindow, folderPath, current);
        });
    })->Unit(benchmark::kMillisecond);
}

// Times opens of a file on a shown main window that holds the same document,
// unchanged, so that no prompt asks about saving it first. With everyTab each
// open then brings every tab to the front and draws it once: the editors and
// charts of the tabs behind are filled when first seen.
void timeOpens(benchmark::State& state, MainWindow* window, const QString& path, bool everyTab,
               std::int64_t points)
{
    for (auto _ : state) {
        if (!openAndShow(window, path)) {
            state.SkipWithError("the open failed");
            break;
        }
        if (everyTab)
            showEveryTab(window);
        if (isMarkedModified(*window)) {
            state.SkipWithError("the open left the document modified");
            break;
        }
        state.PauseTiming();
        destroyClosedWindows();
        state.ResumeTiming();
    }
    setPointCount(state, points);
}

// Times Save to the file the window opened, as Save runs after an open.
void timeSaves(benchmark::State& state, MainWindow* window, std::int64_t points)
{
    for (auto _ : state) {
        if (!window->saveSpecies()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    setPointCount(state, points);
}

void registerBenchmarks(const Data& data, MainWindow* openWindow, MainWindow* saveWindow)
{
    for (const bool everyTab : {false, true}) {
        const char* const name = everyTab ? "open_species_every_tab" : "open_species";
        benchmark::RegisterBenchmark(name, [&data, openWindow, everyTab](benchmark::State& state) {
            timeOpens(state, openWindow, data.openPath, everyTab, documentPoints);
        })->Unit(benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark("toolkit_floor_open", [&data](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            std::vector<std::unique_ptr<QPlainTextEdit>> editors;
            for (qsizetype i = 0; i < data.texts.size(); ++i) {
                editors.push_back(std::make_unique<QPlainTextEdit>());
                editors.back()->resize(data.editorSize);
            }
            auto chart = std::make_unique<BareChart>(data.bounds, data.chartSize);
            state.ResumeTiming();
            const QJsonDocument document = QJsonDocument::fromJson(data.bytes);
            benchmark::DoNotOptimize(document.isObject());
            for (qsizetype i = 0; i < data.texts.size(); ++i)
                editors[i]->setPlainText(data.texts.at(i));
            chart->series->replace(data.visiblePoints);
            renderOnce(&chart->view);
            state.PauseTiming();
            editors.clear();
            chart.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        setPointCount(state, documentPoints);
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("json_parse", [&data](benchmark::State& state) {
        for (auto _ : state) {
            const QJsonDocument document = QJsonDocument::fromJson(data.bytes);
            benchmark::DoNotOptimize(document.isObject());
        }
        setPointCount(state, documentPoints);
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("save_species", [saveWindow](benchmark::State& state) {
        timeSaves(state, saveWindow, documentPoints);
    })->Unit(benchmark::kMillisecond);

    // The same document written to a file, replaced safely as Save replaces it.
    benchmark::RegisterBenchmark("json_write", [&data](benchmark::State& state) {
        for (auto _ : state) {
            QSaveFile file(data.floorSavePath);
            const QByteArray bytes = QJsonDocument(data.document).toJson(QJsonDocument::Indented);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit()) {
                state.SkipWithError("the write failed");
                break;
            }
        }
        setPointCount(state, documentPoints);
    })->Unit(benchmark::kMillisecond);
}

// A document of manyPointsInAll points in count spectra: the file that its
// open and Clean read, in the window that runs them, and a copy of it opened
// in a window of its own for Save.
struct ManySpectra
{
    explicit ManySpectra(int count) : count(count) {}

    const int count;
    QString openPath;
    MainWindow openWindow;
    MainWindow saveWindow;
};

bool holdsSpectra(const MainWindow& window, int count)
{
    return window.findChildren<SpectrumWindow*>().size() == count;
}

// Writes the document and its copy into the folder and opens each in its
// window.
bool prepareManySpectra(ManySpectra* many, const QTemporaryDir& folder)
{
    many->openPath = folder.filePath(QStringLiteral("spectra%1.json").arg(many->count));
    const QString savePath =
        folder.filePath(QStringLiteral("spectra%1-saved.json").arg(many->count));
    many->openWindow.show();
    many->saveWindow.show();
    return BenchSpeciesFile::write(many->openPath, many->count, manyPointsInAll / many->count) &&
           QFile::copy(many->openPath, savePath) &&
           openAndShow(&many->openWindow, many->openPath) &&
           openAndShow(&many->saveWindow, savePath) &&
           holdsSpectra(many->openWindow, many->count) &&
           holdsSpectra(many->saveWindow, many->count);
}

void registerManySpectraBenchmarks(ManySpectra* many)
{
    benchmark::RegisterBenchmark(
        QStringLiteral("open_%1_spectra").arg(many->count).toUtf8().constData(),
        [many](benchmark::State& state) {
            timeOpens(state, &many->openWindow, many->openPath, false, manyPointsInAll);
        })
        ->Unit(benchmark::kMillisecond);

    // Clean of the document the window holds, until the windows it closed
    // are destroyed and the empty window is drawn. The document is opened
    // again outside the time, so that the window holds it for the next
    // Clean and for the case of the open.
    benchmark::RegisterBenchmark(
        QStringLiteral("clean_%1_spectra").arg(many->count).toUtf8().constData(),
        [many](benchmark::State& state) {
            MainWindow* const window = &many->openWindow;
            QAction* const clean = window->findChild<QAction*>(QStringLiteral("actionClean"));
            for (auto _ : state) {
                clean->trigger();
                destroyClosedWindows();
                QCoreApplication::processEvents();
                renderOnce(window);
                state.PauseTiming();
                const bool cleaned = holdsSpectra(*window, 0);
                if (!cleaned || !openAndShow(window, many->openPath)) {
                    state.SkipWithError("Clean left spectra, or the open after it failed");
                    break;
                }
                destroyClosedWindows();
                state.ResumeTiming();
            }
            setPointCount(state, manyPointsInAll);
        })
        ->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark(
        QStringLiteral("save_%1_spectra").arg(many->count).toUtf8().constData(),
        [many](benchmark::State& state) { timeSaves(state, &many->saveWindow, manyPointsInAll); })
        ->Unit(benchmark::kMillisecond);
}

// A spectrum of undoPointCount points as a fine scan records it: energies
// from 9 eV in 0.1 meV steps, bands over a baseline with noise, intensities
// with two decimals. The largest stays below 1000, so Normalize changes every
// intensity.
QJsonObject fineSpectrum()
{
    std::uint64_t state = 7;
    QJsonArray energies;
    QJsonArray intensities;
    for (qsizetype k = 0; k < undoPointCount; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The nearest double to the four-decimal energy, as reading its text gives.
        const double energy = double(90000 + k) / 1e4;
        double intensity = 2.0 + double(state >> 40) / double(1 << 24) * 3.0;
        for (int band = 0; band < 6; ++band) {
            const double centre = 14.0 + 15.0 * band;
            const double width = 0.4 + 0.3 * band;
            intensity += (700.0 - 90.0 * band) *
                         std::exp(-(energy - centre) * (energy - centre) / (2 * width * width));
        }
        energies.append(energy);
        intensities.append(std::round(intensity * 100) / 100);
    }
    return {{"Title", "Fine scan, 0.1 meV steps"},
            {"SpectType", 2},
            {"LineSpectrum", false},
            {"E", energies},
            {"I", intensities}};
}

// The window of the undo cases, with its one spectrum in front, and what
// the spectrum's editor shows before any Normalize.
struct UndoSetUp
{
    MainWindow* window = nullptr;
    QPushButton* normalize = nullptr;
    QAction* undo = nullptr;
    QPlainTextEdit* editor = nullptr;
    QString originalText;
};

bool setUpUndoWindow(MainWindow* window, UndoSetUp* setUp)
{
    const QJsonObject record = fineSpectrum();
    setUp->window = window;
    SpectrumWindow* spectrum =
        window->document()->addSpectrum(&record, QStringLiteral("New Spectrum"));
    if (!spectrum)
        return false;
    // Drawn once, the tab in front fills its editor and chart.
    QCoreApplication::processEvents();
    renderOnce(window);
    setUp->normalize = spectrum->findChild<QPushButton*>(QStringLiteral("buttonNormalize"));
    setUp->undo = window->findChild<QAction*>(QStringLiteral("actionUndo"));
    setUp->editor = spectrum->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"));
    if (!setUp->normalize || !setUp->undo || !setUp->editor ||
        setUp->editor->blockCount() != undoPointCount) {
        std::fprintf(stderr, "the spectrum of %lld points is not in an editor in front\n",
                     (long long)undoPointCount);
        return false;
    }
    setUp->originalText = setUp->editor->toPlainText();
    return true;
}

// A Normalize or an Undo as the user runs it, until the window has drawn
// the result; false when it did not move the undo stack by the one step.
bool runStep(const UndoSetUp& setUp, const std::function<void()>& step, int stepsMade)
{
    const int before = setUp.window->document()->undoStack()->index();
    step();
    QCoreApplication::processEvents();
    renderOnce(setUp.window);
    return setUp.window->document()->undoStack()->index() == before + stepsMade;
}

// Each iteration Normalizes the original points and undoes that, and times
// one of the two: the undo when undoTimed.
void timeNormalizeOrUndo(benchmark::State& state, const UndoSetUp& setUp, bool undoTimed)
{
    for (auto _ : state) {
        if (undoTimed)
            state.PauseTiming();
        const bool normalized = runStep(
            setUp, [&setUp] { setUp.normalize->click(); }, 1);
        if (undoTimed)
            state.ResumeTiming();
        else
            state.PauseTiming();
        const bool undone = normalized && runStep(
                                              setUp, [&setUp] { setUp.undo->trigger(); }, -1);
        if (undoTimed)
            state.PauseTiming();
        const bool restored = setUp.editor->toPlainText() == setUp.originalText;
        state.ResumeTiming();
        if (!undone || !restored) {
            state.SkipWithError("Normalize and Undo did not bring back the original points");
            break;
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * undoPointCount);
    state.counters["points"] = double(undoPointCount);
}

void registerUndoBenchmarks(const UndoSetUp& setUp)
{
    for (const bool undoTimed : {false, true}) {
        const char* const name = undoTimed ? "undo_normalize_1M" : "normalize_1M";
        benchmark::RegisterBenchmark(name, [&setUp, undoTimed](benchmark::State& state) {
            timeNormalizeOrUndo(state, setUp, undoTimed);
        })->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [benchmark flags]\n", argv[0]);
        return 2;
    }
    // Settings of its own (IsolatedSettings) before the window can reach them.
    if (!BenchApplication::prepare())
        return 1;
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    InterfaceScale::prepareEnvironment();
    QApplication application(argc, argv);
    InterfaceScale::apply(application);

    Data data;
    data.openPath = folder.filePath(QStringLiteral("species.json"));
    data.savePath = folder.filePath(QStringLiteral("saved.json"));
    data.floorSavePath = folder.filePath(QStringLiteral("floor.json"));
    // A file that is not a species file would stop the open at a box.
    if (!BenchSpeciesFile::write(data.openPath, spectrumCount, pointsPerSpectrum) ||
        !SpeciesFile::isSpeciesFile(data.openPath) || !QFile::copy(data.openPath, data.savePath)) {
        std::fprintf(stderr, "cannot write the species file\n");
        return 1;
    }
    QFile file(data.openPath);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    data.bytes = file.readAll();
    data.document = QJsonDocument::fromJson(data.bytes).object();

    MainWindow openWindow;
    openWindow.show();
    MainWindow saveWindow;
    saveWindow.show();
    if (!openAndShow(&openWindow, data.openPath) || !openAndShow(&saveWindow, data.savePath) ||
        !readOpenedWindow(&openWindow, &data)) {
        std::fprintf(stderr, "cannot open the species file\n");
        return 1;
    }
    std::fprintf(stderr, "species file of %lld bytes\n", (long long)data.bytes.size());

    const QString folderPath = folder.filePath(QStringLiteral("stepping"));
    const QString firstEntry = QDir(folderPath).filePath(folderEntryName(1));
    MainWindow nextWindow;
    nextWindow.show();
    MainWindow floorWindow;
    floorWindow.show();
    if (!writeSteppingFolder(folderPath) || !nextWindow.loadSpeciesFile(firstEntry) ||
        !floorWindow.loadSpeciesFile(firstEntry)) {
        std::fprintf(stderr, "cannot set up the stepping folder\n");
        return 1;
    }

    ManySpectra hundred(100);
    ManySpectra thousand(1000);
    for (ManySpectra* many : {&hundred, &thousand}) {
        if (!prepareManySpectra(many, folder)) {
            std::fprintf(stderr, "cannot open the species file of %d spectra\n", many->count);
            return 1;
        }
    }

    MainWindow undoWindow;
    undoWindow.show();
    UndoSetUp undoSetUp;
    if (!setUpUndoWindow(&undoWindow, &undoSetUp))
        return 1;

    registerBenchmarks(data, &openWindow, &saveWindow);
    registerFolderBenchmarks(folderPath, &nextWindow, &floorWindow);
    registerManySpectraBenchmarks(&hundred);
    registerManySpectraBenchmarks(&thousand);
    registerUndoBenchmarks(undoSetUp);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
