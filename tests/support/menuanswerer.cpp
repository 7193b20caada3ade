#include "tests/support/menuanswerer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {
constexpr int pollIntervalMs = 10;

void sendMouse(QMenu* menu, QEvent::Type type, const QPoint& position)
{
    QMouseEvent event(type, position, menu->mapToGlobal(position), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(menu, &event);
}
} // namespace

MenuAnswerer::MenuAnswerer(const QString& entryText) : entry(entryText)
{
    pollTimer.setInterval(pollIntervalMs);
    connect(&pollTimer, &QTimer::timeout, this, &MenuAnswerer::poll);
    pollTimer.start();
}

MenuAnswerer::MenuAnswerer(Dismissing) : MenuAnswerer(QString()) {}

void MenuAnswerer::poll()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return;
    const bool first = seen.isEmpty();
    Menu seenMenu{menu->title(), {}, menu->pos(), menu->parentWidget()};
    QAction* chosen = nullptr;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        seenMenu.entries.append(action->text());
        if (first && !entry.isEmpty() && action->text() == entry)
            chosen = action;
    }
    seen.append(seenMenu);
    if (!chosen) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
        return;
    }
    const QPoint centre = menu->actionGeometry(chosen).center();
    sendMouse(menu, QEvent::MouseButtonPress, centre);
    sendMouse(menu, QEvent::MouseButtonRelease, centre);
}
