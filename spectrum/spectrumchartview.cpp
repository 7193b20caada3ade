#include "spectrum/spectrumchartview.h"

#include "spectrum/spectrumplot.h"

#include <QChart>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {
// Distance of the read-out from the view's right and bottom edges.
constexpr int labelInset = 10;
} // namespace

SpectrumChartView::SpectrumChartView(QWidget* parent)
    : QChartView(new QChart(), parent), spectrumPlot(new SpectrumPlot(chart(), this)),
      mousePositionLabel(new QLabel(this))
{
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    mousePositionLabel->setStyleSheet(
        QStringLiteral("background-color: rgba(255, 255, 255, 150); padding: 2px;"));
    mousePositionLabel->setAlignment(Qt::AlignCenter);
    mousePositionLabel->show();
}

void SpectrumChartView::updateMousePositionLabel(const QPointF& value)
{
    mousePositionLabel->setText(
        QStringLiteral("hν: %1, I: %2")
            .arg(QString::number(value.x(), 'f', 4), QString::number(value.y(), 'f', 2)));
    updateLabelPosition();
}

void SpectrumChartView::updateLabelPosition()
{
    mousePositionLabel->adjustSize();
    mousePositionLabel->move(
        std::max(width() - mousePositionLabel->width(), labelInset) - labelInset,
        std::max(height() - mousePositionLabel->height(), labelInset) - labelInset);
}

void SpectrumChartView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base would zoom out one step on a right release; here the right
    // button returns to the range the chart had before any zoom.
    if (event->button() == Qt::RightButton) {
        spectrumPlot->resetView();
        return;
    }
    // The base zooms the axes into the rubber band.
    QChartView::mouseReleaseEvent(event);
    spectrumPlot->followAxes();
}

void SpectrumChartView::mouseMoveEvent(QMouseEvent* event)
{
    // toPoint rounds halves away from zero, to the pixel under the pointer.
    updateMousePositionLabel(spectrumPlot->valueAt(QPointF(event->position().toPoint())));
    // The base draws the rubber band while a zoom is being dragged.
    QChartView::mouseMoveEvent(event);
}

void SpectrumChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    updateLabelPosition();
}
