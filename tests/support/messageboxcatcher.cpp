#include "tests/support/messageboxcatcher.h"

#include "tests/support/filedialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QProgressDialog>

namespace {
constexpr int pollIntervalMs = 10;
}

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answerButton)
    : answer(answerButton)
{
    pollTimer.setInterval(pollIntervalMs);
    connect(&pollTimer, &QTimer::timeout, this, &MessageBoxCatcher::poll);
    pollTimer.start();
}

void MessageBoxCatcher::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        caught.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                       box->parentWidget()});
        QAbstractButton* button = box->button(answer);
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (button)
            button->click();
        else
            box->reject();
        return;
    }
    if (qobject_cast<QFileDialog*>(modal) && FileDialogAnswerer::isAnyAlive())
        return;
    // A slow load's progress goes away on its own; rejecting it would cancel the load.
    if (qobject_cast<QProgressDialog*>(modal))
        return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}
