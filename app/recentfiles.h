#ifndef RECENTFILES_H
#define RECENTFILES_H

#include <QString>
#include <QStringList>

// The species files last opened or saved, newest first, kept in the settings
// store of the organisation and application given. Every call reads or
// writes the store itself, never a copy, so that editors running at the same
// time share one list.
class RecentFiles
{
public:
    static constexpr int maxCount = 10;

    RecentFiles(const QString& organisation, const QString& application);

    // Newest first, at most maxCount.
    QStringList paths() const;
    // Puts path in front, once, and drops the oldest beyond maxCount.
    void add(const QString& path) const;
    void remove(const QStringList& paths) const;
    void clear() const;

private:
    void write(const QStringList& current, const QStringList& updated) const;

    QString organisation;
    QString application;
};

#endif // RECENTFILES_H
