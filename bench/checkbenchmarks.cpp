// Checking species files, as quorvel-compile-database --check does, beside
// compiling the same files into a database in the same run.
//
//   quorvel-bench-check FOLDER [Google Benchmark flags]
//
// FOLDER holds the species files (bench/compare_peers.py writes 1,000 clean
// ones of about 50 KB each, with a real picture, so that every check runs to
// its end). bench/compare_peers.py prints the check's time as a ratio to the
// compile's.

#include "bench/benchapplication.h"
#include "database/compendiumchecker.h"
#include "database/databasecompiler.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

namespace {

void setFileCount(benchmark::State& state, qsizetype files)
{
    state.SetItemsProcessed(std::int64_t(state.iterations()) * files);
    // compare_peers.py reads the count of what a case handles from here.
    state.counters["points"] = double(files);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER [benchmark flags]\n", argv[0]);
        return 2;
    }
    if (!BenchApplication::prepare())
        return 1;
    QCoreApplication application(argc, argv);
    const QStringList files =
        CompendiumChecker::speciesFilePaths({QString::fromLocal8Bit(argv[1])});
    const QTemporaryDir outputFolder;
    if (files.isEmpty() || !outputFolder.isValid()) {
        std::fprintf(stderr, "no species files in %s, or no temporary folder\n", argv[1]);
        return 1;
    }

    benchmark::RegisterBenchmark("check_1000", [&files](benchmark::State& state) {
        for (auto _ : state) {
            CompendiumChecker checker;
            for (const QString& path : files)
                checker.checkFile(path);
            if (!checker.findings().isEmpty()) {
                state.SkipWithError(qPrintable(checker.findings().constFirst().text()));
                break;
            }
        }
        setFileCount(state, files.size());
    })->Unit(benchmark::kMillisecond);

    const QString output = outputFolder.filePath(QStringLiteral("database.json"));
    benchmark::RegisterBenchmark("compile_1000", [&files, &output](benchmark::State& state) {
        const DatabaseCompiler::Header header{"1.0", "3.0", "Benchmark compendium",
                                              QDate::currentDate()};
        for (auto _ : state) {
            const DatabaseCompiler::Result result =
                DatabaseCompiler::compile(files, output, header, false);
            if (!result.succeeded()) {
                state.SkipWithError(qPrintable(result.message + QLatin1Char(' ') + result.reason));
                break;
            }
        }
        setFileCount(state, files.size());
    })->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
