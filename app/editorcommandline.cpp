#include "app/editorcommandline.h"

#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

EditorCommandLine::EditorCommandLine()
    : createDatabase(QStringLiteral("create-database"),
                     tr("Start with the dialog that compiles species files into a database."))
{
    parser.setApplicationDescription(
        tr("Edits the species files of a compendium of photoelectron and "
           "photoion spectra."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(createDatabase);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 tr("A species file to open at start, as Open does."),
                                 QStringLiteral("[file]"));
}

bool EditorCommandLine::asksForText(const QStringList& arguments)
{
    const QStringList textOptions{QStringLiteral("-h"), QStringLiteral("--help"),
                                  QStringLiteral("--help-all"), QStringLiteral("-v"),
                                  QStringLiteral("--version")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // What follows "--" is no option.
        if (arguments.at(i) == QStringLiteral("--"))
            return false;
        if (textOptions.contains(arguments.at(i)))
            return true;
    }
    return false;
}

void EditorCommandLine::process(const QStringList& arguments)
{
    parser.process(arguments);
    if (parser.positionalArguments().size() > 1) {
        // Worded and ended as the parser ends on an option it does not know.
        std::fputs(qPrintable(QCoreApplication::applicationName() + QStringLiteral(": ") +
                              tr("Only one species file can be opened at a time.") +
                              QLatin1Char('\n')),
                   stderr);
        std::exit(EXIT_FAILURE);
    }
}

void EditorCommandLine::startIn(MainWindow* window) const
{
    // Opened as Open opens the file chosen in its dialog, by its whole path,
    // so that the last folder and the folder stepping do not depend on where
    // the editor was started.
    if (!parser.positionalArguments().isEmpty()) {
        const QString path =
            QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
        QMetaObject::invokeMethod(
            window, [window, path] { window->loadSpeciesFile(path); }, Qt::QueuedConnection);
    }
    // Queued, so that the dialog opens over the shown window from within its
    // event loop; the slot is the window's own, reached by its name.
    if (parser.isSet(createDatabase))
        QMetaObject::invokeMethod(window, "createSpeciesDatabase", Qt::QueuedConnection);
}
