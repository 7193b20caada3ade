#ifndef CLIPBOARDTEXT_H
#define CLIPBOARDTEXT_H

#include <QString>

// Plain text on the application's clipboard, which round-trips inside the
// process on the offscreen platform.
class ClipboardText
{
public:
    // Replaces everything on the clipboard by this text alone, as another
    // program copying plain text would.
    static void set(const QString& text);
    // The clipboard's plain text, empty when it holds none.
    static QString get();
};

#endif // CLIPBOARDTEXT_H
