#ifndef ISOLATEDSETTINGS_H
#define ISOLATEDSETTINGS_H

#include <QString>
#include <QTemporaryDir>

// Points the per-user settings store of this process at a temporary folder of
// its own: the user's settings stay untouched, and runs of one test side by
// side do not share them. The store reads its folder once, so construct this
// before the process's first QSettings (a member of the test class is early
// enough).
class IsolatedSettings
{
public:
    IsolatedSettings();

    bool isValid() const { return folder.isValid(); }
    QString path() const { return folder.path(); }
    // Forgets what the editor stored, such as its last folder.
    void clear() const;

private:
    QTemporaryDir folder;
};

#endif // ISOLATEDSETTINGS_H
