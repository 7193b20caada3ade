// The structure picture of the species record: downloaded by CAS number,
// pasted from the clipboard or cleared through the picture's context menu.

#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "species/casnumber.h"
#include "species/speciesmodel.h"
#include "species/structurepicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
// The chemistry web book of the US national standards institute, which
// answers the picture query below with the structure of a CAS number.
const QString structureHost = QStringLiteral("webbook.nist.gov");
// A structure picture is some kilobytes; far more is no picture of one.
constexpr qint64 maximumImageMegabytes = 20;

QString secondsOf(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0);
}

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

void MainWindow::setImageDownloadTimeouts(std::chrono::milliseconds silence,
                                          std::chrono::milliseconds whole)
{
    imageDownloadSilence = silence;
    imageDownloadWhole = whole;
}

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
    watchImageDownload(imageReply);
}

void MainWindow::onImageDownloaded(QNetworkReply* reply)
{
    // A reply no longer awaited, superseded or abandoned, lands nowhere.
    if (reply == imageReply) {
        imageReply = nullptr;
        const bool received = reply->error() == QNetworkReply::NoError;
        const QImage image = received ? StructurePicture::decode(reply->readAll()) : QImage();
        if (!received) {
            QMessageBox::critical(this, tr("Download Failed"),
                                  tr("Failed to download the image.") + QLatin1Char('\n') +
                                      failureReason(reply));
        } else if (image.isNull()) {
            QMessageBox::critical(this, tr("Image Error"), tr("Failed to load the image data."));
        } else {
            openDocument->setPicture(image, tr("Download Picture"));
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

// The toolkit's own transfer timeout ends a reply as an ordinary cancel,
// which would leave the box without its reason; these timers belong to the
// reply and go with it.
void MainWindow::watchImageDownload(QNetworkReply* reply)
{
    auto* silence = new QTimer(reply);
    silence->setSingleShot(true);
    silence->setInterval(imageDownloadSilence);
    connect(silence, &QTimer::timeout, this, [this, reply] {
        giveUpImageDownload(
            reply, tr("the server sent nothing for %1 s").arg(secondsOf(imageDownloadSilence)));
    });
    silence->start();
    // One byte now and then is no stall, but would take for ever.
    QTimer::singleShot(imageDownloadWhole, reply, [this, reply] {
        giveUpImageDownload(
            reply, tr("the download took longer than %1 s").arg(secondsOf(imageDownloadWhole)));
    });
    // The reply holds the whole body until it is read; the announced length
    // gives up early, the bytes received also without one.
    const auto received = [this, reply, silence] {
        silence->start();
        constexpr qint64 maximumBytes = maximumImageMegabytes * 1024 * 1024;
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maximumBytes ||
            reply->bytesAvailable() > maximumBytes) {
            giveUpImageDownload(reply,
                                tr("the picture is larger than %1 MB").arg(maximumImageMegabytes));
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, received);
    connect(reply, &QNetworkReply::readyRead, this, received);
}

void MainWindow::giveUpImageDownload(QNetworkReply* reply, const QString& reason)
{
    if (reply != imageReply)
        return;
    abandonImageDownload();
    // Once the reply's signal has returned: the box's own event loop could
    // otherwise delete the reply while it is still emitting.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            QMessageBox::critical(this, tr("Download Failed"),
                                  tr("Failed to download the image.") + u'\n' + reason);
        },
        Qt::QueuedConnection);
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
    openDocument->setPicture(image, tr("Paste Picture"));
}

void MainWindow::clearImage()
{
    openDocument->setPicture(QImage(), tr("Clear Picture"));
}
