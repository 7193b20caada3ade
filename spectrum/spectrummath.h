#ifndef SPECTRUMMATH_H
#define SPECTRUMMATH_H

#include <QList>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <vector>

// The two transformations of a spectrum's points, free of any widget. Both
// write their result as point text: one line per point, lines joined by
// single line feeds, none after the last.
namespace SpectrumMath {

// Distance of the resampling grid, in eV.
constexpr double gridStep = 0.001;

// The most grid points a resampling builds: 5 keV at 1 meV, far beyond any
// photoelectron spectrum, and still a text a desktop editor holds.
constexpr std::size_t maxGridPoints = 5000000;

enum class NormalizeStatus
{
    Done,
    NothingToDo, // no points, or the largest intensity is 0
    NotFinite    // an intensity would overflow to an infinity
};

// The points rescaled so that the largest intensity becomes 1000: the energy
// unchanged, with 4 decimals where those give it back exactly; one space; the
// intensity with four significant digits (NumberFormat::intensity). text is
// left alone unless the result is Done.
NormalizeStatus normalizedText(const QList<QPointF>& points, QString* text);

enum class ResampleStatus
{
    Done,
    EmptyGrid, // fewer than two points, or the last energy not above the first by more than a step
    TooManyPoints, // the grid would hold more than maxGridPoints
    NotFinite      // an interpolated intensity would not be a finite number
};

// Linear interpolation of (x, y) on the grid from x.front() + gridStep up to
// x.back() - gridStep. The segment used for a grid energy e is the first pair
// (j, j + 1) in point order with x[j + 1] >= e, also for energies out of
// order; a grid energy without one is dropped. The outputs are cleared first
// and stay empty unless the result is Done.
ResampleStatus resample(const std::vector<double>& x, const std::vector<double>& y,
                        std::vector<double>* energies, std::vector<double>* intensities);

// The points closer than gridStep to the point before them, in point order:
// resampling merges them. Energies one step apart in decimal notation (10.000,
// 10.001) are not counted, although their doubles lie a little closer.
qsizetype closePointCount(const QList<QPointF>& points);

// resample() of the points, written as text: the grid energy with 3 decimals,
// or with as many as the first energy has up to 9; one space; the intensity
// with four significant digits (NumberFormat::intensity). text is left alone
// unless the result is Done.
ResampleStatus resampledText(const QList<QPointF>& points, QString* text);

} // namespace SpectrumMath

#endif // SPECTRUMMATH_H
