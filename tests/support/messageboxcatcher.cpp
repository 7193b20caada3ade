#include "tests/support/messageboxcatcher.h"

#include "tests/support/filedialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>

namespace {
constexpr int pollIntervalMs = 10;
}

MessageBoxCatcher::MessageBoxCatcher()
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
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
        return;
    }
    if (qobject_cast<QFileDialog*>(modal) && FileDialogAnswerer::isAnyAlive())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}
