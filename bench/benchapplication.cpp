/*
 * Prepares the process environment ahead of Qt start-up and turns the command line into a size,
 * reporting failures on stderr and through return values.
 */
#include "bench/benchapplication.h"

#include "tests/support/isolatedsettings.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

bool BenchApplication::prepare()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // For the life of the program, removed when it ends.
    static const IsolatedSettings settings;
    if (!settings.isValid())
        std::fprintf(stderr, "cannot make a folder for the settings\n");
    return settings.isValid();
}

long BenchApplication::megabytes(int argc, char** argv, long byDefault)
{
    // atol stops at the first non-digit, so "64x" gives 64, while "abc" gives 0 and ends in the
    // usage text.
    const long megabytes = argc > 1 ? std::atol(argv[1]) : byDefault;
    if (megabytes > 0)
        return megabytes;
    std::fprintf(stderr, "usage: %s [MEGABYTES]\n", argv[0]);
    return 0;
}
