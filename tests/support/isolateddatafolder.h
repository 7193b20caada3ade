#ifndef ISOLATEDDATAFOLDER_H
#define ISOLATEDDATAFOLDER_H

#include <QString>
#include <QTemporaryDir>

// Points the per-user data folder (XDG_DATA_HOME, where the editor keeps its
// recovery copies) of this process, and of the processes it starts, at a
// temporary folder of its own while it lives: the user's data stay
// untouched, and each test starts without copies.
class IsolatedDataFolder
{
public:
    IsolatedDataFolder();
    ~IsolatedDataFolder();
    IsolatedDataFolder(const IsolatedDataFolder&) = delete;
    IsolatedDataFolder& operator=(const IsolatedDataFolder&) = delete;

    bool isValid() const { return folder.isValid(); }
    QString path() const { return folder.path(); }

private:
    QTemporaryDir folder;
    QByteArray before;
    bool wasSet;
};

#endif // ISOLATEDDATAFOLDER_H
