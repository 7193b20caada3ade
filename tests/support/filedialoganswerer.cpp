#include "tests/support/filedialoganswerer.h"

#include <QApplication>
#include <QDialog>

namespace {
constexpr int pollIntervalMs = 10;
}

int FileDialogAnswerer::aliveCount = 0;

FileDialogAnswerer::FileDialogAnswerer(const QString& path) : FileDialogAnswerer(true, path) {}

namespace {
// The dialog's name field takes several files by their quoted names.
QString selection(const QStringList& paths)
{
    if (paths.size() == 1)
        return paths.constFirst();
    return QLatin1Char('"') + paths.join(QStringLiteral("\" \"")) + QLatin1Char('"');
}
} // namespace

FileDialogAnswerer::FileDialogAnswerer(const QStringList& paths)
    : FileDialogAnswerer(true, selection(paths))
{
}

FileDialogAnswerer::FileDialogAnswerer(Cancelling) : FileDialogAnswerer(false, QString()) {}

FileDialogAnswerer::FileDialogAnswerer(bool accept, const QString& selectedPath)
    : accepting(accept), path(selectedPath)
{
    ++aliveCount;
    pollTimer.setInterval(pollIntervalMs);
    connect(&pollTimer, &QTimer::timeout, this, &FileDialogAnswerer::poll);
    pollTimer.start();
}

FileDialogAnswerer::~FileDialogAnswerer()
{
    --aliveCount;
}

void FileDialogAnswerer::poll()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    const bool first = seen.isEmpty();
    seen.append({dialog->windowTitle(), dialog->directory().absolutePath(), dialog->nameFilters(),
                 dialog->acceptMode(), dialog->parentWidget(), dialog->fileMode(),
                 dialog->options()});
    if (!first || !accepting) {
        dialog->reject();
        return;
    }
    // selectFile leaves the name field alone while it has the focus, which it
    // has once the dialog is active.
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(path);
    // The dialog's own accept would check the path (existence, overwrite
    // prompt); the test has chosen it, including paths that must fail later.
    dialog->QDialog::accept();
}
