#include "species/jsonfilename.h"

QString JsonFileName::completed(const QString& typed)
{
    // The folders may have dots of their own; only the file name counts.
    const QStringView name = QStringView(typed).mid(typed.lastIndexOf(u'/') + 1);
    if (name.isEmpty())
        return typed;
    if (name.endsWith(u'.'))
        return typed + QStringLiteral("json");
    if (name.contains(u'.'))
        return typed;
    return typed + QStringLiteral(".json");
}
