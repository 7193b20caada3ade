#ifndef COMPENDIUMENTRY_H
#define COMPENDIUMENTRY_H

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the compendium list shows of one species file: the fields of its
// "Species" object, its count of spectra and the checker's findings, or why
// it could not be read. Read away from the window.
class CompendiumEntry
{
public:
    // The file's name in its folder, and what it held when read.
    QString fileName;
    QDateTime modified;
    qint64 size = -1;

    // Restricted rich text as the file holds it.
    QString name;
    QString aliases;
    QString formula;
    QString cas;
    QString inchi;
    // A number, or the text the file holds; invalid when it holds none.
    QVariant mass;
    int spectrumCount = 0;

    int errorCount = 0;
    int warningCount = 0;
    QStringList findings;
    // Why the file is no species file that could be read; empty when it is one.
    QString problem;

    // What the filter matches, folded (foldedForFilter): name, aliases,
    // formula, CAS number, InChI and file name.
    QString filterText;

    // Reads and checks the file at path.
    static CompendiumEntry read(const QString& path);

    // The text in the form a filter compares: plain text, decomposed, without
    // its combining marks and case-folded, so that "e" finds "É".
    static QString foldedForFilter(const QString& text);
};

#endif // COMPENDIUMENTRY_H
