#ifndef JCAMPFILE_H
#define JCAMPFILE_H

#include <QList>
#include <QString>

// Real spectra for tests, from JCAMP-DX files as instruments write them.
namespace JcampFile {

struct Points
{
    QList<double> x;
    QList<double> y;
};

// The points of a file whose data are an XY table of one pair a line
// (##XYDATA= (X++(Y..Y)) in free format), each value times its XFACTOR or
// YFACTOR. Empty, and *problem (when given) why, for any other file, or
// when the table does not hold NPOINTS pairs.
Points readXyTable(const QString& path, QString* problem = nullptr);

} // namespace JcampFile

#endif // JCAMPFILE_H
