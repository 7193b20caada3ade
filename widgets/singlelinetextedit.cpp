#include "widgets/singlelinetextedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

SingleLineTextEdit::SingleLineTextEdit(QWidget* parent) : CleanTextEdit(parent)
{
    // Insertions stay plain text all the same: insertFromMimeData takes only the text.
    setAcceptRichText(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    setStyleSheet(QStringLiteral("background-color: white; border: 1px solid gray; padding: 2px;"));
    adjustHeight();
}

void SingleLineTextEdit::adjustHeight()
{
    // The document never wraps, so its height is already that at its ideal
    // width; QTextDocument::adjustSize() would lay out all of it four times
    // over to find that width, seconds a megabyte on every key.
    setFixedHeight(static_cast<int>(document()->size().height()) + 5);
}

void SingleLineTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Left to the parent, so a form can react to Return while no line break is typed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    CleanTextEdit::keyPressEvent(event);
    adjustHeight();
}

void SingleLineTextEdit::insertFromMimeData(const QMimeData* source)
{
    // The cursor's own format is kept, so text pasted into a subscript run stays subscript.
    const QString text = source->text().simplified();
    editWithinLimit([this, &text] { textCursor().insertText(text); }, text.size());
    adjustHeight();
}
