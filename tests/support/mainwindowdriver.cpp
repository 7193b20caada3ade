#include "tests/support/mainwindowdriver.h"

#include "document/speciesdocument.h"
#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/cleantextedit.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

namespace MainWindowDriver {
namespace {
// Far longer than any test's save takes.
constexpr int saveWaitMs = 60000;
} // namespace

void trigger(QWidget* window, const char* action)
{
    auto* found = window->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    found->trigger();
    waitForSave(window);
}

void waitForSave(const QWidget* window)
{
    auto* document = window->findChild<SpeciesDocument*>();
    if (!document || !document->isSaving())
        return;
    QSignalSpy finished(document, &SpeciesDocument::saveFinished);
    QVERIFY2(finished.wait(saveWaitMs), "the save did not finish");
}

QList<SpectrumWindow*> spectrumWindows(const QWidget* window)
{
    // A closed sub-window goes only with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<SpectrumWindow*> windows;
    const QList<QMdiSubWindow*> subWindows =
        window->findChild<QMdiArea*>()->subWindowList(QMdiArea::CreationOrder);
    // The comparison's tab is no spectrum.
    for (const QMdiSubWindow* subWindow : subWindows) {
        if (auto* spectrum = qobject_cast<SpectrumWindow*>(subWindow->widget()))
            windows.append(spectrum);
    }
    return windows;
}

QString title(const QString& fileName, bool marked)
{
    return QStringLiteral("QUORVEL Entry Edit - ") +
           (fileName.isEmpty() ? QStringLiteral("(untitled)") : fileName) +
           (marked ? QStringLiteral(" *") : QString());
}

QString nameShown(const QWidget* window)
{
    return window->findChild<CleanTextEdit*>(QStringLiteral("lineEditSpecies"))->cleanedHtml();
}

void editName(const QWidget* window, const QString& name)
{
    auto* model = window->findChild<SpeciesModel*>();
    QVERIFY(model->setData(model->index(0, SpeciesModel::NameColumn), name));
}

} // namespace MainWindowDriver
