#include "bench/benchapplication.h"

#include "tests/support/isolatedsettings.h"

#include <QByteArray>

#include <cstdio>

bool BenchApplication::prepare()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // For the life of the program, removed when it ends.
    static const IsolatedSettings settings;
    if (!settings.isValid())
        std::fprintf(stderr, "cannot make a folder for the settings\n");
    return settings.isValid();
}
