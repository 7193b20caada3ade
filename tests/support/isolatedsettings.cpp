#include "tests/support/isolatedsettings.h"

#include <QFile>
#include <QSettings>

IsolatedSettings::IsolatedSettings()
{
    if (folder.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
}

void IsolatedSettings::clear() const
{
    QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL")).clear();
}
