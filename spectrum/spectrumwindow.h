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
// text and its chart. Created with the main window as parent, whose document
// it marks modified on every change once it is built: building it, which
// writes its creation date and type, is no change of the document, which the
// window may never join (a cancelled open).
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

    void initializeMappings();
    void setupMapper(int type);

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
    // From now on every change marks the main window's document modified.
    void reportChangesTo(QWidget* parent);
    void setupChart();

    Ui::SpectrumWindow* ui;
    SpectrumModel* model;
    QDataWidgetMapper* mapper;
    bool isUpdating;
    // Points not yet drawn, held back while the window was hidden.
    bool chartStale;
    QObject* spy;
    QList<WidgetMapping> mappings;
};

#endif // SPECTRUMWINDOW_H
