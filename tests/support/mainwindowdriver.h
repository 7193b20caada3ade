#ifndef MAINWINDOWDRIVER_H
#define MAINWINDOWDRIVER_H

#include <QList>
#include <QString>

class QWidget;
class SpectrumWindow;

// What the main-window tests do to the window as a user would: start an
// action by its object name, and see the spectrum windows it holds. Only the
// object names of the window's actions and widgets are relied on.
namespace MainWindowDriver {

// A save it starts runs on in the background; it returns once the save is
// over and its outcome shown, so that what follows sees it.
void trigger(QWidget* window, const char* action);

// Returns once the window's save running in the background, if any, is over.
void waitForSave(const QWidget* window);

// In creation order; tabs that are no spectrum are left out.
QList<SpectrumWindow*> spectrumWindows(const QWidget* window);

// The title for a file name ("(untitled)" for none), with the modified mark
// when marked.
QString title(const QString& fileName, bool marked = false);

// The species name as the form shows it.
QString nameShown(const QWidget* window);

// A change of the species record, which marks the document.
void editName(const QWidget* window, const QString& name);

} // namespace MainWindowDriver

#endif // MAINWINDOWDRIVER_H
