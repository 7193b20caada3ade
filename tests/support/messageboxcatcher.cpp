#include "tests/support/messageboxcatcher.h"

#include "tests/support/filedialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>

namespace {
constexpr int pollIntervalMs = 10;
}

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answerButton)
    : MessageBoxCatcher(answerButton, QString())
{
}

MessageBoxCatcher::MessageBoxCatcher(const QString& answerButtonText)
    : MessageBoxCatcher(QMessageBox::NoButton, answerButtonText)
{
}

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answerButton,
                                     const QString& answerButtonText)
    : answer(answerButton), answerText(answerButtonText)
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
        const QList<QAbstractButton*> buttons = box->buttons();
        QStringList texts;
        QAbstractButton* button = answerText.isEmpty() ? box->button(answer) : nullptr;
        for (QAbstractButton* candidate : buttons) {
            texts << candidate->text();
            if (!answerText.isEmpty() && candidate->text() == answerText)
                button = candidate;
        }
        caught.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                       box->parentWidget(), texts,
                       box->defaultButton() ? box->defaultButton()->text() : QString()});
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
