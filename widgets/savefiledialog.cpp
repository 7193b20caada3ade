#include "widgets/savefiledialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

QString SaveFileDialog::getSaveFileName(QWidget* parent, const QString& caption,
                                        const QString& start, const QString& filter,
                                        const Completion& complete, QString* selectedFilter)
{
    const QString typed =
        QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter);
    // A name chosen as it is there, an old file to replace, say, stays.
    if (typed.isEmpty() || QFileInfo::exists(typed))
        return typed;
    const QString completed = complete(typed);
    if (completed == typed || !QFileInfo::exists(completed))
        return completed;
    // Worded as the dialog asks for the name typed.
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        parent, caption,
        tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(completed).fileName()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? completed : QString();
}
