#include "app/editorcommandline.h"

#include "app/mainwindow.h"

#include <QCoreApplication>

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
}

void EditorCommandLine::startIn(MainWindow* window) const
{
    // Queued, so that the dialog opens over the shown window from within its
    // event loop; the slot is the window's own, reached by its name.
    if (parser.isSet(createDatabase))
        QMetaObject::invokeMethod(window, "createSpeciesDatabase", Qt::QueuedConnection);
}
