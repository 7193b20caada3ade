/*
 * Builds one bar that starts hidden and is reused for each notice, passing a Reload click on as a
 * signal and handling Ignore itself.
 */
#include "widgets/filechangedbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FileChangedBar::FileChangedBar(QWidget* parent)
    : QFrame(parent), label(new QLabel(this)), reload(new QPushButton(tr("Reload"), this))
{
    setObjectName(QStringLiteral("fileChangedBar"));
    setFrameShape(QFrame::StyledPanel);
    // The colours of a tool tip: set apart from the document in any theme.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    label->setObjectName(QStringLiteral("fileChangedText"));
    // The label's default format would guess, and could take a notice containing tags for rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    reload->setObjectName(QStringLiteral("buttonReload"));
    auto* ignore = new QPushButton(tr("Ignore"), this);
    ignore->setObjectName(QStringLiteral("buttonIgnore"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label, 1);
    layout->addWidget(reload);
    layout->addWidget(ignore);

    // Unlike Ignore, this leaves the bar showing; hiding it is up to the signal's receiver.
    connect(reload, &QPushButton::clicked, this, &FileChangedBar::reloadClicked);
    connect(ignore, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void FileChangedBar::showNotice(const QString& text, bool canReload)
{
    label->setText(text);
    // Set either way, as an earlier notice may have left the button hidden.
    reload->setVisible(canReload);
    show();
}
