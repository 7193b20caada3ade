#ifndef SPECTRUMMATH_H
#define SPECTRUMMATH_H

#include <QList>
#include <QPointF>
#include <QStringList>

#include <optional>
#include <vector>

// The two transformations of a spectrum's points, free of any widget.
namespace SpectrumMath {

// Distance of the resampling grid, in eV.
constexpr double gridStep = 0.001;

// The point lines of the spectrum rescaled so that its largest intensity
// becomes 1000: energy with 4 decimals, one space, intensity with 2. Nothing
// when there are no points or the largest intensity is 0.
std::optional<QStringList> normalizedLines(const QList<QPointF>& points);

enum class ResampleStatus
{
    Done,
    EmptyGrid, // fewer than two points, or the last energy not above the first by more than a step
    TooManySteps // the step count does not fit in a 32-bit signed integer
};

// Linear interpolation of (x, y) on the grid from x.front() + gridStep up to
// x.back() - gridStep. The segment used for a grid energy e is the first pair
// (j, j + 1) in point order with x[j + 1] >= e, also for energies out of
// order; a grid energy without one is dropped. The outputs are cleared first
// and stay empty unless the result is Done.
ResampleStatus resample(const std::vector<double>& x, const std::vector<double>& y,
                        std::vector<double>* energies, std::vector<double>* intensities);

// resample() of the points, written as lines: energy with 3 decimals, one
// space, intensity with 2. lines is left alone unless the result is Done.
ResampleStatus resampledLines(const QList<QPointF>& points, QStringList* lines);

} // namespace SpectrumMath

#endif // SPECTRUMMATH_H
