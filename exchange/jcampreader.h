#ifndef JCAMPREADER_H
#define JCAMPREADER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The spectra of a JCAMP-DX file (versions 4.24 and 5.x), as spectrometers,
// spectral databases and other programs write them: labelled data records
// ("##LABEL= value", values going on over the lines up to the next label,
// "$$" starting a comment), and one data table per block:
//
// - ##XYDATA= (X++(Y..Y)): a line's X, then its y values, in free format
//   (AFFN) or compressed (ASDF: PAC, SQZ, DIF, DUP). The y values are
//   ##YFACTOR= times those of the table; the x of point i is FIRSTX plus i
//   times the spacing that FIRSTX, LASTX and NPOINTS give (DELTAX, or the
//   lines' X times XFACTOR, where those are missing). A line after one
//   ending in a difference begins with the last y again; that check value
//   is verified.
// - ##XYPOINTS= (XY..XY) and ##PEAK TABLE= (XY..XY): x and y pairs, each
//   times its factor. A peak table is a line spectrum.
// - ##NTUPLES= of one independent variable: the first page, in either
//   form; the pages of other variables after it (the imaginary part of an
//   NMR spectrum) are not read, which a warning says.
//
// Lines end at LF (a CR before it is dropped) or, in a text without any
// LF, at CR. Text values are read as UTF-8, or as Latin-1 when they are not
// valid UTF-8.
//
// A compound file (##BLOCKS=) gives the blocks inside its link block, in
// the file's order. What a block holds that cannot be read (2-D data, an
// NTUPLES series of spectra, a broken table, a check value that is not the
// last y) is an error of that block, which then has no points; what makes
// the whole file unreadable (no ##TITLE=, a block without its ##END=) is an
// error of the file, which then has no blocks. No partial spectrum is ever
// given.
class JcampReader
{
    Q_DECLARE_TR_FUNCTIONS(JcampReader)

public:
    // What was found at a line of the file, counted from 1.
    struct Message
    {
        qsizetype line = 0;
        QString text;
    };

    // One spectrum of the file.
    struct Block
    {
        // The line of its ##TITLE=.
        qsizetype line = 0;
        QString title;
        QString origin;
        QString owner;
        // ##LONG DATE=, or else ##DATE= and ##TIME=, as written.
        QString date;
        QString dataType;
        QString xUnits;
        QString yUnits;
        // The points in the file's order, each value times its factor; as
        // many x as y.
        std::vector<double> x;
        std::vector<double> y;
        // A peak table: a line spectrum.
        bool peakTable = false;
        // Header values that do not match the data, and what was left out.
        QList<Message> warnings;
        // Why the points cannot be read; then there are none.
        std::optional<Message> error;
    };

    struct Result
    {
        QList<Block> blocks;
        // About the file as a whole: a block count that does not match, a
        // label without '='.
        QList<Message> warnings;
        // Why the file cannot be read at all; then there are no blocks.
        std::optional<Message> error;
    };

    // The most points a block may hold: far more than any spectrum, and
    // few enough that a repeat count cannot exhaust the memory.
    static constexpr std::size_t maxPoints = 20'000'000;

    static Result read(const QByteArray& text);
    // The file's text read whole; a file that cannot be read is an error
    // of line 0 naming the system's reason.
    static Result readFile(const QString& path);
};

#endif // JCAMPREADER_H
