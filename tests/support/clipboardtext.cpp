/*
 * Sets and reads text on Qt's clipboard; set passes on new mime data, which the clipboard owns.
 */
#include "tests/support/clipboardtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void ClipboardText::set(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

QString ClipboardText::get()
{
    return QGuiApplication::clipboard()->text();
}
