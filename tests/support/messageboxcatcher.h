#ifndef MESSAGEBOXCATCHER_H
#define MESSAGEBOXCATCHER_H

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// While it lives, records every message box that becomes the active modal
// widget and closes it with the given button where the box has one (Cancel
// or Discard for the save prompt, or a button of the box's own given by its
// text), else with its Ok button, else rejects it, so that code showing a box
// runs to its end under test. File dialogs are left to a
// FileDialogAnswerer while one lives, and a slow load's progress to itself; any
// other modal widget is rejected, so nothing hangs.
class MessageBoxCatcher : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QPointer<QWidget> parent;
        // The texts of all buttons, in the order the box holds them, and of its default one.
        QStringList buttonTexts;
        QString defaultButtonText;
    };

    explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);
    explicit MessageBoxCatcher(const QString& answerText);

    const QList<Box>& boxes() const { return caught; }

private:
    MessageBoxCatcher(QMessageBox::StandardButton answer, const QString& answerText);
    void poll();

    const QMessageBox::StandardButton answer;
    const QString answerText;
    QTimer pollTimer;
    QList<Box> caught;
};

#endif // MESSAGEBOXCATCHER_H
