#include "app/loadprogress.h"

#include <QCoreApplication>

#include <limits>

LoadProgress::LoadProgress(QWidget* parent, const QString& label, int maximum)
    : dialog(label, QCoreApplication::translate("MainWindow", "Cancel"), 0, maximum, parent)
{
    dialog.setWindowTitle(QCoreApplication::translate("MainWindow", "Open"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // Shown here, not by the dialog's own timer.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    const auto cancel = [this] { cancelled = true; };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, cancel);
    QObject::connect(&dialog, &QDialog::rejected, &dialog, cancel);
    clock.start();
}

bool LoadProgress::step(int value)
{
    if (!dialog.isVisible() && clock.elapsed() >= delayMs)
        dialog.show();
    if (dialog.isVisible()) {
        dialog.setValue(value);
        // The dialog runs the events itself only when it showed itself.
        QCoreApplication::processEvents();
    }
    return !cancelled;
}

void LoadProgress::showNow()
{
    dialog.show();
    dialog.setValue(0);
}
