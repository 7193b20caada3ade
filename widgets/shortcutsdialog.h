#ifndef SHORTCUTSDIALOG_H
#define SHORTCUTSDIALOG_H

#include <QDialog>

class QMainWindow;

// The keyboard shortcuts of a main window, as its actions have them when the
// dialog is made: one row per action with a shortcut, saying where it is
// (its menu, or the tool bar), what it is called and its keys in the
// platform's words. Nothing in it is written by hand, so it cannot fall
// behind the actions.
class ShortcutsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShortcutsDialog(const QMainWindow* window, QWidget* parent = nullptr);
};

#endif // SHORTCUTSDIALOG_H
