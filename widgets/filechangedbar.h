#ifndef FILECHANGEDBAR_H
#define FILECHANGEDBAR_H

#include <QFrame>

class QLabel;
class QPushButton;

// A strip above the spectra saying that the open file changed on disk, with
// a button to reload it and one to let the change be. It stays out of the
// way: nothing waits for it, and the user may go on editing.
class FileChangedBar : public QFrame
{
    Q_OBJECT

public:
    explicit FileChangedBar(QWidget* parent = nullptr);

    // Shows the text, with Reload only where there is a file to read.
    void showNotice(const QString& text, bool canReload);

signals:
    void reloadClicked();

private:
    QLabel* label;
    QPushButton* reload;
};

#endif // FILECHANGEDBAR_H
