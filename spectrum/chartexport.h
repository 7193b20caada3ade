#ifndef CHARTEXPORT_H
#define CHARTEXPORT_H

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QChartView;

// The chart of a view as a file for a paper or a slide: a PNG picture of
// any size, or an SVG or PDF drawing whose curve and axes are vector paths
// and whose labels are text. The chart is laid out for the size asked,
// with its fonts at the size they have on screen relative to its width, so
// a picture twice the view's pixels is the view at twice the resolution.
// The view's read-out and rubber band are no part of the chart.
class ChartExport
{
    Q_DECLARE_TR_FUNCTIONS(ChartExport)

public:
    enum class Format
    {
        Png,
        Svg,
        Pdf
    };

    // The largest picture side: a picture of that square takes 256 MiB.
    static constexpr int maxPixels = 8192;

    // The format named by the file's extension, in any letter case.
    static std::optional<Format> formatOf(const QString& path);
    // Twice the pixels of the view.
    static QSize defaultPixels(const QChartView* view);

    static QImage image(QChartView* view, QSize pixels);
    // Writes the chart to path, a picture of pixels for Png and a drawing of
    // the view's size otherwise. False with *errorText naming the file and
    // the reason when it could not be written, the old file then as it was.
    static bool write(QChartView* view, const QString& path, Format format, QSize pixels,
                      QString* errorText);
};

#endif // CHARTEXPORT_H
