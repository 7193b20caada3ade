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

QString shownText(const QAbstractButton* button)
{
    return button ? QString(button->text()).remove(QLatin1Char('&')) : QString();
}

QAbstractButton* buttonOfText(const QMessageBox* box, const QString& text)
{
    const QList<QAbstractButton*> buttons = box->buttons();
    for (QAbstractButton* button : buttons) {
        if (shownText(button) == text)
            return button;
    }
    return nullptr;
}
} // namespace

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answerButton)
    : MessageBoxCatcher(answerButton, QStringList())
{
}

MessageBoxCatcher::MessageBoxCatcher(const QStringList& texts)
    : MessageBoxCatcher(QMessageBox::Ok, texts)
{
}

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answerButton,
                                     const QStringList& texts)
    : answer(answerButton), answerTexts(texts)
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
        QStringList buttonTexts;
        const QList<QAbstractButton*> buttons = box->buttons();
        for (const QAbstractButton* button : buttons)
            buttonTexts.append(shownText(button));
        caught.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                       box->parentWidget(), box->informativeText(), buttonTexts,
                       shownText(box->defaultButton())});
        QAbstractButton* button = nullptr;
        if (answerTexts.isEmpty())
            button = box->button(answer);
        else if (caught.size() <= answerTexts.size())
            button = buttonOfText(box, answerTexts.at(caught.size() - 1));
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
