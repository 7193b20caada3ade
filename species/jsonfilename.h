#ifndef JSONFILENAME_H
#define JSONFILENAME_H

#include <QString>

// The name a JSON file is saved under, from the name typed in a save dialog:
// ".json" is added when the file name has no extension, so that the open
// dialogs, which show "*.json", find the file again.
class JsonFileName
{
public:
    // "uv" becomes "uv.json", and "uv." (an extension begun and left empty)
    // "uv.json". A name with any extension stays as typed ("uv.txt",
    // "a.JSON", ".uv"), and so does an empty one (a cancelled dialog).
    static QString completed(const QString& typed);
};

#endif // JSONFILENAME_H
