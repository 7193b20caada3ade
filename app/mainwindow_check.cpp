// The checker's findings on the open document: after an open and after a
// save, a count in the status bar with the list in its tool tip, and nothing
// when there are none. Neither path changes otherwise. The editor's check
// makes no notes: a key left out is read as empty, which the form shows.

#include "app/mainwindow.h"

#include "database/compendiumchecker.h"
#include "species/casnumber.h"
#include "ui_mainwindow.h"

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

void MainWindow::watchFieldFaults()
{
    connect(ui->lineEditCAS, &QTextEdit::textChanged, this, &MainWindow::showCasNumberFault);
    connect(ui->lineEditMass, &QTextEdit::textChanged, this, &MainWindow::showMassFault);
}

void MainWindow::showCasNumberFault()
{
    const QString cas = ui->lineEditCAS->toPlainText().trimmed();
    QString fault;
    if (!cas.isEmpty() && !CasNumber::isWellFormed(cas))
        fault = tr("\"%1\" is not a CAS registry number (digits-digits-check digit, as 58-08-2)")
                    .arg(cas);
    else if (!cas.isEmpty() && !CasNumber::isValid(cas))
        fault = tr("%1 fails its check digit").arg(cas);
    ui->lineEditCAS->setFault(fault);
}

void MainWindow::showMassFault()
{
    const QString mass = ui->lineEditMass->toPlainText().trimmed();
    bool isNumber = false;
    mass.toDouble(&isNumber);
    ui->lineEditMass->setFault(mass.isEmpty() || isNumber
                                   ? QString()
                                   : tr("\"%1\" is not a number: it is saved as 0").arg(mass));
}
