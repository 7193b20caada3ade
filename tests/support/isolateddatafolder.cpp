#include "tests/support/isolateddatafolder.h"

#include <QFile>

IsolatedDataFolder::IsolatedDataFolder()
    : before(qgetenv("XDG_DATA_HOME")), wasSet(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    if (folder.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
}

IsolatedDataFolder::~IsolatedDataFolder()
{
    if (wasSet)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
}
