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
// or Discard for the save prompt), else with its Ok button, so that code
// showing a box runs to its end under test. Given button texts, it answers
// the boxes in turn with the button of each text instead (the save prompt's
// "Save", then "Overwrite"), and any box after them with Ok. File dialogs are left to a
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
        QString informativeText;
        // Without mnemonic marks.
        QStringList buttonTexts;
        QString defaultButtonText;
    };

    explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);
    explicit MessageBoxCatcher(const QStringList& answerTexts);

    const QList<Box>& boxes() const { return caught; }

private:
    MessageBoxCatcher(QMessageBox::StandardButton answer, const QStringList& answerTexts);
    void poll();

    const QMessageBox::StandardButton answer;
    const QStringList answerTexts;
    QTimer pollTimer;
    QList<Box> caught;
};

#endif // MESSAGEBOXCATCHER_H
