#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QTextCharFormat>

class QDataWidgetMapper;
class QJsonObject;
class QNetworkAccessManager;
class SpeciesModel;
class SpectrumWindow;

namespace Ui {
class MainWindow;
}

// The editor's one top-level window: owns the species record, the binding of
// the species form to it, the spectrum sub-windows and the state of the open
// document.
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

private slots:
    void applySubscript();
    void applySuperscript();
    void applyTextFormatting(QTextCharFormat::VerticalAlignment alignment);
    void createNewSpectrumWindow();
    void deleteCurrentSpectrum();

private:
    void setupMapper();
    void updateImageFromSpecies();

    // Spectrum sub-windows, spectrum files and the clipboard
    // (mainwindow_spectra.cpp).
    bool loadJSONSpectrum();
    void saveSpectrumToFile();
    void copySpectrumToClipboard();
    void pasteSpectrumFromClipboard();
    void createNewSpectrumWindow(const QJsonObject& json);
    void addSpectrumWindowToMdiArea(SpectrumWindow* window);
    SpectrumWindow* activeSpectrumWindow() const;

    Ui::MainWindow* ui;
    QNetworkAccessManager* networkManager;
    SpeciesModel* speciesModel;
    QDataWidgetMapper* mapper;
    QString currentFilePath;
    bool isModified;
};

#endif // MAINWINDOW_H
