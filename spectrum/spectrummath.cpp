#include "spectrummath.h"

#include "numberformat.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {
constexpr double normalizedMaximum = 1000.0;
constexpr int normalizedEnergyDecimals = 4;
constexpr int resampledEnergyDecimals = 3;
constexpr int intensityDecimals = 2;
// The quotient must truncate to a value that a 32-bit signed integer holds.
constexpr double stepCountLimit = 2147483648.0;
} // namespace

std::optional<QStringList> SpectrumMath::normalizedLines(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return std::nullopt;
    // The first of equal largest values wins; signed comparison, not magnitude.
    double largest = points.first().y();
    for (const QPointF& point : points) {
        if (point.y() > largest)
            largest = point.y();
    }
    if (largest == 0.0)
        return std::nullopt;

    QStringList lines;
    lines.reserve(points.size());
    for (const QPointF& point : points) {
        lines.append(NumberFormat::fixedPair(point.x(), normalizedEnergyDecimals,
                                             point.y() / largest * normalizedMaximum,
                                             intensityDecimals));
    }
    return lines;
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
    if (quotient >= stepCountLimit)
        return ResampleStatus::TooManySteps;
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
        energies->push_back(e);
        intensities->push_back(y[j] + (y[j + 1] - y[j]) * fraction);
    }
    return ResampleStatus::Done;
}

SpectrumMath::ResampleStatus SpectrumMath::resampledLines(const QList<QPointF>& points,
                                                          QStringList* lines)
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

    QStringList resampled;
    resampled.reserve(qsizetype(energies.size()));
    for (std::size_t i = 0; i < energies.size(); ++i) {
        resampled.append(NumberFormat::fixedPair(energies[i], resampledEnergyDecimals,
                                                 intensities[i], intensityDecimals));
    }
    *lines = std::move(resampled);
    return ResampleStatus::Done;
}
