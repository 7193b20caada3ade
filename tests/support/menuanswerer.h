#ifndef MENUANSWERER_H
#define MENUANSWERER_H

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// While it lives, answers the next popup menu as a user would: clicks its
// entry of the given text, or dismisses it with Escape. Every menu after the
// first is dismissed, so a test never hangs on an unexpected one. Create it
// before the call that opens the menu.
class MenuAnswerer : public QObject
{
public:
    enum Dismissing
    {
        Dismiss
    };

    struct Menu
    {
        QString title;
        QStringList entries;
        QPoint position;
        QPointer<QWidget> parent;
    };

    explicit MenuAnswerer(const QString& entry);
    explicit MenuAnswerer(Dismissing);

    // Every menu seen, in order; the first is the one answered.
    const QList<Menu>& menus() const { return seen; }

private:
    void poll();

    const QString entry;
    QTimer pollTimer;
    QList<Menu> seen;
};

#endif // MENUANSWERER_H
