#ifndef TABLEREADER_H
#define TABLEREADER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// A table of numbers as spreadsheets, instruments and scripts write it: CSV,
// TSV or columns separated by spaces, in UTF-8 with or without a byte order
// mark, lines ending in CR LF, LF or CR (a text with any LF ends its lines at
// LF; a CR elsewhere in it is white space).
//
// The separator (tab, semicolon, comma or runs of spaces and tabs) and a
// decimal comma ("12,5;3,25") are found from the first data line and the
// lines after it: the first line that splits into two or more fields that
// are all numbers starts the data. Lines before it are header lines, and
// the one just above it names the columns when it has as many fields.
// Blank lines, and lines starting with #, %, ; or //, are skipped anywhere.
// A field may be quoted ("1,5"), which keeps its separators. Numbers are
// read as the point text reads them (PointText::parseNumber: what
// QString::toDouble accepts, finite only), after a decimal comma becomes a
// point; with a decimal comma a field holding a point is no number. A
// trailing separator adds no column.
//
// A line of the data whose x or y column holds no number is skipped with a
// warning naming it; a table without any point is an error.
class TableReader
{
    Q_DECLARE_TR_FUNCTIONS(TableReader)

public:
    enum class Separator
    {
        None, // no data found
        Tab,
        Semicolon,
        Comma,
        Spaces // any run of spaces and tabs
    };

    struct Layout
    {
        Separator separator = Separator::None;
        bool decimalComma = false;
        // The non-blank lines before the data, comment lines among them.
        int headerLines = 0;
        // Counted from 1; 0 when no line holds a table row.
        int firstDataLine = 0;
        // The fields of the first data line; 0 without data.
        int columnCount = 0;
        // One per column, from the header line just above the data (its
        // comment mark taken off), or none when that line has another count.
        QStringList columnNames;
    };

    struct Options
    {
        // The columns of x and y, counted from 1 as the converter's
        // --columns X,Y.
        int xColumn = 1;
        int yColumn = 2;
        // The unit of x, as the converter's --x-units (EnergyUnits::unitOf);
        // empty when not given, and x is then taken as eV.
        QString xUnits;
    };

    struct Result
    {
        // In eV where xUnits converts (EnergyUnits::toElectronVolts).
        QList<QPointF> points;
        // What the import tells the user once: points read and from where,
        // header and comment lines skipped, the unit and its conversion,
        // then the warnings.
        QStringList summary;
        // The lines skipped in the data, each naming its line (at most
        // maxNamedLines of them, then one line counting the rest), and
        // points the unit conversion left out.
        QStringList warnings;
        // Why nothing was read, naming the line where there is one; empty
        // when points were read.
        QString error;

        bool succeeded() const { return error.isEmpty(); }
    };

    static constexpr int maxNamedLines = 10;

    // Finds the layout; the bytes are kept (shared, not copied) for read().
    explicit TableReader(QByteArray bytes);

    // For a choice of columns before the points are read.
    const Layout& layout() const { return m_layout; }

    // The points of the chosen columns, converted to eV: the whole import
    // in one call, as `TableReader(bytes).read({x, y, units})`.
    Result read(const Options& options) const;

private:
    QByteArray m_bytes;
    Layout m_layout;
    // Where the first data line starts in m_bytes.
    qsizetype m_dataOffset = 0;
    bool m_lineFeeds = true; // lines end at LF (else at CR)
};

#endif // TABLEREADER_H
