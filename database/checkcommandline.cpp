#include "database/checkcommandline.h"

#include "database/compendiumchecker.h"
#include "database/lineescape.h"

#include <QJsonDocument>
#include <QTextStream>

bool CheckCommandLine::run(const QStringList& filesOrFolders, bool json, bool strict,
                           QTextStream& out, QTextStream& err)
{
    CompendiumChecker checker(strict ? CompendiumChecker::Notes::Reported
                                     : CompendiumChecker::Notes::Left);
    for (const QString& path : CompendiumChecker::speciesFilePaths(filesOrFolders))
        checker.checkFile(path);
    if (json) {
        out << QJsonDocument(checker.toJson()).toJson(QJsonDocument::Indented);
        err << checker.summary() << '\n';
    } else {
        for (const CompendiumChecker::Finding& finding : checker.findings())
            out << LineEscape::escaped(finding.text()) << '\n';
        out << checker.summary() << '\n';
    }
    out.flush();
    err.flush();
    return checker.errorCount() == 0 && checker.fileCount() > 0;
}
