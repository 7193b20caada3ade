#include "tests/support/mainwindowfixture.h"

#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTest>

MainWindowFixture::MainWindowFixture() = default;

MainWindowFixture::~MainWindowFixture() = default;

bool MainWindowFixture::start(Showing showing, QNetworkAccessManager* network)
{
    // Held here until the window takes it, so that a failed start leaks nothing.
    std::unique_ptr<QNetworkAccessManager> givenNetwork(network);
    if (!isolatedSettings.isValid()) {
        qWarning("MainWindowFixture: no folder for the settings");
        return false;
    }
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        qWarning("MainWindowFixture: no temporary folder: %s", qPrintable(folder->errorString()));
        return false;
    }
    mainWindow = givenNetwork ? std::make_unique<MainWindow>(givenNetwork.release())
                              : std::make_unique<MainWindow>();
    if (showing == Showing::Hidden)
        return true;
    mainWindow->show();
    if (showing == Showing::Shown)
        return true;
    if (showing == Showing::MadeActive)
        QApplication::setActiveWindow(mainWindow.get());
    if (!QTest::qWaitForWindowActive(mainWindow.get())) {
        qWarning("MainWindowFixture: the main window did not become active");
        return false;
    }
    return true;
}

void MainWindowFixture::stop()
{
    mainWindow.reset();
    folder.reset();
    isolatedSettings.clear();
}

QString MainWindowFixture::folderPath() const
{
    return folder->path();
}

QString MainWindowFixture::filePath(const QString& name) const
{
    return folder->filePath(name);
}

void MainWindowFixture::trigger(const char* action) const
{
    MainWindowDriver::trigger(mainWindow.get(), action);
}

QList<SpectrumWindow*> MainWindowFixture::spectrumWindows() const
{
    return MainWindowDriver::spectrumWindows(mainWindow.get());
}

QString MainWindowFixture::nameShown() const
{
    return MainWindowDriver::nameShown(mainWindow.get());
}

void MainWindowFixture::editName(const QString& name) const
{
    MainWindowDriver::editName(mainWindow.get(), name);
}
