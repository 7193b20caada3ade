#ifndef SPECTRUMWINDOW_H
#define SPECTRUMWINDOW_H

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QDataWidgetMapper;
class QPaintEvent;
class SpectrumModel;

namespace Ui {
class SpectrumWindow;
}

// Edits one spectrum: its metadata form bound to a SpectrumModel, its point
// text and its chart. Once it is built it tells of every change the user
// makes, by its signals: building it, which writes its creation date and
// type, is no change, as the window may never join a document (a cancelled
// open). Changes made through setSpectrumType, setLineSpectrum and the
// model's restorePointText, as undo makes them, are not told.
class SpectrumWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SpectrumWindow(QWidget* parent);
    SpectrumWindow(const QJsonObject& json, QWidget* parent);
    ~SpectrumWindow() override;

    QJsonObject toJson() const;
    bool isSimulation() const;
    void updateChart();
    SpectrumModel* spectrumModel() const { return model; }

    int spectrumType() const;
    void setSpectrumType(int type);
    bool isLineSpectrum() const;
    void setLineSpectrum(bool lineSpectrum);

    void initializeMappings();
    void setupMapper(int type);

signals:
    // A field other than the type and the line-spectrum box reached the model.
    void fieldEdited();
    // The user chose another type, or ticked or cleared the box.
    void typeChosen(int oldType, int newType);
    void lineSpectrumChosen(bool lineSpectrum);
    // The user picked the energy of a point of the chart as the species'
    // AIE or, vertical, its VIE.
    void energyPicked(double energy, bool vertical);

public slots:
    void onSpectrumTypeChanged(int index);
    void updateWindowTitle();
    void onButtonCommaToDotClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One binding of a form widget to a model column; the three shared
    // fields have one record per type group.
    struct WidgetMapping
    {
        QWidget* widget;
        int section;
        bool forSimulation;
        bool forExperiment;
        const char* propertyName;
    };

    // Builds the window, with the record when one is given.
    SpectrumWindow(const QJsonObject* record, QWidget* parent);
    // From now on every change of the user's is told.
    void reportChanges();

    Ui::SpectrumWindow* ui;
    SpectrumModel* model;
    QDataWidgetMapper* mapper;
    bool isUpdating;
    // Set while a change comes from outside, which is not told.
    bool isRestoring = false;
    // Points not yet drawn, held back while the window was hidden.
    bool chartStale;
    QObject* spy;
    QList<WidgetMapping> mappings;
};

#endif // SPECTRUMWINDOW_H
