// The main window's Help menu: the quick guide, the table of keyboard
// shortcuts and the About boxes.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "document/recoverykeeper.h"
#include "widgets/shortcutsdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

void MainWindow::showQuickGuide()
{
    if (!quickGuide) {
        quickGuide = new QDialog(this);
        quickGuide->setObjectName(QStringLiteral("quickGuide"));
        quickGuide->setWindowTitle(tr("Quick guide"));
        auto* browser = new QTextBrowser(quickGuide);
        browser->setObjectName(QStringLiteral("quickGuideText"));
        browser->setOpenExternalLinks(true);
        browser->setSource(QUrl(QStringLiteral("qrc:/help/quickguide.html")));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, quickGuide);
        connect(buttons, &QDialogButtonBox::rejected, quickGuide, &QDialog::reject);
        auto* layout = new QVBoxLayout(quickGuide);
        layout->addWidget(browser);
        layout->addWidget(buttons);
        quickGuide->resize(840, 720);
    }
    // Beside the window, so that the steps can be followed as they are read.
    quickGuide->show();
    quickGuide->raise();
    quickGuide->activateWindow();
}

void MainWindow::showKeyboardShortcuts()
{
    // Made anew, so that it shows the actions as they are now.
    delete shortcutsDialog;
    shortcutsDialog = new ShortcutsDialog(this, this);
    shortcutsDialog->setAttribute(Qt::WA_DeleteOnClose);
    shortcutsDialog->show();
}

void MainWindow::showAbout()
{
    const QString recoveryFolder = RecoveryKeeper::defaultFolder();
    const QString text =
        tr("<h3>QUORVEL Entry Edit %1</h3>"
           "<p>Edits the species files of a compendium of photoelectron and photoion "
           "spectra.</p>"
           "<p>Built with Qt %2, running on Qt %3.</p>"
           "<p><b>Reads and writes</b> species files (JSON, type \"Species v1\") and spectrum "
           "files (JSON, type \"Spectrum v1\"). <b>Writes</b> database files (JSON, type "
           "\"Database v1\"). <b>Imports</b> spectra from JCAMP-DX files (4.24 and 5.x) "
           "and CSV, TSV or space tables; <b>exports</b> a spectrum's points as CSV or "
           "JCAMP-DX 5.01 and its chart as PNG, SVG or PDF. Structure pictures are read as PNG, "
           "JPEG, GIF, BMP or WebP and "
           "stored as PNG.</p>"
           "<p><b>Settings</b> (the folder last used and the recent files):<br>%4</p>"
           "<p><b>Recovery copies</b> of changes not saved:<br>%5</p>")
            .arg(QStringLiteral(QUORVEL_VERSION), QStringLiteral(QT_VERSION_STR),
                 QString::fromLatin1(qVersion()), settingsFileName().toHtmlEscaped(),
                 recoveryFolder.toHtmlEscaped());
    QMessageBox::about(this, tr("About QUORVEL Entry Edit"), text);
}
