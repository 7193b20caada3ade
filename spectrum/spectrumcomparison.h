#ifndef SPECTRUMCOMPARISON_H
#define SPECTRUMCOMPARISON_H

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QCheckBox;
class QEvent;
class QLineSeries;
class QValueAxis;
class SpectrumWindow;

// Spectra overlaid in one chart, each in a colour of its own and named in
// the legend by its title as plain text, optionally each scaled to its own
// maximum. It follows every change of the spectra it shows, of their points,
// titles and line-spectrum boxes, and lets a spectrum go when it is
// destroyed. It shows the spectra and changes none of them: it belongs to no
// document and is saved nowhere.
class SpectrumComparison : public QWidget
{
    Q_OBJECT

public:
    explicit SpectrumComparison(QWidget* parent = nullptr);
    ~SpectrumComparison() override;

    // The spectra shown, in this order.
    void setSpectra(const QList<SpectrumWindow*>& spectra);
    // One more, shown at index among them.
    void insertSpectrum(int index, SpectrumWindow* spectrum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What one spectrum draws: its real points, scaled when the box is
    // ticked, whether they are in energy order, and how (as a curve or as
    // sticks).
    struct Entry
    {
        SpectrumWindow* spectrum = nullptr;
        QLineSeries* series = nullptr;
        QList<QPointF> points;
        bool ascending = true;
        bool lineSpectrum = false;
    };

    void watch(SpectrumWindow* spectrum);
    void forget(QObject* spectrum);
    void takeUp(Entry* entry) const;
    qsizetype indexOf(const QObject* spectrum) const;
    // The series again, one a spectrum in the order of the spectra, each in
    // the colour of its place.
    void buildSeries();
    // Every point of every spectrum in view, and each drawn for it.
    void showAll();
    // The ranges in view, in the spectra's units, with ticks on round
    // numbers, and every spectrum drawn for them.
    void setView(double energyLow, double energyHigh, double intensityLow, double intensityHigh);
    void followAxesLater();
    void drawAll() const;

    QChart* chart;
    QChartView* view;
    QCheckBox* scaleBox;
    QValueAxis* axisX;
    QValueAxis* axisY;
    QList<Entry> entries;
    // What a value of the axes stands for: the axes show the values over a
    // power of ten where their ticks take one.
    double energyScale = 1;
    double intensityScale = 1;
    // Set while the view is set here, not zoomed by the user.
    bool settingView = false;
    bool followPending = false;
};

#endif // SPECTRUMCOMPARISON_H
