// Compiling a database from species files, as the database dialog and
// quorvel-compile-database do.
//
//   quorvel-bench-database FOLDER [Google Benchmark flags]
//
// FOLDER holds the species files (bench/compare_peers.py writes 1,000 of about
// 50 KB each); each case compiles all of them, in name order, into a database
// file in a folder of its own, indented or compact. compare_peers.py times
// Python's json module doing the same with the same files in the same run.

#include "bench/benchapplication.h"
#include "database/databasecompiler.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

namespace {

void registerCompile(const char* name, const QStringList& files, const QString& output,
                     bool compact)
{
    benchmark::RegisterBenchmark(name, [files, output, compact](benchmark::State& state) {
        const DatabaseCompiler::Header header{"1.0", "3.0", "Benchmark compendium",
                                              QDate::currentDate()};
        for (auto _ : state) {
            const DatabaseCompiler::Result result =
                DatabaseCompiler::compile(files, output, header, compact);
            if (!result.succeeded()) {
                state.SkipWithError(qPrintable(result.message + QLatin1Char(' ') + result.reason));
                break;
            }
        }
        state.SetItemsProcessed(std::int64_t(state.iterations()) * files.size());
        // compare_peers.py reads the count of what a case handles from here.
        state.counters["points"] = double(files.size());
    })->Unit(benchmark::kMillisecond);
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
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QStringList files;
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        files.append(folder.filePath(name));
    const QTemporaryDir outputFolder;
    if (files.isEmpty() || !outputFolder.isValid()) {
        std::fprintf(stderr, "no species files in %s, or no temporary folder\n", argv[1]);
        return 1;
    }

    registerCompile("compile_database", files,
                    outputFolder.filePath(QStringLiteral("database.json")), false);
    registerCompile("compile_database_compact", files,
                    outputFolder.filePath(QStringLiteral("compact.json")), true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
