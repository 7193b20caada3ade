#ifndef SPECTRUMCHARTVIEW_H
#define SPECTRUMCHARTVIEW_H

#include <QChartView>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;
class SpectrumPlot;

// The chart of a spectrum window: shows the value under the pointer in a
// label at its bottom-right corner; zooms into a dragged rectangle, with the
// wheel (the intensity with Ctrl) and with + and -; pans with the middle
// button, Shift and the left button, or the arrow keys; resets the zoom with
// 0 and with a right click away from the curve. A right click on the curve
// offers the energy of its nearest point as the species' AIE or VIE.
class SpectrumChartView : public QChartView
{
    Q_OBJECT

public:
    explicit SpectrumChartView(QWidget* parent = nullptr);

    SpectrumPlot* plot() const { return spectrumPlot; }
    void updateMousePositionLabel(const QPointF& value);
    void updateLabelPosition();

signals:
    // The user chose the energy of a point as the AIE or, vertical, the VIE.
    void energyPicked(double energy, bool vertical);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The menu of a right click on the curve, for the energy of the point picked.
    void offerEnergy(const QPoint& position, double energy);

    SpectrumPlot* spectrumPlot;
    QLabel* mousePositionLabel;
    // While a pan is dragged, the position it has reached.
    bool panning = false;
    QPointF panPosition;
};

#endif // SPECTRUMCHARTVIEW_H
