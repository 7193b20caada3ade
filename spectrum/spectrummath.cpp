#include "spectrum/spectrummath.h"

#include "spectrum/numberformat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {
constexpr double normalizedMaximum = 1000.0;
constexpr int normalizedEnergyDecimals = 4;
// Grid energies have at least the step's 3 decimals and those of the first
// energy, so that a grid shifted off the whole millielectronvolts is written
// as it lies; beyond 9 decimals a shift is below what a spectrum resolves.
constexpr int minResampledEnergyDecimals = 3;
constexpr int maxResampledEnergyDecimals = 9;
// Far above the rounding of a difference of energies up to a million eV, far
// below any spacing a spectrum is recorded with.
constexpr double closeTolerance = 1e-9;
// Room for a typical point line, so that the text rarely grows while written.
constexpr qsizetype estimatedLineLength = 16;
} // namespace

SpectrumMath::NormalizeStatus SpectrumMath::normalizedText(const QList<QPointF>& points,
                                                           QString* text)
{
    if (points.isEmpty())
        return NormalizeStatus::NothingToDo;
    // The first of equal largest values wins; signed comparison, not magnitude.
    double largest = points.first().y();
    for (const QPointF& point : points) {
        if (point.y() > largest)
            largest = point.y();
    }
    if (largest == 0.0)
        return NormalizeStatus::NothingToDo;

    const auto normalized = [largest](double y) { return y / largest * normalizedMaximum; };
    // A tiny largest value beside a huge one overflows; such a line would
    // read back as no point, so nothing is written.
    for (const QPointF& point : points) {
        if (!std::isfinite(normalized(point.y())))
            return NormalizeStatus::NotFinite;
    }

    QString result;
    result.reserve(points.size() * estimatedLineLength);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            result += u'\n';
        NumberFormat::appendPoint(&result, points[i].x(), normalizedEnergyDecimals,
                                  NumberFormat::EnergyText::Exact, normalized(points[i].y()));
    }
    *text = std::move(result);
    return NormalizeStatus::Done;
}

SpectrumMath::ResampleStatus SpectrumMath::resample(const std::vector<double>& x,
                                                    const std::vector<double>& y,
                                                    std::vector<double>* energies,
                                                    std::vector<double>* intensities)
{
    energies->clear();
    intensities->clear();
    const std::size_t count = x.size();
    if (count < 2)
        return ResampleStatus::EmptyGrid;

    const double start = x.front() + gridStep;
    const double end = x.back() - gridStep;
    const double quotient = (end - start) / gridStep;
    // Truncation toward zero: a quotient above -1 still gives one grid energy.
    if (quotient <= -1.0)
        return ResampleStatus::EmptyGrid;
    // The grid holds one point more than the step count. An infinite range
    // lands here as well.
    if (!(quotient < double(maxGridPoints)))
        return ResampleStatus::TooManyPoints;
    const std::int64_t steps = std::int64_t(quotient);

    energies->reserve(std::size_t(steps) + 1);
    intensities->reserve(std::size_t(steps) + 1);
    // The grid energies only grow, so the first segment whose upper end
    // reaches the energy never lies before the one found for the previous
    // energy: one forward-moving index finds it for every energy, whatever
    // the order of x. Once no segment is left, none is for later energies.
    std::size_t j = 0;
    for (std::int64_t k = 0; k <= steps; ++k) {
        const double e = double(k) * gridStep + start;
        while (j + 1 < count && x[j + 1] < e)
            ++j;
        if (j + 1 == count)
            break;
        const double fraction = (e - x[j]) / (x[j + 1] - x[j]);
        const double intensity = y[j] + (y[j + 1] - y[j]) * fraction;
        // Intensities near the limits of a double overflow, and repeated
        // energies that a grid energy meets exactly give 0 / 0.
        if (!std::isfinite(intensity)) {
            energies->clear();
            intensities->clear();
            return ResampleStatus::NotFinite;
        }
        energies->push_back(e);
        intensities->push_back(intensity);
    }
    return ResampleStatus::Done;
}

qsizetype SpectrumMath::closePointCount(const QList<QPointF>& points)
{
    qsizetype count = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (std::fabs(points[i].x() - points[i - 1].x()) < gridStep - closeTolerance)
            ++count;
    }
    return count;
}

SpectrumMath::ResampleStatus SpectrumMath::resampledText(const QList<QPointF>& points,
                                                         QString* text)
{
    std::vector<double> x;
    std::vector<double> y;
    x.reserve(std::size_t(points.size()));
    y.reserve(std::size_t(points.size()));
    for (const QPointF& point : points) {
        x.push_back(point.x());
        y.push_back(point.y());
    }

    std::vector<double> energies;
    std::vector<double> intensities;
    const ResampleStatus status = resample(x, y, &energies, &intensities);
    if (status != ResampleStatus::Done)
        return status;

    const int energyDecimals = std::clamp(NumberFormat::shortestDecimals(x.front()),
                                          minResampledEnergyDecimals, maxResampledEnergyDecimals);
    QString result;
    result.reserve(qsizetype(energies.size()) * estimatedLineLength);
    for (std::size_t i = 0; i < energies.size(); ++i) {
        if (i > 0)
            result += u'\n';
        NumberFormat::appendPoint(&result, energies[i], energyDecimals,
                                  NumberFormat::EnergyText::Fixed, intensities[i]);
    }
    *text = std::move(result);
    return ResampleStatus::Done;
}
