#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>

class QDataWidgetMapper;
class QNetworkAccessManager;
class SpeciesModel;

namespace Ui {
class MainWindow;
}

// The editor's one top-level window: owns the species record, the binding of
// the species form to it, and the state of the open document.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void updateWindowTitle(bool modified);
    void setlastfolder(const QString& filePath);
    QString lastfolder();

public slots:
    void setModified();

private:
    void setupMapper();
    void updateImageFromSpecies();

    Ui::MainWindow* ui;
    QNetworkAccessManager* networkManager;
    SpeciesModel* speciesModel;
    QDataWidgetMapper* mapper;
    QString currentFilePath;
    bool isModified;
};

#endif // MAINWINDOW_H
