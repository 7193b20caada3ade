#ifndef FILEDIALOGANSWERER_H
#define FILEDIALOGANSWERER_H

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// While it lives, answers the next file dialog that becomes the active modal
// widget as a user would: selects the given path and accepts, or cancels.
// Every file dialog after that one is cancelled, so a test never hangs on an
// unexpected dialog. Create it before the call that opens the dialog.
class FileDialogAnswerer : public QObject
{
public:
    enum Cancelling
    {
        Cancel
    };

    struct Dialog
    {
        QString title;
        QString folder;
        QStringList nameFilters;
        QFileDialog::AcceptMode acceptMode;
        QPointer<QWidget> parent;
        QFileDialog::FileMode fileMode;
        QFileDialog::Options options;
    };

    explicit FileDialogAnswerer(const QString& path);
    // Selects several files at once, as a user does in a dialog for one or
    // more existing files; a single path is selected as above.
    explicit FileDialogAnswerer(const QStringList& paths);
    explicit FileDialogAnswerer(Cancelling);
    ~FileDialogAnswerer() override;

    // Every file dialog seen, in order; the first is the one answered.
    const QList<Dialog>& dialogs() const { return seen; }

    // A MessageBoxCatcher leaves file dialogs alone while an answerer lives.
    static bool isAnyAlive() { return aliveCount > 0; }

private:
    FileDialogAnswerer(bool accept, const QString& selectedPath);
    void poll();

    static int aliveCount;

    const bool accepting;
    const QString path;
    QTimer pollTimer;
    QList<Dialog> seen;
};

#endif // FILEDIALOGANSWERER_H
