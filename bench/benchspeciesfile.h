#ifndef BENCHSPECIESFILE_H
#define BENCHSPECIESFILE_H

#include <QString>
#include <QtGlobal>

// The species files the document benchmarks open and save: count spectra of
// pointCount points each, photoelectron bands on a 1 meV grid, a small
// picture and every species field, written as the editor writes them. 20
// spectra of 50,000 points make about 40 MB of indented JSON.
namespace BenchSpeciesFile {

bool write(const QString& path, int count, qsizetype pointCount);

} // namespace BenchSpeciesFile

#endif // BENCHSPECIESFILE_H
