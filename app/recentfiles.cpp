#include "app/recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char* const recentFilesKey = "recentFiles";
} // namespace

RecentFiles::RecentFiles(const QString& organisationName, const QString& applicationName)
    : organisation(organisationName), application(applicationName)
{
}

QStringList RecentFiles::paths() const
{
    const QSettings settings(organisation, application);
    QStringList stored = settings.value(QString::fromLatin1(recentFilesKey)).toStringList();
    if (stored.size() > maxCount)
        stored.resize(maxCount);
    return stored;
}

void RecentFiles::add(const QString& path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList current = paths();
    QStringList updated = current;
    updated.removeAll(absolute);
    updated.prepend(absolute);
    if (updated.size() > maxCount)
        updated.resize(maxCount);
    write(current, updated);
}

void RecentFiles::remove(const QStringList& gone) const
{
    const QStringList current = paths();
    QStringList updated = current;
    for (const QString& path : gone)
        updated.removeAll(path);
    write(current, updated);
}

void RecentFiles::clear() const
{
    QSettings(organisation, application).remove(QString::fromLatin1(recentFilesKey));
}

void RecentFiles::write(const QStringList& current, const QStringList& updated) const
{
    // Each write of the store replaces its file on disk: none for no change.
    if (updated != current)
        QSettings(organisation, application).setValue(QString::fromLatin1(recentFilesKey), updated);
}
