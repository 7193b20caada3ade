#ifndef COMPENDIUMDOCK_H
#define COMPENDIUMDOCK_H

#include <QDockWidget>
#include <QString>
#include <QStringList>

class CompendiumFilter;
class CompendiumModel;
class QLabel;
class QLineEdit;
class QTreeView;

// The species files of a folder, as a list beside the form: the open file's
// folder, or one the user picks. The list fills only while the dock is
// shown; Enter or a double click asks for the file to be opened.
class CompendiumDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit CompendiumDock(QWidget* parent = nullptr);

    // The open file: its folder is listed and its row marked.
    void followFile(const QString& path);
    // Lists this folder until the next file opened elsewhere.
    void showFolder(const QString& folder);

    CompendiumModel* model() const { return compendium; }
    CompendiumFilter* filter() const { return filtered; }
    // The files of the rows shown, filtered and in their shown order.
    QStringList shownFiles() const;

signals:
    void openRequested(const QString& path);
    // The user asked for a database of the files shown.
    void databaseRequested(const QStringList& files);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickFolder();
    void showProgress(int done, int total);
    // Gives the model the folder wanted once the dock is shown.
    void applyFolder();

    CompendiumModel* compendium;
    CompendiumFilter* filtered;
    QLineEdit* filterEdit;
    QTreeView* view;
    QLabel* progress;
    QString wantedFolder;
    QString openPath;
};

#endif // COMPENDIUMDOCK_H
