// Peak heap memory per point when a large spectrum's text becomes points.
//
//   quorvel-bench-memory [POINTS]
//
// Fills a point editor with POINTS lines (10 million by default) the way a
// scientist's paste does, then takes the text up as the spectrum model does
// after a pause in typing, and reports the heap the model needs on top of the
// filled editor, at its peak and afterwards. Beside it, as the way it was
// done before, the same text split into a list of separate line strings.
//
// Every allocation of the process is counted: this program replaces malloc
// and its kin with thin wrappers around the C library's own.

#include "bench/benchapplication.h"
#include "spectrum/pointtext.h"
#include "spectrum/spectrummodel.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* counted(void* pointer)
{
    if (pointer) {
        const std::size_t now = heapInUse += malloc_usable_size(pointer);
        std::size_t peak = heapPeak.load();
        while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
        }
    }
    return pointer;
}

void uncount(void* pointer)
{
    if (pointer)
        heapInUse -= malloc_usable_size(pointer);
}

} // namespace

extern "C" {
void* malloc(std::size_t size)
{
    return counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size)
{
    return counted(__libc_calloc(count, size));
}

void* realloc(void* pointer, std::size_t size)
{
    uncount(pointer);
    void* moved = __libc_realloc(pointer, size);
    // A failed realloc leaves the old block in place.
    return counted(moved || size == 0 ? moved : pointer);
}

void free(void* pointer)
{
    uncount(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    void* pointer = counted(__libc_memalign(alignment, size));
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}
}

namespace {

// The point text of compare_peers.py: energies from 10 eV in 1 meV steps
// with four decimals, intensities 0 to 999.99 from the same generator.
QString pointText(int count)
{
    QString text;
    std::uint64_t state = 1;
    char line[64];
    for (int k = 0; k < count; ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const unsigned intensity = unsigned((state >> 33) % 100000);
        std::snprintf(line, sizeof line, "%d.%03d0 %u.%02u\n", 10 + k / 1000, k % 1000,
                      intensity / 100, intensity % 100);
        text += QLatin1String(line);
    }
    return text;
}

struct Usage
{
    std::size_t peak;
    std::size_t kept;
};

// Heap above what was in use before, at the peak of work() and after it.
template<typename Work>
Usage measure(Work work)
{
    const std::size_t before = heapInUse;
    heapPeak = before;
    work();
    return {heapPeak - before, heapInUse - before};
}

void report(const char* name, Usage usage, double points)
{
    std::printf("memory %s: peak %.1f bytes per point, kept %.1f bytes per point\n", name,
                double(usage.peak) / points, double(usage.kept) / points);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: %s [POINTS]\n", argv[0]);
        return 2;
    }
    if (!BenchApplication::prepare())
        return 1;
    QApplication application(argc, argv);

    QString text = pointText(count);
    const double characters = double(text.size()) / count;
    QPlainTextEdit editor;
    SpectrumModel model(nullptr, &editor);
    const Usage editorUsage = measure([&] { editor.setPlainText(text); });
    text = QString();

    QList<QPointF> points;
    const Usage modelUsage = measure([&] {
        model.emitSpectrumDataChanged();
        points = model.getXYVectors();
    });
    if (points.size() != count) {
        std::fprintf(stderr, "expected %d points, got %lld\n", count, (long long)points.size());
        return 1;
    }
    points.clear();

    QStringList lines;
    const Usage copiedUsage = measure([&] {
        lines = editor.toPlainText().split(u'\n', Qt::SkipEmptyParts);
        points.reserve(lines.size());
        for (const QString& line : std::as_const(lines)) {
            if (const std::optional<QPointF> point = PointText::parseLine(line))
                points.append(*point);
        }
    });

    std::printf("%d points, %.1f characters per line with its line feed\n", count, characters);
    report("editor-document", editorUsage, count);
    report("text-to-points", modelUsage, count);
    report("text-to-points-copied-lines", copiedUsage, count);
    return 0;
}
