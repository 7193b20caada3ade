#ifndef SPECTRUMCHARTVIEW_H
#define SPECTRUMCHARTVIEW_H

#include <QChartView>

class QLabel;
class QMouseEvent;
class QResizeEvent;
class SpectrumPlot;

// The chart of a spectrum window: shows the value under the pointer in a
// label at its bottom-right corner, zooms into a dragged rectangle and resets
// the zoom on a right click.
class SpectrumChartView : public QChartView
{
    Q_OBJECT

public:
    explicit SpectrumChartView(QWidget* parent = nullptr);

    SpectrumPlot* plot() const { return spectrumPlot; }
    void updateMousePositionLabel(const QPointF& value);
    void updateLabelPosition();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SpectrumPlot* spectrumPlot;
    QLabel* mousePositionLabel;
};

#endif // SPECTRUMCHARTVIEW_H
