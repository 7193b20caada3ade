// Subscript and superscript on the selection of whichever rich-text field
// has the focus, in the species form or in a spectrum window.

#include "app/mainwindow.h"

#include "widgets/cleantextedit.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextCursor>

void MainWindow::applySubscript()
{
    applyTextFormatting(QTextCharFormat::AlignSubScript);
}

void MainWindow::applySuperscript()
{
    applyTextFormatting(QTextCharFormat::AlignSuperScript);
}

void MainWindow::applyTextFormatting(QTextCharFormat::VerticalAlignment alignment)
{
    auto* field = qobject_cast<CleanTextEdit*>(QApplication::focusWidget());
    if (!field) {
        QMessageBox::warning(this, tr("No Text Field Focused"),
                             tr("Please focus on a text field to apply formatting."));
        return;
    }
    QTextCursor cursor = field->textCursor();
    if (!cursor.hasSelection()) {
        QMessageBox::information(this, tr("No Selection"), tr("Please select text to format."));
        return;
    }

    // One decision for the whole selection, taken at the cursor: the
    // command toggles what the user sees where the selection ended.
    QTextCharFormat format;
    format.setVerticalAlignment(cursor.charFormat().verticalAlignment() == alignment
                                    ? QTextCharFormat::AlignNormal
                                    : alignment);
    // Each run adds its tags to the field's text.
    field->editWithinLimit([&cursor, &format] { cursor.mergeCharFormat(format); });
    field->setTextCursor(cursor);
}
