#ifndef SINGLELINETEXTEDIT_H
#define SINGLELINETEXTEDIT_H

#include "widgets/cleantextedit.h"

class QKeyEvent;
class QMimeData;

// A one-line rich-text field: no line breaks, no wrapping, a height that fits one line.
class SingleLineTextEdit : public CleanTextEdit
{
    Q_OBJECT

public:
    explicit SingleLineTextEdit(QWidget* parent = nullptr);

    void adjustHeight();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

#endif // SINGLELINETEXTEDIT_H
