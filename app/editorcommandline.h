#ifndef EDITORCOMMANDLINE_H
#define EDITORCOMMANDLINE_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

class MainWindow;

// The editor's command line: --help, --version, --create-database, which
// starts the editor with the database dialog open, and one species file to
// open at start, as the desktop entry and "Open with" pass it.
class EditorCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(EditorCommandLine)

public:
    EditorCommandLine();

    // Whether the arguments ask only for text (help or version), which needs
    // no display: the caller then processes them without a window system.
    static bool asksForText(const QStringList& arguments);

    // Reads the arguments as command-line programs do: help, version,
    // arguments it does not know and more than one file are printed, and end
    // the process.
    void process(const QStringList& arguments);

    // What the arguments ask of the window once the event loop runs.
    void startIn(MainWindow* window) const;

private:
    QCommandLineParser parser;
    const QCommandLineOption createDatabase;
};

#endif // EDITORCOMMANDLINE_H
