#include "spectrum/spectrumcomparison.h"

#include "spectrum/axisticks.h"
#include "spectrum/pointdecimation.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QColor>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Colours told apart side by side, also by most readers with a colour
// vision deficiency; the ninth spectrum takes the first again.
constexpr QRgb seriesColours[] = {0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7,
                                  0xe69f00, 0x56b4e9, 0x000000, 0x8c510a};

// The sticks of line spectra stand inside the frame.
constexpr double stickMargin = 0.02;

// The length of an axis that is not laid out yet, in pixels.
constexpr int unlaidWidth = 600;
constexpr int unlaidHeight = 300;

// How much of a title the legend reads, and how much of it it shows.
constexpr qsizetype titleRead = 2000;
constexpr qsizetype nameShown = 60;

// Each point as a stick up from the zero baseline and down again.
QList<QPointF> sticks(const QList<QPointF>& points)
{
    QList<QPointF> drawn;
    drawn.reserve(3 * points.size());
    for (const QPointF& point : points) {
        drawn.append(QPointF(point.x(), 0));
        drawn.append(point);
        drawn.append(QPointF(point.x(), 0));
    }
    return drawn;
}

QString titleOf(const SpectrumWindow* spectrum)
{
    const SpectrumModel* model = spectrum->spectrumModel();
    return model->index(0, SpectrumModel::TitleColumn).data(Qt::EditRole).toString();
}
// A title as the legend names it: plain text on one line, shortened where it
// is long.
QString legendName(const QString& title)
{
    // Only the start of a long title is read: a field may hold a megabyte,
    // which takes seconds to read as rich text.
    QString name = QTextDocumentFragment::fromHtml(title.left(titleRead)).toPlainText();
    for (QChar& c : name) {
        if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar::Nbsp)
            c = u' ';
    }
    name = name.simplified();
    if (name.size() > nameShown)
        name = name.left(nameShown - 1) + QStringLiteral("…");
    return name.isEmpty() ? SpectrumComparison::tr("(untitled)") : name;
}
} // namespace

SpectrumComparison::SpectrumComparison(QWidget* parent)
    : QWidget(parent), chart(new QChart()), view(new QChartView(chart, this)),
      scaleBox(new QCheckBox(tr("Scale each to its maximum"), this)), axisX(new QValueAxis()),
      axisY(new QValueAxis())
{
    view->setObjectName(QStringLiteral("chartComparison"));
    scaleBox->setObjectName(QStringLiteral("checkBoxScaleToMaximum"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scaleBox);
    layout->addWidget(view, 1);

    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    view->setRenderHint(QPainter::Antialiasing);
    view->setRubberBand(QChartView::RectangleRubberBand);
    view->viewport()->installEventFilter(this);

    // A zoom shows the points of its range, few enough of them all real
    // ones, with ticks for it; a chart of another size gets ticks for that.
    // Taken up once the chart has set both ranges.
    for (QValueAxis* axis : {axisX, axisY}) {
        connect(axis, &QValueAxis::rangeChanged, this, [this] {
            if (!settingView)
                followAxesLater();
        });
    }
    connect(chart, &QChart::plotAreaChanged, this, &SpectrumComparison::followAxesLater);
    connect(scaleBox, &QCheckBox::toggled, this, [this] {
        for (Entry& entry : entries)
            takeUp(&entry);
        showAll();
    });
}

SpectrumComparison::~SpectrumComparison()
{
    // The spectra outlive it; none reports back.
    for (const Entry& entry : std::as_const(entries)) {
        entry.spectrum->disconnect(this);
        entry.spectrum->spectrumModel()->disconnect(this);
    }
}

void SpectrumComparison::setSpectra(const QList<SpectrumWindow*>& spectra)
{
    for (const Entry& entry : std::as_const(entries)) {
        entry.spectrum->disconnect(this);
        entry.spectrum->spectrumModel()->disconnect(this);
    }
    entries.clear();
    entries.reserve(spectra.size());
    for (SpectrumWindow* spectrum : spectra) {
        Entry entry;
        entry.spectrum = spectrum;
        takeUp(&entry);
        entries.append(entry);
        watch(spectrum);
    }
    buildSeries();
}

void SpectrumComparison::insertSpectrum(int index, SpectrumWindow* spectrum)
{
    Entry entry;
    entry.spectrum = spectrum;
    takeUp(&entry);
    entries.insert(std::clamp(qsizetype(index), qsizetype(0), entries.size()), entry);
    watch(spectrum);
    buildSeries();
}

bool SpectrumComparison::eventFilter(QObject* watched, QEvent* event)
{
    // The right button shows every point again, as in a spectrum's chart,
    // where the view by itself would zoom out one step.
    if (watched == view->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        showAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SpectrumComparison::watch(SpectrumWindow* spectrum)
{
    SpectrumModel* model = spectrum->spectrumModel();
    connect(spectrum, &QObject::destroyed, this, &SpectrumComparison::forget);
    connect(model, &SpectrumModel::spectrumDataChanged, this, [this, spectrum] {
        const qsizetype index = indexOf(spectrum);
        takeUp(&entries[index]);
        showAll();
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, spectrum](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const auto changed = [&](int column) {
                    return topLeft.column() <= column && column <= bottomRight.column();
                };
                Entry& entry = entries[indexOf(spectrum)];
                if (changed(SpectrumModel::TitleColumn))
                    entry.series->setName(legendName(titleOf(spectrum)).toHtmlEscaped());
                if (changed(SpectrumModel::LineSpectrumColumn) &&
                    spectrum->isLineSpectrum() != entry.lineSpectrum) {
                    takeUp(&entry);
                    showAll();
                }
            });
}

void SpectrumComparison::forget(QObject* spectrum)
{
    const qsizetype index = indexOf(spectrum);
    if (index < 0)
        return;
    entries.removeAt(index);
    buildSeries();
}

qsizetype SpectrumComparison::indexOf(const QObject* spectrum) const
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).spectrum == spectrum)
            return i;
    }
    return -1;
}

void SpectrumComparison::takeUp(Entry* entry) const
{
    entry->points = entry->spectrum->spectrumModel()->getXYVectors();
    entry->ascending = PointDecimation::isAscending(entry->points);
    entry->lineSpectrum = entry->spectrum->isLineSpectrum();
    if (!scaleBox->isChecked() || entry->points.isEmpty())
        return;
    const auto highest =
        std::max_element(entry->points.cbegin(), entry->points.cend(),
                         [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // A spectrum without a positive intensity has no maximum to scale to.
    const double maximum = highest->y();
    if (!(maximum > 0))
        return;
    // Divided, so that the maximum itself becomes exactly 1.
    for (QPointF& point : entry->points)
        point.setY(point.y() / maximum);
}

void SpectrumComparison::buildSeries()
{
    // Attaching an axis sets its range, while later series are still missing.
    settingView = true;
    chart->removeAllSeries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.series = new QLineSeries();
        // The legend reads a name as rich text.
        entry.series->setName(legendName(titleOf(entry.spectrum)).toHtmlEscaped());
        const qsizetype colour = i % qsizetype(std::size(seriesColours));
        QPen pen{QColor(seriesColours[colour])};
        pen.setWidthF(1.5);
        entry.series->setPen(pen);
        chart->addSeries(entry.series);
        entry.series->attachAxis(axisX);
        entry.series->attachAxis(axisY);
    }
    settingView = false;
    showAll();
}

void SpectrumComparison::showAll()
{
    double energyLow = std::numeric_limits<double>::infinity();
    double energyHigh = -energyLow;
    double intensityLow = energyLow;
    double intensityHigh = energyHigh;
    bool sticksShown = false;
    for (const Entry& entry : std::as_const(entries)) {
        for (const QPointF& point : entry.points) {
            energyLow = std::min(energyLow, point.x());
            energyHigh = std::max(energyHigh, point.x());
            intensityLow = std::min(intensityLow, point.y());
            intensityHigh = std::max(intensityHigh, point.y());
        }
        if (entry.lineSpectrum && !entry.points.isEmpty()) {
            sticksShown = true;
            // The baseline of the sticks is on the chart.
            intensityLow = std::min(intensityLow, 0.0);
            intensityHigh = std::max(intensityHigh, 0.0);
        }
    }
    if (energyLow > energyHigh) {
        // Nothing to show: a range about zero.
        energyLow = energyHigh = intensityLow = intensityHigh = 0;
    }
    const double margin = sticksShown ? (energyHigh - energyLow) * stickMargin : 0;
    setView(energyLow - margin, energyHigh + margin, intensityLow, intensityHigh);
}

void SpectrumComparison::setView(double energyLow, double energyHigh, double intensityLow,
                                 double intensityHigh)
{
    const QRectF plot = chart->plotArea();
    const AxisTicks energyTicks = AxisTicks::choose(
        energyLow, energyHigh, plot.width() > 0 ? int(plot.width()) : unlaidWidth);
    const AxisTicks intensityTicks = AxisTicks::choose(
        intensityLow, intensityHigh, plot.height() > 0 ? int(plot.height()) : unlaidHeight);
    settingView = true;
    energyScale = std::pow(10.0, energyTicks.exponent());
    intensityScale = std::pow(10.0, intensityTicks.exponent());
    const auto apply = [](QValueAxis* axis, const AxisTicks& ticks, double scale,
                          const QString& title) {
        // Laid out with the old interval, a range many times wider would
        // take millions of ticks: the ticks are fixed while the range,
        // anchor and interval are set.
        axis->setTickType(QValueAxis::TicksFixed);
        axis->setRange(ticks.low() / scale, ticks.high() / scale);
        axis->setTickAnchor(ticks.tickAnchor());
        axis->setTickInterval(ticks.tickInterval());
        axis->setLabelFormat(ticks.labelFormat());
        axis->setTitleText(title);
        axis->setTickType(QValueAxis::TicksDynamic);
    };
    apply(
        axisX, energyTicks, energyScale,
        AxisTicks::scaledTitle(QStringLiteral("hν"), QStringLiteral("eV"), energyTicks.exponent()));
    apply(axisY, intensityTicks, intensityScale,
          AxisTicks::scaledTitle(tr("Intensity"),
                                 scaleBox->isChecked() ? tr("own maximum") : tr("arb. unit"),
                                 intensityTicks.exponent()));
    settingView = false;
    drawAll();
}

void SpectrumComparison::followAxesLater()
{
    if (followPending)
        return;
    followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            followPending = false;
            setView(axisX->min() * energyScale, axisX->max() * energyScale,
                    axisY->min() * intensityScale, axisY->max() * intensityScale);
        },
        Qt::QueuedConnection);
}

void SpectrumComparison::drawAll() const
{
    // The axes show values over their powers of ten.
    const double energyLow = axisX->min() * energyScale;
    const double energyHigh = axisX->max() * energyScale;
    const qreal width = chart->plotArea().width();
    const int columns = width > 0 ? int(width) : unlaidWidth;
    for (const Entry& entry : entries) {
        QList<QPointF> drawn = PointDecimation::forColumns(entry.points, entry.ascending, energyLow,
                                                           energyHigh, columns);
        if (entry.lineSpectrum)
            drawn = sticks(drawn);
        if (energyScale != 1 || intensityScale != 1) {
            for (QPointF& point : drawn)
                point = QPointF(point.x() / energyScale, point.y() / intensityScale);
        }
        entry.series->replace(drawn);
    }
}
