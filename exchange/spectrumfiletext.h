#ifndef SPECTRUMFILETEXT_H
#define SPECTRUMFILETEXT_H

#include "species/jsonfilewriter.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <vector>

// The text of a spectrum file ("Spectrum v1") for a spectrum brought in from
// another program: the record the editor keeps of a new experimental
// spectrum, with what the import gives (title, uploader, line spectrum or
// not, the points), indented with its keys in order as the editor writes a
// spectrum file. Made piece by piece, so that a spectrum of millions of
// points is never built as a document first. Each number is written in text
// that reads back as the same double: with the fewest decimals that do, up
// to eight, or else in the shortest digits.
class SpectrumFileText
{
public:
    struct Spectrum
    {
        // Plain text, kept as it is: the record holds it as rich text.
        QString title;
        QString uploader;
        bool lineSpectrum = false;
        // The day the entry is made, as the editor dates a new spectrum.
        QDate created;
        std::vector<double> energies;
        std::vector<double> intensities;
    };

    // The file's top-level members but the points: the envelope's type and
    // every key of the record, empty where the import gives nothing.
    static QJsonObject members(const Spectrum& spectrum);

    // The whole text to the sink, piece by piece; false as soon as the sink
    // refuses one.
    static bool write(const Spectrum& spectrum, const JsonFileWriter::Sink& sink);
};

#endif // SPECTRUMFILETEXT_H
