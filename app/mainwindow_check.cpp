// The checker's findings on the open document: after an open and after a
// save, a count in the status bar with the list in its tool tip, and nothing
// when there are none. Neither path changes otherwise. The editor's check
// makes no notes: a key left out is read as empty, which the form shows.

#include "app/mainwindow.h"

#include "database/compendiumchecker.h"

#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>
#include <QStringList>

void MainWindow::checkOpenDocument()
{
    showDocumentFindings(openDocument->check());
}

void MainWindow::showDocumentFindings(const CompendiumChecker& checker)
{
    if (checker.findings().isEmpty()) {
        clearDocumentFindings();
        return;
    }
    if (!labelFindings) {
        labelFindings = new QLabel(this);
        labelFindings->setObjectName(QStringLiteral("labelFindings"));
        statusBar()->addPermanentWidget(labelFindings);
    }
    QStringList counts;
    if (const int errors = checker.errorCount())
        counts.append(errors == 1 ? tr("1 error") : tr("%1 errors").arg(errors));
    if (const int warnings = checker.warningCount())
        counts.append(warnings == 1 ? tr("1 warning") : tr("%1 warnings").arg(warnings));
    QStringList lines;
    for (const CompendiumChecker::Finding& finding : checker.findings()) {
        lines.append((finding.severity == CompendiumChecker::Severity::Error ? tr("error: %1")
                                                                             : tr("warning: %1"))
                         .arg(finding.message));
    }
    labelFindings->setText(tr("Check: %1").arg(counts.join(QStringLiteral(", "))));
    // Plain text: the messages quote markup, which must show as it is.
    labelFindings->setToolTip(QStringLiteral("<p style='white-space:pre'>") +
                              lines.join(QLatin1Char('\n')).toHtmlEscaped() +
                              QStringLiteral("</p>"));
    labelFindings->show();
}

void MainWindow::clearDocumentFindings()
{
    if (!labelFindings)
        return;
    labelFindings->clear();
    labelFindings->setToolTip(QString());
    labelFindings->hide();
}
