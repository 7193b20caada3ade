#include "tests/support/isolatedsettings.h"

#include <QFile>

IsolatedSettings::IsolatedSettings()
{
    if (folder.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
}
