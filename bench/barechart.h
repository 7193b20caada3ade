#ifndef BARECHART_H
#define BARECHART_H

// What the floors of the window benchmarks draw: a chart set up as the
// spectrum window sets up its own, and the range of the points it shows.

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QValueAxis>

#include <algorithm>

// The smallest rectangle holding the points: the ranges the window's axes get.
inline QRectF pointBounds(const QList<QPointF>& points)
{
    QPointF low = points.first();
    QPointF high = low;
    for (const QPointF& point : points) {
        low = QPointF(std::min(low.x(), point.x()), std::min(low.y(), point.y()));
        high = QPointF(std::max(high.x(), point.x()), std::max(high.y(), point.y()));
    }
    return QRectF(low, high);
}

// The chart shown at the size of the window's chart, with the axis ranges
// the window gives it for points within bounds.
struct BareChart
{
    BareChart(const QRectF& bounds, const QSize& size)
    {
        auto* chart = new QChart();
        chart->legend()->hide();
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        chart->setBackgroundRoundness(0);
        auto* axisX = new QValueAxis();
        axisX->setTitleText(QStringLiteral("hν / eV"));
        axisX->setLabelFormat(QStringLiteral("%.2f"));
        axisX->setRange(bounds.left(), bounds.right());
        auto* axisY = new QValueAxis();
        axisY->setTitleText(QStringLiteral("Intensity / arb. unit"));
        axisY->setLabelFormat(QStringLiteral("%.2f"));
        axisY->setRange(bounds.top(), bounds.bottom());
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        series = new QLineSeries();
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        view.setChart(chart);
        view.setRenderHint(QPainter::Antialiasing);
        view.setRubberBand(QChartView::RectangleRubberBand);
        view.resize(size);
        view.show();
    }

    QChartView view;
    QLineSeries* series = nullptr;
};

#endif // BARECHART_H
