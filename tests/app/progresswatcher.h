#ifndef PROGRESSWATCHER_H
#define PROGRESSWATCHER_H

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// While it lives, watches for the window's progress dialog: records each
// label it shows and, when told to, presses its Cancel once it shows that
// label. The save prompt is answered with Discard, any other box with Ok.
// Its own timer runs on the window's events, so its count of looks before
// the first progress shows whether those ran in the meantime.
class ProgressWatcher : public QObject
{
public:
    explicit ProgressWatcher(const QString& cancelAt = QString()) : cancelAt(cancelAt)
    {
        pollTimer.setInterval(10);
        connect(&pollTimer, &QTimer::timeout, this, &ProgressWatcher::poll);
        pollTimer.start();
    }

    const QStringList& labels() const { return seen; }
    const QStringList& boxes() const { return boxTexts; }
    int looksBeforeProgress() const { return looksBefore; }

private:
    void poll()
    {
        if (seen.isEmpty())
            ++looksBefore;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* discard = box->button(QMessageBox::Discard)) {
                discard->click();
                return;
            }
            boxTexts.append(box->text());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (seen.isEmpty() || seen.last() != dialog->labelText())
                seen.append(dialog->labelText());
            if (!cancelAt.isEmpty() && dialog->labelText() == cancelAt)
                dialog->findChild<QPushButton*>()->click();
        }
    }

    const QString cancelAt;
    QTimer pollTimer;
    QStringList seen;
    QStringList boxTexts;
    int looksBefore = 0;
};

#endif // PROGRESSWATCHER_H
