#include "fuzzapplication.h"

#include "tests/support/isolatedsettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// The font lookup keeps what it found until the application that made it
// goes, which is never (see start); leaks of the project's code are still
// reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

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
    // Never destroyed: at exit the toolkit's own statics made after it (the
    // list of input devices a shown window registers) would go first.
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

QString FuzzApplication::scratchFolder()
{
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/quorvel-fuzz-XXXXXX")
                                          : QDir::tempPath() +
                                                QStringLiteral("/quorvel-fuzz-XXXXXX"));
    require(folder.isValid(), "a folder for the files");
    return folder.path();
}

bool FuzzApplication::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray FuzzApplication::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
