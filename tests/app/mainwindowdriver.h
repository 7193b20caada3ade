#ifndef MAINWINDOWDRIVER_H
#define MAINWINDOWDRIVER_H

#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/cleantextedit.h"

#include <QAction>
#include <QCoreApplication>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// What the main-window tests do to the window as a user would: start an
// action by its object name, and see the spectrum windows it holds.
namespace MainWindowDriver {

inline void trigger(QWidget* window, const char* action)
{
    auto* found = window->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    found->trigger();
}

// In creation order.
inline QList<SpectrumWindow*> spectrumWindows(const QWidget* window)
{
    // A closed sub-window goes only with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<SpectrumWindow*> windows;
    const QList<QMdiSubWindow*> subWindows =
        window->findChild<QMdiArea*>()->subWindowList(QMdiArea::CreationOrder);
    for (const QMdiSubWindow* subWindow : subWindows)
        windows.append(qobject_cast<SpectrumWindow*>(subWindow->widget()));
    return windows;
}

// The title for a file name ("(untitled)" for none), with the modified mark
// when marked.
inline QString title(const QString& fileName, bool marked = false)
{
    return QStringLiteral("QUORVEL Entry Edit - ") +
           (fileName.isEmpty() ? QStringLiteral("(untitled)") : fileName) +
           (marked ? QStringLiteral(" *") : QString());
}

// The species name as the form shows it.
inline QString nameShown(const QWidget* window)
{
    return window->findChild<CleanTextEdit*>(QStringLiteral("lineEditSpecies"))->cleanedHtml();
}

// A change of the species record, which marks the document.
inline void editName(const QWidget* window, const QString& name)
{
    auto* model = window->findChild<SpeciesModel*>();
    QVERIFY(model->setData(model->index(0, SpeciesModel::NameColumn), name));
}

} // namespace MainWindowDriver

#endif // MAINWINDOWDRIVER_H
