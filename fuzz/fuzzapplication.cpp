#include "fuzzapplication.h"

#include "tests/support/isolatedsettings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

void FuzzApplication::start()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own: no input may reach the user's.
    static const IsolatedSettings settings;
    require(settings.isValid(), "a folder for the settings");
    // The readers' complaints about broken input (a picture's decoder, for
    // one) would bury libFuzzer's own report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QApplication application(argc, argv);
}

QByteArray FuzzApplication::bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void FuzzApplication::require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
