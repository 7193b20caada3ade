#include "tests/packaging/installedfiles.h"

#include <QProcess>
#include <QTest>

namespace InstalledFiles {

QList<File> expected()
{
    return {
        {"editor", QStringLiteral("bin/quorvel-entry-edit"), true},
        {"editor's manual page", QStringLiteral("share/man/man1/quorvel-entry-edit.1"), false},
        {"compiler", QStringLiteral("bin/quorvel-compile-database"), true},
        {"compiler's manual page", QStringLiteral("share/man/man1/quorvel-compile-database.1"),
         false},
        {"converter", QStringLiteral("bin/quorvel-convert"), true},
        {"converter's manual page", QStringLiteral("share/man/man1/quorvel-convert.1"), false},
        {"desktop entry", QStringLiteral("share/applications/quorvel-entry-edit.desktop"), false},
        {"scalable icon",
         QStringLiteral("share/icons/hicolor/scalable/apps/quorvel-entry-edit.svg"), false},
        {"128 px icon", QStringLiteral("share/icons/hicolor/128x128/apps/quorvel-entry-edit.png"),
         false},
        {"metainfo", QStringLiteral("share/metainfo/org.oxtavia.QuorvelEntryEdit.metainfo.xml"),
         false},
        {"species schema",
         QStringLiteral("share/quorvel-entry-edit/schemas/species-v1.schema.json"), false},
        {"spectrum schema",
         QStringLiteral("share/quorvel-entry-edit/schemas/spectrum-v1.schema.json"), false},
        {"database schema",
         QStringLiteral("share/quorvel-entry-edit/schemas/database-v1.schema.json"), false},
        {"strict species schema",
         QStringLiteral("share/quorvel-entry-edit/schemas/species-v1.strict.schema.json"), false},
        {"strict spectrum schema",
         QStringLiteral("share/quorvel-entry-edit/schemas/spectrum-v1.strict.schema.json"), false},
        {"strict database schema",
         QStringLiteral("share/quorvel-entry-edit/schemas/database-v1.strict.schema.json"), false},
    };
}

void addExpectedRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    for (const File& file : expected())
        QTest::newRow(file.role) << file.path << file.executable;
}

QString buildDir()
{
    return QStringLiteral(QUORVEL_BUILD_DIR);
}

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Packing strips the programs and asks dpkg-shlibdeps: seconds, not minutes.
    if (!process.waitForFinished(120000)) {
        // The second wait lets the killed program end before the QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return {false, -1, (program + QStringLiteral(": ") + process.errorString()).toUtf8(), {}};
    }
    // A crash also gives finished as false, but out and err then hold what the program wrote, not
    // a reason.
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace InstalledFiles
