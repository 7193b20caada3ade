// A spectrum record as a spectrum file, the clipboard or a species file
// holds it: bytes to JSON to the spectrum model, its points normalized and
// resampled, and the record it writes read back to the same record.

#include "fuzzapplication.h"

#include "spectrum/spectrumenvelope.h"
#include "spectrum/spectrummath.h"
#include "spectrum/spectrummodel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using FuzzApplication::require;

namespace {
// As in the point-text target: wide grids only slow the search down.
constexpr double searchedRangeLimit = 2.0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject object = QJsonDocument::fromJson(FuzzApplication::bytes(data, size)).object();
    // A spectrum file is read as a record only with its type; the records of
    // a species file come without one. Both are the same record here.
    SpectrumEnvelope::holdsSpectrum(object);

    SpectrumModel model;
    model.loadFromJson(object);
    const QList<QPointF> points = model.getXYVectors();
    for (const QPointF& point : points)
        require(std::isfinite(point.x()) && std::isfinite(point.y()), "finite points only");

    QString text;
    SpectrumMath::normalizedText(points, &text);
    if (points.size() < 2 ||
        std::fabs(points.back().x() - points.front().x()) <= searchedRangeLimit)
        SpectrumMath::resampledText(points, &text);

    const QJsonObject written = model.toJson();
    SpectrumModel reread;
    reread.loadFromJson(written);
    require(reread.getXYVectors() == points, "the points written are read back");
    require(reread.toJson() == written, "the record written is read back");
    require(SpectrumEnvelope::holdsSpectrum(SpectrumEnvelope::wrap(written).object()),
            "a wrapped record is a spectrum");
    return 0;
}
