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
// the species files in the order they were added, the file to write and
// whether it is written compact. It only collects and validates; it reads no
// species file.
class CreateDatabase : public QDialog
{
    Q_OBJECT

public:
    // lastFolder gives the folder the file dialogs start in, the main
    // window's last folder; the dialog never changes it.
    CreateDatabase(QWidget* parent, std::function<QString()> lastFolder);
    ~CreateDatabase() override;

    void setDatabase();
    void setFileList();
    void clearAll();
    // Stays open with a warning while no species file or no database file
    // has been chosen.
    void accept() override;

    QString version() const;
    QString databaseName() const;
    QString title() const;
    QStringList myfiles() const;
    QString createfilename() const;
    bool iscompact() const;

private:
    Ui::CreateDatabase* ui;
    QStringList fileList;
    QString databaseFileName;
    std::function<QString()> lastFolder;
};

#endif // CREATEDATABASE_H
