#ifndef HOSTILEFILES_H
#define HOSTILEFILES_H

#include "app/mainwindow.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/compactspecies.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QList>
#include <QTest>

// The files of huge and hostile input, and the document their tests open
// before them.
namespace HostileFiles {

using CompactSpecies::speciesFile;
using CompactSpecies::spectrumRecord;

// The document a refused or cancelled load must leave alone: Methane with
// one spectrum of three points, opened from folder and, when edited, edited
// since.
inline void openDocument(MainWindow* window, const QString& folder, bool edited)
{
    const QString path = QDir(folder).filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, speciesFile(R"({"Name":"Methane"})", {spectrumRecord(3)})));
    QVERIFY(window->loadSpeciesFile(path));
    if (edited)
        MainWindowDriver::editName(window, QStringLiteral("Methane, edited"));
    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("CH4.json"), edited));
}

// Also its title and its mark, there or not.
inline void verifyDocumentKept(const MainWindow* window, bool edited)
{
    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("CH4.json"), edited));
    QCOMPARE(MainWindowDriver::nameShown(window),
             edited ? QStringLiteral("Methane, edited") : QStringLiteral("Methane"));
    const QList<SpectrumWindow*> windows = MainWindowDriver::spectrumWindows(window);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->toJson().value("E").toArray().size(), 3);
}

} // namespace HostileFiles

#endif // HOSTILEFILES_H
