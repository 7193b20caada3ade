#ifndef INSTALLEDFILES_H
#define INSTALLEDFILES_H

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the installed and the packaged editor are checked against: the files a
// desktop looks for, and the programs that check them.
namespace InstalledFiles {

struct File
{
    const char* role;
    // Below the installation prefix.
    QString path;
    bool executable;
};

// Every file the installation puts in place.
QList<File> expected();
// Those files as the rows of a test's data table, with the columns "path" and
// "executable".
void addExpectedRows();

// The build tree the installation and the package are made from.
QString buildDir();

struct Run
{
    // False when the program could not be started or did not end in time;
    // out then holds the reason.
    bool finished;
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, with the given environment.
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace InstalledFiles

#endif // INSTALLEDFILES_H
