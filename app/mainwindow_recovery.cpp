// The main window's recovery copies: kept of the document's changes not
// saved, and offered back at the next start when the editor ended without
// removing them.

#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "document/recoverycopy.h"
#include "document/recoverykeeper.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

void MainWindow::keepRecoveryCopies(const QString& folder)
{
    recovery = new RecoveryKeeper(openDocument, folder);
    // Said where it does not stop the work; the keeper tells it once.
    connect(recovery, &RecoveryKeeper::writeFailed, this, [this](const QString& reason) {
        statusBar()->showMessage(
            tr("The changes could not be kept in a recovery copy (%1). Saving keeps them.")
                .arg(reason));
    });
}

void MainWindow::offerRecoveryCopies()
{
    if (!recovery)
        return;
    // Held while they are asked about, so that an editor starting meanwhile
    // does not offer them too; those left go back at the end.
    QList<RecoveryCopy> copies = RecoveryCopy::ofEndedEditors(recovery->folder());
    const QLocale locale;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        RecoveryCopy& copy = copies[i];
        const QString original = copy.originalPath();
        const QString name = original.isEmpty() ? tr("Untitled") : QFileInfo(original).fileName();
        QMessageBox box(QMessageBox::Question,
                        copies.size() == 1
                            ? tr("Recover Changes")
                            : tr("Recover Changes (%1 of %2)").arg(i + 1).arg(copies.size()),
                        tr("Changes to %1 were not saved when the editor ended.").arg(name),
                        QMessageBox::NoButton, this);
        box.setInformativeText(
            tr("File: %1\nKept: %2\nSpectra: %3\n\nRecover opens them, not yet saved; Discard "
               "deletes them; Later keeps them for the next start.")
                .arg(original.isEmpty() ? tr("Untitled") : QDir::toNativeSeparators(original),
                     locale.toString(copy.written().toLocalTime(), QLocale::ShortFormat),
                     locale.toString(copy.spectrumCount())));
        QPushButton* recover = box.addButton(tr("Recover"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
        QPushButton* later = box.addButton(tr("Later"), QMessageBox::RejectRole);
        box.setDefaultButton(recover);
        box.setEscapeButton(later);
        box.exec();
        if (box.clickedButton() == recover)
            recoverCopy(copy);
        else if (box.clickedButton() == discard)
            copy.remove();
    }
}

void MainWindow::recoverCopy(const RecoveryCopy& copy)
{
    if (!promptToSaveChanges())
        return;
    const SpeciesDocument::OpenResult result = openDocument->open(copy.filePath());
    buildProgress.reset();
    if (result.outcome != SpeciesDocument::OpenResult::Opened) {
        reportOpenFailure(copy.filePath(), result);
        return;
    }
    openDocument->adoptPath(copy.originalPath());
    recovery->adopt(copy);
    showOpenedDocument();
}
