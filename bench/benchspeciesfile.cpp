#include "bench/benchspeciesfile.h"

#include "species/speciesfile.h"
#include "spectrum/spectrummodel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPainter>

#include <cmath>
#include <cstdint>

namespace {
// Photoelectron bands on a 1 meV grid: a few Gaussians over a weak
// baseline with noise from a 64-bit linear congruential generator.
// Six significant digits, as the files that earlier versions of the editor
// wrote hold them: the document stays the one measured before.
double sixDigits(double value)
{
    return QString::number(value, 'g', 6).toDouble();
}

QJsonObject rawSpectrum(int number, qsizetype pointCount)
{
    std::uint64_t state = 1 + std::uint64_t(number);
    QJsonArray energies;
    QJsonArray intensities;
    const double start = 7.5 + 0.05 * number;
    for (qsizetype k = 0; k < pointCount; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double energy = start + 0.001 * double(k);
        double intensity = 4.0 + double(state >> 40) / double(1 << 24) * 6.0;
        for (int band = 0; band < 4; ++band) {
            const double centre = start + 8.0 + 9.0 * band + 0.3 * number;
            const double width = 0.08 + 0.05 * band;
            intensity += (900.0 - 150.0 * band) *
                         std::exp(-(energy - centre) * (energy - centre) / (2 * width * width));
        }
        energies.append(sixDigits(energy));
        intensities.append(sixDigits(intensity));
    }
    return {
        {"Title", QStringLiteral("Band %1 of the cation, threshold photoelectrons").arg(number)},
        {"Uploader", "Benchmark"},
        {"DOI", "10.1000/bench.2024.%1"},
        {"SpectType", number % 5},
        {"FurtherRefs", "J. Chem. Phys. 150, 104301 (2019)"},
        {"T", "300"},
        {"FurtherComments", "Mass-selected, 1 meV steps, calibrated on argon."},
        {"CreatedDate", "2024-03-01"},
        {"FacilityDate", "2023-11"},
        {"LineSpectrum", false},
        {"Source", "Effusive beam"},
        {"Resolution", "5"},
        {"Normalization", "Photon flux"},
        {"LevelOfTheory", "B3LYP/aug-cc-pVTZ"},
        {"ConvolutionFWHM", "10"},
        {"AIE", "9.243"},
        {"E", energies},
        {"I", intensities}};
}

QString smallPicture()
{
    QImage image(160, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        const double b = (i + 1) * M_PI / 3;
        painter.drawLine(QPointF(80 + 40 * std::cos(a), 60 + 40 * std::sin(a)),
                         QPointF(80 + 40 * std::cos(b), 60 + 40 * std::sin(b)));
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

// Each spectrum record as its model gives it back.
bool BenchSpeciesFile::write(const QString& path, int count, qsizetype pointCount)
{
    QList<QJsonObject> spectra;
    for (int number = 0; number < count; ++number) {
        SpectrumModel model;
        model.loadFromJson(rawSpectrum(number, pointCount));
        spectra.append(model.toJson());
    }
    const QJsonObject species{{"Name", "Benzene"},
                              {"Aliases", "Cyclohexatriene<br>Benzol"},
                              {"Mass", 78.11},
                              {"Formula", "C<sub>6</sub>H<sub>6</sub>"},
                              {"InChI", "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H"},
                              {"CAS", "71-43-2"},
                              {"PubChem", "241"},
                              {"AIE", "9.2437"},
                              {"VIE", "9.24"},
                              {"AIE_Comment", "Threshold photoelectron spectrum"},
                              {"VIE_Comment", "Band maximum"},
                              {"StructuralFormula", smallPicture()}};
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(SpeciesFile::compose(species, spectra))
                          .toJson(QJsonDocument::Indented)) > 0;
}
