#ifndef CREATEDATABASE_H
#define CREATEDATABASE_H

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ui {
class CreateDatabase;
}

// The dialog that gathers what a database is compiled from: the header texts,
// the species files in the order the list shows them (added, dropped on the
// dialog, removed and moved up or down there), the file to write and whether
// it is written compact. It only collects and validates; it reads no species
// file.
class CreateDatabase : public QDialog
{
    Q_OBJECT

public:
    // lastFolder gives the folder the file dialogs start in, the main
    // window's last folder; speciesFolder, when given and not empty, the one
    // "Add species" starts in instead. The dialog never changes either.
    CreateDatabase(QWidget* parent, std::function<QString()> lastFolder,
                   std::function<QString()> speciesFolder = {});
    ~CreateDatabase() override;

    void setDatabase();
    void setFileList();
    void clearAll();
    // Replaces the species files with these, in this order; the header and
    // the database file stay.
    void setFiles(const QStringList& paths);
    // The selected files leave the list, or move one row up (step -1) or
    // down (step 1) together, as far as the ends allow.
    void removeSelectedFiles();
    void moveSelectedFiles(int step);
    // Stays open with a warning while no species file or no database file
    // has been chosen.
    void accept() override;

    QString version() const;
    QString databaseName() const;
    QString title() const;
    QStringList myfiles() const;
    QString createfilename() const;
    bool iscompact() const;

protected:
    // Species files (".json") dropped on the dialog, its list among it, are
    // added at the end in the order of the drag.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The Delete key in the list removes the selected files.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFiles(const QStringList& paths);

    Ui::CreateDatabase* ui;
    QString databaseFileName;
    std::function<QString()> lastFolder;
    std::function<QString()> speciesFolder;
};

#endif // CREATEDATABASE_H
