#include "spectrum/chartexport.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <functional>

namespace {
// Lays the chart out at size, lets paint draw it at that size, and lays it
// out again as it was.
void paintAtSize(QChartView* view, QSizeF size, const std::function<void(QChart*)>& paint)
{
    QChart* const chart = view->chart();
    const QRectF old = chart->geometry();
    chart->setGeometry(QRectF(old.topLeft(), size));
    if (chart->layout())
        chart->layout()->activate();
    paint(chart);
    chart->setGeometry(old);
    if (chart->layout())
        chart->layout()->activate();
}

// The part of the segment from a to b inside the rectangle (Liang and
// Barsky), false when none is.
bool clipSegment(const QRectF& rect, QPointF* a, QPointF* b)
{
    const QPointF d = *b - *a;
    double low = 0;
    double high = 1;
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[] = {a->x() - rect.left(), rect.right() - a->x(), a->y() - rect.top(),
                        rect.bottom() - a->y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            low = std::max(low, t);
        else
            high = std::min(high, t);
        if (low > high)
            return false;
    }
    const QPointF start = *a;
    *a = start + low * d;
    *b = start + high * d;
    return true;
}

// The curve of the series in scene coordinates, cut at the plot's edges:
// one subpath for each run of it in view.
QPainterPath curvePath(QChart* chart, QLineSeries* series)
{
    const QRectF plot = chart->plotArea();
    QPainterPath path;
    const QList<QPointF> points = series->points();
    bool open = false;
    for (qsizetype i = 1; i < points.size(); ++i) {
        QPointF a = chart->mapToPosition(points[i - 1], series);
        QPointF b = chart->mapToPosition(points[i], series);
        const QPointF end = b;
        if (!clipSegment(plot, &a, &b)) {
            open = false;
            continue;
        }
        if (!open)
            path.moveTo(chart->mapToScene(a));
        path.lineTo(chart->mapToScene(b));
        open = b == end;
    }
    return path;
}

void render(QChart* chart, QPainter* painter, const QRectF& target)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    chart->scene()->render(painter, target, chart->geometry(), Qt::IgnoreAspectRatio);
}

// A drawing gets each curve as one path of its own, cut at the plot's
// edges: the chart draws a curve a segment at a time, clipped by the
// painter, which a drawing does not keep.
void renderDrawing(QChart* chart, QPainter* painter, const QRectF& target)
{
    QList<QLineSeries*> curves;
    for (QAbstractSeries* series : chart->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        if (line && line->isVisible()) {
            curves.append(line);
            line->setVisible(false);
        }
    }
    render(chart, painter, target);
    const QRectF source = chart->sceneBoundingRect();
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / source.width(), target.height() / source.height());
    painter->translate(-source.topLeft());
    for (QLineSeries* curve : curves) {
        painter->setPen(curve->pen());
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(curvePath(chart, curve));
        curve->setVisible(true);
    }
    painter->restore();
}

QSizeF viewSize(const QChartView* view)
{
    return QSizeF(view->chart()->size()).expandedTo(QSizeF(1, 1));
}
} // namespace

std::optional<ChartExport::Format> ChartExport::formatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

QSize ChartExport::defaultPixels(const QChartView* view)
{
    return (viewSize(view) * 2).toSize().boundedTo(QSize(maxPixels, maxPixels));
}

QImage ChartExport::image(QChartView* view, QSize pixels)
{
    // As wide as the view in the chart's own units, as high as the picture
    // asks: the fonts keep their share of the width.
    const double scale = pixels.width() / viewSize(view).width();
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    paintAtSize(view, QSizeF(pixels) / scale, [&picture](QChart* chart) {
        QPainter painter(&picture);
        render(chart, &painter, QRectF(QPointF(0, 0), picture.size()));
    });
    return picture;
}

bool ChartExport::write(QChartView* view, const QString& path, Format format, QSize pixels,
                        QString* errorText)
{
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        if (errorText)
            *errorText = tr("Could not write %1: %2").arg(path, reason);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    const QSizeF size = viewSize(view);
    switch (format) {
    case Format::Png:
        if (!image(view, pixels).save(&file, "PNG"))
            return fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                             : tr("the picture was not made"));
        break;
    case Format::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size.toSize());
        generator.setViewBox(QRectF(QPointF(0, 0), size));
        generator.setTitle(view->chart()->title());
        paintAtSize(view, size, [&](QChart* chart) {
            QPainter painter(&generator);
            renderDrawing(chart, &painter, QRectF(QPointF(0, 0), size));
        });
        break;
    }
    case Format::Pdf: {
        // A page of the chart's size, one point a pixel of the view.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(size, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        writer.setCreator(QCoreApplication::applicationName());
        paintAtSize(view, size, [&](QChart* chart) {
            QPainter painter(&writer);
            renderDrawing(chart, &painter, QRectF(0, 0, writer.width(), writer.height()));
        });
        break;
    }
    }
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (!file.commit()) {
        if (errorText)
            *errorText = tr("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
