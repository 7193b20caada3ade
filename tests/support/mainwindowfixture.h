#ifndef MAINWINDOWFIXTURE_H
#define MAINWINDOWFIXTURE_H

#include "tests/support/isolatedsettings.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class MainWindow;
class QNetworkAccessManager;
class SpectrumWindow;

// The main window a test drives, a temporary folder for its files and
// settings kept apart from the user's: started in the test's init() and
// stopped in its cleanup(). Make it a member of the test class, so that the
// settings are in place before the process's first QSettings.
class MainWindowFixture
{
public:
    enum class Showing
    {
        // Made, never shown.
        Hidden,
        // Shown, not waited for.
        Shown,
        // Shown and waited for until active.
        Active,
        // Also made the application's active window first: offscreen, a
        // shortcut reaches the window only then.
        MadeActive,
    };

    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // A new folder and a new window. The window takes over network, or makes
    // its own when it is null; a start that fails before the window deletes
    // it. False, with a warning saying why, when the settings or the folder
    // could not be made or the window did not become active.
    [[nodiscard]] bool start(Showing showing = Showing::Active,
                             QNetworkAccessManager* network = nullptr);
    // The window goes before its folder, then what it stored in the settings.
    void stop();

    // Null before start() and after stop().
    MainWindow* window() const { return mainWindow.get(); }
    const IsolatedSettings& settings() const { return isolatedSettings; }
    QString folderPath() const;
    QString filePath(const QString& name) const;

    // MainWindowDriver on this window.
    void trigger(const char* action) const;
    QList<SpectrumWindow*> spectrumWindows() const;
    QString nameShown() const;
    void editName(const QString& name) const;

private:
    const IsolatedSettings isolatedSettings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> mainWindow;
};

#endif // MAINWINDOWFIXTURE_H
