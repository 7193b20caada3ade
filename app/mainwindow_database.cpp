#include "app/mainwindow.h"

#include "database/createdatabase.h"
#include "database/databasecompiler.h"

#include <QDate>
#include <QMessageBox>
#include <QProgressDialog>

namespace {
// A compile that ends sooner shows no progress at all.
constexpr int progressDelayMs = 500;
} // namespace

// EditorCommandLine::startIn calls this slot by its name as a string, so renaming it breaks
// --create-database at run time, not at compile time.
void MainWindow::createSpeciesDatabase()
{
    // The folder is passed as a function, so the kept dialog can ask for the current one instead
    // of that of its first use.
    if (!createDatabaseDialog)
        createDatabaseDialog = new CreateDatabase(this, [this] { return lastfolder(); });
    if (createDatabaseDialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = createDatabaseDialog->myfiles();
    const QString outputPath = createDatabaseDialog->createfilename();
    const QString version = createDatabaseDialog->version();
    const QString databaseName = createDatabaseDialog->databaseName();
    const QString title = createDatabaseDialog->title();
    const bool compact = createDatabaseDialog->iscompact();
    bool cancelled = false;
    QString outputFailure;
    if (compileSpeciesFiles(files, outputPath, version, databaseName, title, compact, &cancelled,
                            &outputFailure)) {
        QMessageBox::information(this, tr("Success"), tr("Species database created successfully."));
    } else if (!cancelled) {
        // Only a failed write brings a reason along; for a refused output or a faulty input this
        // general text follows the box already shown.
        QString text = tr("Failed to create species database.");
        if (!outputFailure.isEmpty())
            text += QLatin1Char('\n') + outputFailure;
        QMessageBox::warning(this, tr("Error"), text);
    }
}

bool MainWindow::compileSpeciesFiles(const QStringList& files, const QString& outputPath,
                                     const QString& version, const QString& databaseName,
                                     const QString& title, bool compact, bool* cancelled,
                                     QString* outputFailure)
{
    // The files are compiled as a save still running leaves them.
    waitForSave();
    DatabaseCompiler::Result result;
    {
        // The compile tells its number of steps as it starts. The dialog
        // closes before any box about the outcome.
        QProgressDialog progress(tr("Compiling the species database..."), tr("Cancel"), 0, 0, this);
        progress.setWindowTitle(tr("Create database"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(progressDelayMs);
        result = DatabaseCompiler::compile(files, outputPath,
                                           {version, databaseName, title, QDate::currentDate()},
                                           compact, [&progress](qsizetype done, qsizetype total) {
                                               progress.setMaximum(int(total));
                                               progress.setValue(int(done));
                                               return !progress.wasCanceled();
                                           });
    }
    if (cancelled)
        *cancelled = result.failure == DatabaseCompiler::Cancelled;
    if (outputFailure)
        *outputFailure =
            result.failure == DatabaseCompiler::OutputFailure ? result.message : QString();
    if (result.failure == DatabaseCompiler::OutputRefused)
        QMessageBox::warning(this, tr("Error"), result.described());
    else if (result.failure == DatabaseCompiler::InputOpenFailure)
        QMessageBox::warning(this, tr("Error"), result.message);
    else if (result.failure == DatabaseCompiler::InvalidSpeciesType)
        QMessageBox::critical(this, tr("Error"), result.message);
    return result.succeeded();
}
