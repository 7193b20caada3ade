// The streaming reader of a file's type against the document reader, on any
// bytes: the same verdict, error, offset, top level and "Type", with the
// bytes in memory at once and coming a byte at a time.

#include "fuzzapplication.h"

#include "tests/support/scannerdifferential.h"

#include <cstdio>

using FuzzApplication::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzApplication::bytes(data, size);
    for (const qsizetype pieceSize : {0, 1}) {
        const QString difference = ScannerDifferential::difference(bytes, pieceSize);
        if (!difference.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(difference));
        require(difference.isEmpty(), "the streaming reader agrees with the document reader");
    }
    return 0;
}
