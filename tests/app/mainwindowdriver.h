#ifndef MAINWINDOWDRIVER_H
#define MAINWINDOWDRIVER_H

#include "spectrum/spectrumwindow.h"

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

} // namespace MainWindowDriver

#endif // MAINWINDOWDRIVER_H
