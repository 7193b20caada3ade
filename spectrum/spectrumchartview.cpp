#include "spectrum/spectrumchartview.h"

#include "spectrum/numberformat.h"
#include "spectrum/spectrumplot.h"

#include <QChart>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Distance of the read-out from the view's right and bottom edges.
constexpr int labelInset = 10;
// The read-out's decimals: at the least, and the most a double tells.
constexpr int energyDecimals = 4;
constexpr int intensityDecimals = 2;
constexpr int mostReadOutDecimals = 15;
// One notch of the wheel, or one + or -, shows this much less of the range.
constexpr double zoomStep = 1.25;
// A wheel notch as QWheelEvent measures it.
constexpr double notch = 120;
// An arrow key moves the view by this share of the plot.
constexpr double panStep = 0.1;
// A right click this close to the curve, in pixels, picks a point of it.
constexpr double pickRadius = 5;
} // namespace

SpectrumChartView::SpectrumChartView(QWidget* parent)
    : QChartView(new QChart(), parent), spectrumPlot(new SpectrumPlot(chart(), this)),
      mousePositionLabel(new QLabel(this))
{
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    // Keys reach the chart only while it has the focus, taken by a click or
    // Tab, so that the window's text fields keep theirs.
    setFocusPolicy(Qt::StrongFocus);
    mousePositionLabel->setStyleSheet(
        QStringLiteral("background-color: rgba(255, 255, 255, 150); padding: 2px;"));
    mousePositionLabel->setAlignment(Qt::AlignCenter);
    mousePositionLabel->show();
}

void SpectrumChartView::updateMousePositionLabel(const QPointF& value)
{
    // As many decimals as tell one pixel from the next, once zoomed in.
    const QPointF pixel = spectrumPlot->valuePerPixel();
    auto decimals = [](double perPixel, int fewest) {
        if (!std::isfinite(perPixel) || perPixel <= 0)
            return fewest;
        return std::clamp(int(std::ceil(-std::log10(perPixel))), fewest, mostReadOutDecimals);
    };
    mousePositionLabel->setText(
        QStringLiteral("hν: %1, I: %2")
            .arg(QString::number(value.x(), 'f', decimals(pixel.x(), energyDecimals)),
                 QString::number(value.y(), 'f', decimals(pixel.y(), intensityDecimals))));
    updateLabelPosition();
}

void SpectrumChartView::updateLabelPosition()
{
    mousePositionLabel->adjustSize();
    mousePositionLabel->move(
        std::max(width() - mousePositionLabel->width(), labelInset) - labelInset,
        std::max(height() - mousePositionLabel->height(), labelInset) - labelInset);
}

void SpectrumChartView::mousePressEvent(QMouseEvent* event)
{
    // Shift turns the left button's rubber band into a pan.
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier))) {
        panning = true;
        panPosition = event->position();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void SpectrumChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (panning && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        panning = false;
        viewport()->unsetCursor();
        event->accept();
        return;
    }
    // The base would zoom out one step on a right release; here the right
    // button returns to the range the chart had before any zoom, unless it
    // picks a point of the curve.
    if (event->button() == Qt::RightButton) {
        const qsizetype picked = spectrumPlot->pointPickedAt(event->position(), pickRadius);
        if (picked < 0)
            spectrumPlot->resetView();
        else
            offerEnergy(event->position().toPoint(), spectrumPlot->points().at(picked).x());
        event->accept();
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
    if (panning) {
        spectrumPlot->pan(event->position() - panPosition);
        panPosition = event->position();
        event->accept();
        return;
    }
    // The base draws the rubber band while a zoom is being dragged.
    QChartView::mouseMoveEvent(event);
}

void SpectrumChartView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // The value under the pointer stays under it; beside the plot, the
    // nearest value on its edge does.
    const QRectF area = chart()->plotArea();
    const QPointF position(std::clamp(event->position().x(), area.left(), area.right()),
                           std::clamp(event->position().y(), area.top(), area.bottom()));
    const QPointF fixed = spectrumPlot->valueAt(position);
    const double factor = std::pow(zoomStep, -delta / notch);
    if (event->modifiers().testFlag(Qt::ControlModifier))
        spectrumPlot->zoomIntensity(factor, fixed.y());
    else
        spectrumPlot->zoomEnergy(factor, fixed.x());
    event->accept();
}

void SpectrumChartView::keyPressEvent(QKeyEvent* event)
{
    const QRectF area = chart()->plotArea();
    const bool intensity = event->modifiers().testFlag(Qt::ControlModifier);
    auto zoom = [&](double factor) {
        const QPointF centre = spectrumPlot->valueAt(area.center());
        if (intensity)
            spectrumPlot->zoomIntensity(factor, centre.y());
        else
            spectrumPlot->zoomEnergy(factor, centre.x());
    };
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // + without Shift on most keyboards
        zoom(1 / zoomStep);
        break;
    case Qt::Key_Minus:
        zoom(zoomStep);
        break;
    // An arrow shows more of its side: the curve moves the other way.
    case Qt::Key_Left:
        spectrumPlot->pan(QPointF(area.width() * panStep, 0));
        break;
    case Qt::Key_Right:
        spectrumPlot->pan(QPointF(-area.width() * panStep, 0));
        break;
    case Qt::Key_Up:
        spectrumPlot->pan(QPointF(0, area.height() * panStep));
        break;
    case Qt::Key_Down:
        spectrumPlot->pan(QPointF(0, -area.height() * panStep));
        break;
    case Qt::Key_0:
        spectrumPlot->resetView();
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SpectrumChartView::offerEnergy(const QPoint& position, double energy)
{
    // The energy exactly as the point has it, in the fewest digits.
    const QString text = NumberFormat::shortest(energy);
    QMenu menu(this);
    const QAction* adiabatic = menu.addAction(tr("Set AIE to %1 eV").arg(text));
    const QAction* vertical = menu.addAction(tr("Set VIE to %1 eV").arg(text));
    menu.addSeparator();
    const QAction* reset = menu.addAction(tr("Reset Zoom"));
    const QAction* chosen = menu.exec(viewport()->mapToGlobal(position));
    if (chosen == adiabatic || chosen == vertical)
        emit energyPicked(energy, chosen == vertical);
    else if (chosen == reset)
        spectrumPlot->resetView();
}

void SpectrumChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    updateLabelPosition();
}
