// The structure picture of the species record: downloaded by CAS number,
// pasted from the clipboard or cleared through the picture's context menu.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "species/casnumber.h"
#include "species/speciesmodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// The chemistry web book of the US national standards institute, which
// answers the picture query below with the structure of a CAS number.
const QString structureHost = QStringLiteral("webbook.nist.gov");

// Why a download failed: the server's status where it refused ("HTTP 404
// Not Found"), else the network's reason ("Host ... not found"), also for a
// transfer broken off after a good status.
QString failureReason(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 400)
        return reply->errorString();
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    const QString code = QStringLiteral("HTTP %1").arg(status.toInt());
    return phrase.isEmpty() ? code : code + QLatin1Char(' ') + phrase;
}
} // namespace

bool MainWindow::isValidCASNumber(const QString& cas)
{
    return CasNumber::isValid(cas);
}

void MainWindow::onButtonDownloadClicked()
{
    const QString cas = ui->lineEditCAS->toPlainText().trimmed();
    if (!isValidCASNumber(cas)) {
        QMessageBox::warning(this, tr("Invalid Input"),
                             tr("Please enter a valid CAS number (e.g., 58-08-2)."));
        return;
    }
    QString digits = cas;
    digits.remove(u'-');
    const QUrl url(
        QStringLiteral("https://%1/cgi/cbook.cgi?Struct=C%2&Type=Color").arg(structureHost, digits),
        QUrl::TolerantMode);

    // Only the newest request decides the picture: one that finished later
    // would otherwise overwrite it.
    abandonImageDownload();
    imageReply = networkManager->get(QNetworkRequest(url));
}

void MainWindow::onImageDownloaded(QNetworkReply* reply)
{
    // A reply no longer awaited, superseded or abandoned, lands nowhere.
    if (reply == imageReply) {
        imageReply = nullptr;
        const bool received = reply->error() == QNetworkReply::NoError;
        const QImage image = received ? QImage::fromData(reply->readAll()) : QImage();
        if (!received) {
            QMessageBox::critical(this, tr("Download Failed"),
                                  tr("Failed to download the image.") + QLatin1Char('\n') +
                                      failureReason(reply));
        } else if (image.isNull()) {
            QMessageBox::critical(this, tr("Image Error"), tr("Failed to load the image data."));
        } else {
            speciesModel->setData(speciesModel->index(0, SpeciesModel::ImageColumn),
                                  QVariant::fromValue(image), Qt::EditRole);
        }
    }
    // Only after the box: its own event loop could otherwise delete the
    // reply while the manager is still reporting it.
    reply->deleteLater();
}

void MainWindow::abandonImageDownload()
{
    QNetworkReply* const reply = imageReply;
    imageReply = nullptr;
    // Its finished signal now finds it no longer awaited.
    if (reply)
        reply->abort();
}

void MainWindow::showImageContextMenu(const QPoint& position)
{
    QMenu menu(tr("Image Menu"), this);
    const QAction* clear = menu.addAction(tr("Clear Image"));
    const QAction* paste = menu.addAction(tr("Paste Image from Clipboard"));
    const QAction* chosen = menu.exec(ui->imageLabel->mapToGlobal(position));
    if (chosen == clear)
        clearImage();
    else if (chosen == paste)
        pasteImageFromClipboard();
}

void MainWindow::pasteImageFromClipboard()
{
    const QImage image = QGuiApplication::clipboard()->image(QClipboard::Clipboard);
    if (image.isNull()) {
        QMessageBox::warning(this, tr("No Image"), tr("The clipboard does not contain an image."));
        return;
    }
    speciesModel->setData(speciesModel->index(0, SpeciesModel::ImageColumn),
                          QVariant::fromValue(image), Qt::EditRole);
}

void MainWindow::clearImage()
{
    speciesModel->setData(speciesModel->index(0, SpeciesModel::ImageColumn), QVariant(),
                          Qt::EditRole);
}
