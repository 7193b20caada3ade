#include "app/mainwindow.h"

#include "species/speciesmodel.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/fixturenetworkaccessmanager.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/menuanswerer.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/picturefiles.h"
#include "tests/support/testfiles.h"
#include "widgets/cleantextedit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

// Makes the answer type known to QVariant, which holds the cells of a QTest data table; two of the
// tables below have a column of answers.
Q_DECLARE_METATYPE(FixtureReply::Answer)

namespace {
// Used both to build the addresses that are answered and to check the one requested. The "host not
// found" row spells the same host out in its expected text, so the two must change together.
const QString pictureHost = QStringLiteral("webbook.nist.gov");
// The title after updateWindowTitle(false) or a Clean with no file open. A window nobody has
// touched yet has the shorter title without "(untitled)", which some tests below rely on.
const QString untitledTitle = QStringLiteral("QUORVEL Entry Edit - (untitled)");

// Takes the CAS number without its dashes: 58-08-2 is passed as 58082 and ends up as
// Struct=C58082. The network finds its answers by this address, so it must equal the one the
// window builds.
QUrl structureUrl(const QString& digits)
{
    return QUrl(
        QStringLiteral("https://%1/cgi/cbook.cgi?Struct=C%2&Type=Color").arg(pictureHost, digits));
}

QByteArray fixtureBytes(const char* name)
{
    return TestFiles::read(QStringLiteral(":/fixtures/") + QLatin1String(name));
}

// The pixels of a picture, whichever format it is held in.
QImage pixels(const QImage& image)
{
    // QImage's == takes two images of different formats as different even when they look the same,
    // so both sides of a comparison are brought to one format. A null image stays null, and two
    // null images compare equal.
    return image.convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// The structure picture: the download through the Struct button, its late and
// failed replies, and the picture's context menu.
class TestStructureImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowOwnsItsNetworkAccess();
    void requestAddress();
    void acceptedInput_data();
    void acceptedInput();
    void rejectedInput_data();
    void rejectedInput();
    void pictureIsStoredAndShown_data();
    void pictureIsStoredAndShown();
    void failedDownloadChangesNothing_data();
    void failedDownloadChangesNothing();
    void downloadIsGivenUp_data();
    void downloadIsGivenUp();
    void timersEndWithTheDownload();
    void untrustedCertificateIsNeverAccepted();
    void newRequestSupersedesTheRunningOne();
    void lateReplyChangesNothing_data();
    void lateReplyChangesNothing();
    void cancelledCleanKeepsTheDownload();
    void replySlotIsRegistered();
    void downloadedPictureRoundTripsThroughAFile();

    void menuOffersClearAndPaste_data();
    void menuOffersClearAndPaste();
    void clearImageThroughTheMenu();
    void clearingAnEmptyPictureMarksNothing();
    void pasteImageThroughTheMenu();
    void pasteWithoutAnImage();

private:
    CleanTextEdit* casField() const;
    QLabel* imageLabel() const;
    QImage storedPicture() const;
    // A CAS number in the record, as a loaded file brings it, not modified.
    void setCasNumber(const QString& html);
    void storePicture(const QImage& picture);
    void clickStruct();
    void requestContextMenu(const QPoint& point);
    bool isMarkedModified() const;
    // Struct clicked for 58-08-2, answered so, over a stored picture of water
    // in a document not marked modified; the reply.
    QPointer<FixtureReply> downloadOverWater(const FixtureReply::Answer& answer);
    // The one box of a failed download, over a document that kept its
    // picture of water and is not marked modified.
    void verifyFailureBox(const MessageBoxCatcher& catcher, const QString& title,
                          const QString& text) const;

    MainWindowFixture fixture;
    // Not owned here: the window becomes the parent of the network and deletes it, and the model
    // is found among the window's children. Both pointers are dead once the window is reset.
    FixtureNetworkAccessManager* network = nullptr;
    SpeciesModel* model = nullptr;
    // Decoded anew in init. Their sizes differ, 120 by 80 and 90 by 60, so one can't pass for the
    // other in a comparison.
    QImage caffeine;
    QImage water;
};

void TestStructureImage::init()
{
    caffeine = QImage::fromData(fixtureBytes("caffeine.png"));
    water = QImage::fromData(fixtureBytes("water.gif"));
    QCOMPARE(caffeine.size(), QSize(120, 80));
    QCOMPARE(water.size(), QSize(90, 60));

    network = new FixtureNetworkAccessManager;
    network->setAnswer(structureUrl("58082"),
                       FixtureReply::Answer::body(fixtureBytes("caffeine.png")));
    network->setAnswer(structureUrl("7732185"),
                       FixtureReply::Answer::body(fixtureBytes("water.gif")));
    QVERIFY(fixture.start(MainWindowFixture::Showing::Active, network));
    model = fixture.window()->findChild<SpeciesModel*>();
    QVERIFY(model);
}

void TestStructureImage::cleanup()
{
    fixture.stop();
    network = nullptr;
    model = nullptr;
    QGuiApplication::clipboard()->clear();
}

CleanTextEdit* TestStructureImage::casField() const
{
    return fixture.window()->findChild<CleanTextEdit*>(QStringLiteral("lineEditCAS"));
}

QLabel* TestStructureImage::imageLabel() const
{
    return fixture.window()->findChild<QLabel*>(QStringLiteral("imageLabel"));
}

QImage TestStructureImage::storedPicture() const
{
    return model->getImage();
}

void TestStructureImage::setCasNumber(const QString& html)
{
    model->setData(model->index(0, SpeciesModel::CASColumn), html, Qt::EditRole);
    fixture.window()->updateWindowTitle(false);
}

void TestStructureImage::storePicture(const QImage& picture)
{
    model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant::fromValue(picture),
                   Qt::EditRole);
    fixture.window()->updateWindowTitle(false);
}

void TestStructureImage::clickStruct()
{
    QTest::mouseClick(fixture.window()->findChild<QPushButton*>(QStringLiteral("buttonDownload")),
                      Qt::LeftButton);
}

// Sends the event straight to the label and returns when it has been handled. Callers must have a
// MenuAnswerer in place beforehand, as the menu opens and is answered within this call.
void TestStructureImage::requestContextMenu(const QPoint& point)
{
    // The same point is given twice, in the label's own coordinates and in those of the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, imageLabel()->mapToGlobal(point));
    QApplication::sendEvent(imageLabel(), &event);
}

bool TestStructureImage::isMarkedModified() const
{
    return fixture.window()->windowTitle().endsWith(QLatin1String(" *"));
}

QPointer<FixtureReply> TestStructureImage::downloadOverWater(const FixtureReply::Answer& answer)
{
    network->setAnswer(structureUrl("58082"), answer);
    storePicture(water);
    setCasNumber("58-08-2");
    clickStruct();
    return network->replies().value(0);
}

void TestStructureImage::verifyFailureBox(const MessageBoxCatcher& catcher, const QString& title,
                                          const QString& text) const
{
    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::Ok);
    QCOMPARE(box.parent.data(), fixture.window());
    QCOMPARE(pixels(storedPicture()), pixels(water));
    QVERIFY(!isMarkedModified());
}

void TestStructureImage::windowOwnsItsNetworkAccess()
{
    QCOMPARE(network->parent(), fixture.window());
    const MainWindow plain;
    QCOMPARE(
        plain.findChildren<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly).size(),
        1);
}

void TestStructureImage::requestAddress()
{
    // Keeps the reply unanswered, so it is still there to be inspected; an answered one is deleted
    // by the window.
    network->setHolding(true);
    setCasNumber("58-08-2");
    clickStruct();

    QCOMPARE(network->replies().size(), 1);
    const FixtureReply* reply = network->replies().first();
    QCOMPARE(reply->operation(), QNetworkAccessManager::GetOperation);
    const QUrl url = reply->request().url();
    QCOMPARE(url.scheme(), "https");
    QCOMPARE(url.host(), pictureHost);
    // QUrl gives -1 when an address names no port, which leaves the standard one of the scheme.
    QCOMPARE(url.port(), -1);
    QCOMPARE(url.path() + '?' + url.query(), "/cgi/cbook.cgi?Struct=C58082&Type=Color");
    // The list holds just the headers set on the request itself, not those Qt adds on sending, so
    // an empty one means that the window adds nothing.
    QVERIFY(reply->request().rawHeaderList().isEmpty());
    QVERIFY(reply->request().sslConfiguration().peerVerifyMode() != QSslSocket::VerifyNone);
}

// In each row exactly one of typed and html is filled, and acceptedInput takes the way in from
// that. The digits are what must appear in the address after the C.
void TestStructureImage::acceptedInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("digits");

    QTest::newRow("typed") << "7732-18-5"
                           << ""
                           << "7732185";
    QTest::newRow("typed with surrounding spaces") << "   58-08-2  "
                                                   << ""
                                                   << "58082";
    // The zero adds nothing to the weighted sum, 8*1 + 0*2 + 8*3 + 5*4 + 0*5 = 52, so the check
    // digit is still 2. It is kept in the address and not stripped.
    QTest::newRow("leading zero") << "058-08-2"
                                  << ""
                                  << "058082";
    // The check and the address work on the plain text of the field, so the tags leave no trace in
    // the digits.
    QTest::newRow("subscripted check digit") << ""
                                             << "58-08-<sub>2</sub>"
                                             << "58082";
    QTest::newRow("superscripted first group") << ""
                                               << "<sup>7732</sup>-18-5"
                                               << "7732185";
}

void TestStructureImage::acceptedInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, html);
    QFETCH(QString, digits);
    const MessageBoxCatcher catcher;
    // With no answer given, none of the rows can end in a box from the download, and an empty
    // catcher speaks for the input check alone. The address with the leading zero has no answer
    // preset in init.
    network->setHolding(true);

    if (html.isEmpty()) {
        // Typing follows the user's way through the field, and the click on Struct comes right
        // after the last key, so the text must count without any other step in between.
        casField()->setFocus();
        QTRY_VERIFY(casField()->hasFocus());
        QTest::keyClicks(casField(), typed);
    } else {
        setCasNumber(html);
    }
    clickStruct();

    // The whole list is compared, so a second request for the same click would fail here too.
    QCOMPARE(network->requestedUrls(), QList<QUrl>{structureUrl(digits)});
    QVERIFY(catcher.boxes().isEmpty());
}

// The digits before the check digit of 58-08-3 give 52 and so call for a 2, not a 3. Spaces are
// accepted around a number but not inside it, and the right digits without dashes are still
// refused.
void TestStructureImage::rejectedInput_data()
{
    QTest::addColumn<QString>("html");

    QTest::newRow("wrong check digit") << "58-08-3";
    QTest::newRow("inner space") << "58 -08-2";
    QTest::newRow("line break inside") << "58-08<br>-2";
    QTest::newRow("name before it") << "CAS 58-08-2";
    QTest::newRow("no dashes") << "58082";
    QTest::newRow("empty") << "";
}

void TestStructureImage::rejectedInput()
{
    QFETCH(QString, html);
    storePicture(water);
    setCasNumber(html);
    const MessageBoxCatcher catcher;

    clickStruct();

    QTRY_COMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, "Invalid Input");
    QCOMPARE(box.text, "Please enter a valid CAS number (e.g., 58-08-2).");
    QCOMPARE(box.buttons, QMessageBox::Ok);
    QCOMPARE(box.parent.data(), fixture.window());
    QVERIFY(network->requestedUrls().isEmpty());
    QCOMPARE(pixels(storedPicture()), pixels(water));
    QVERIFY(!isMarkedModified());
}

void TestStructureImage::pictureIsStoredAndShown_data()
{
    QTest::addColumn<QString>("cas");
    QTest::addColumn<QString>("fixtureName");

    QTest::newRow("PNG") << "58-08-2"
                         << "caffeine.png";
    QTest::newRow("GIF") << "7732-18-5"
                         << "water.gif";
}

void TestStructureImage::pictureIsStoredAndShown()
{
    QFETCH(QString, cas);
    QFETCH(QString, fixtureName);
    const QImage expected = QImage::fromData(fixtureBytes(qPrintable(fixtureName)));
    const MessageBoxCatcher catcher;
    setCasNumber(cas);

    clickStruct();
    const QPointer<FixtureReply> reply = network->replies().value(0);
    QVERIFY(reply);
    QTRY_VERIFY(!reply);

    // Stored at the size it came in; only the label shows it scaled.
    QCOMPARE(storedPicture().size(), expected.size());
    QCOMPARE(pixels(storedPicture()), pixels(expected));
    QVERIFY(!imageLabel()->pixmap().isNull());
    QVERIFY(isMarkedModified());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestStructureImage::failedDownloadChangesNothing_data()
{
    QTest::addColumn<FixtureReply::Answer>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The failure's first line, then the server's or the network's reason.
    const auto failed = [](const char* reason) {
        return QStringLiteral("Failed to download the image.\n") + QLatin1String(reason);
    };
    const QString undecodable = QStringLiteral("Failed to load the image data.");
    FixtureReply::Answer withoutPhrase = FixtureReply::Answer::httpError(404, QByteArray());
    withoutPhrase.reasonPhrase.clear();
    QTest::newRow("HTTP 404 with a page")
        << FixtureReply::Answer::httpError(404, fixtureBytes("notfound.html")) << "Download Failed"
        << failed("HTTP 404 Not Found");
    QTest::newRow("HTTP 404 with a picture")
        << FixtureReply::Answer::httpError(404, fixtureBytes("caffeine.png")) << "Download Failed"
        << failed("HTTP 404 Not Found");
    QTest::newRow("HTTP 404 without a reason phrase, as over HTTP/2")
        << withoutPhrase << "Download Failed" << failed("HTTP 404");
    QTest::newRow("HTTP 500") << FixtureReply::Answer::httpError(500, QByteArray())
                              << "Download Failed" << failed("HTTP 500 Internal Server Error");
    QTest::newRow("host not found") << FixtureReply::Answer::networkFailure() << "Download Failed"
                                    << failed("Host webbook.nist.gov not found");
    QTest::newRow("untrusted certificate")
        << FixtureReply::Answer::untrustedCertificate(fixtureBytes("caffeine.png"))
        << "Download Failed" << failed("SSL handshake failed");
    QTest::newRow("HTML page instead of a picture")
        << FixtureReply::Answer::body(fixtureBytes("notfound.html")) << "Image Error"
        << undecodable;
    QTest::newRow("empty body") << FixtureReply::Answer::body(QByteArray()) << "Image Error"
                                << undecodable;
    // Pictures an image plugin would read, but not the editor.
    QTest::newRow("ICNS picture") << FixtureReply::Answer::body(PictureFiles::read("icns-16-by-16"))
                                  << "Image Error" << undecodable;
    QTest::newRow("ICNS declaring a 4 GB icon")
        << FixtureReply::Answer::body(PictureFiles::read("icns-4-gb-icon")) << "Image Error"
        << undecodable;
    QTest::newRow("PNG of 20000 × 1 pixels")
        << FixtureReply::Answer::body(PictureFiles::read("png-20000-by-1")) << "Image Error"
        << undecodable;
    // Just not too large to be received.
    QTest::newRow("20 MB without a length")
        << FixtureReply::Answer::unannounced(QByteArray(20 * 1024 * 1024, 'x')) << "Image Error"
        << undecodable;
}

void TestStructureImage::failedDownloadChangesNothing()
{
    QFETCH(FixtureReply::Answer, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const MessageBoxCatcher catcher;

    const QPointer<FixtureReply> reply = downloadOverWater(answer);
    QVERIFY(reply);
    QTRY_VERIFY(!reply);

    verifyFailureBox(catcher, title, text);
}

void TestStructureImage::downloadIsGivenUp_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<FixtureReply::Answer>("answer");
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<int>("wholeMs");
    QTest::addColumn<QString>("reason");

    using Answer = FixtureReply::Answer;
    const QByteArray picture = fixtureBytes("caffeine.png");
    const qint64 limit = 20 * 1024 * 1024;
    const QString silent = QStringLiteral("the server sent nothing for 0.1 s");
    const QString large = QStringLiteral("the picture is larger than 20 MB");
    QTest::newRow("no answer at all") << false << Answer::body(picture) << 100 << 60000 << silent;
    QTest::newRow("headers, then nothing")
        << true << Answer::stalled(QByteArray()) << 100 << 60000 << silent;
    QTest::newRow("part of the picture, then nothing")
        << true << Answer::stalled(picture.left(100), picture.size()) << 100 << 60000 << silent;
    QTest::newRow("a byte every 20 ms")
        << true << Answer::trickle(picture, std::chrono::milliseconds(20)) << 1000 << 300
        << "the download took longer than 0.3 s";
    // Where the size is the reason, only the size can end the download soon.
    QTest::newRow("2 GB announced")
        << true << Answer::stalled(QByteArray(), 2 * 1024 * limit) << 60000 << 60000 << large;
    QTest::newRow("20 MB and a byte announced")
        << true << Answer::stalled(QByteArray(), limit + 1) << 60000 << 60000 << large;
    QTest::newRow("20 MB and a byte without a length")
        << true << Answer::stalled(QByteArray(limit + 1, 'x')) << 60000 << 60000 << large;
    QTest::newRow("an error page of 20 MB and a byte")
        << true << Answer::httpError(404, QByteArray(limit + 1, 'x')) << 60000 << 60000 << large;
}

void TestStructureImage::downloadIsGivenUp()
{
    QFETCH(bool, answered);
    QFETCH(FixtureReply::Answer, answer);
    QFETCH(int, silenceMs);
    QFETCH(int, wholeMs);
    QFETCH(QString, reason);
    fixture.window()->setImageDownloadTimeouts(std::chrono::milliseconds(silenceMs),
                                               std::chrono::milliseconds(wholeMs));
    network->setHolding(!answered);
    const MessageBoxCatcher catcher;

    const QPointer<FixtureReply> reply = downloadOverWater(answer);
    QVERIFY(reply);
    QSignalSpy errors(reply.data(), &QNetworkReply::errorOccurred);

    QTRY_VERIFY(!catcher.boxes().isEmpty());
    // Aborted, not left to run on.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().value<QNetworkReply::NetworkError>(),
             QNetworkReply::OperationCanceledError);
    QTRY_VERIFY(!reply);
    verifyFailureBox(catcher, "Download Failed", "Failed to download the image.\n" + reason);
}

void TestStructureImage::timersEndWithTheDownload()
{
    fixture.window()->setImageDownloadTimeouts(std::chrono::milliseconds(50),
                                               std::chrono::milliseconds(100));
    setCasNumber("58-08-2");
    const MessageBoxCatcher catcher;

    clickStruct();
    const QPointer<FixtureReply> reply = network->replies().value(0);
    QVERIFY(reply);
    QTRY_VERIFY(!reply);
    QCOMPARE(pixels(storedPicture()), pixels(caffeine));
    // Well past both limits, nothing more is said about it.
    QTest::qWait(1000);
    QVERIFY(catcher.boxes().isEmpty());
}

void TestStructureImage::untrustedCertificateIsNeverAccepted()
{
    network->setHolding(true);
    network->setAnswer(structureUrl("58082"),
                       FixtureReply::Answer::untrustedCertificate(fixtureBytes("caffeine.png")));
    setCasNumber("58-08-2");
    const MessageBoxCatcher catcher;
    QSignalSpy sslErrors(network, &QNetworkAccessManager::sslErrors);

    clickStruct();
    const QPointer<FixtureReply> reply = network->replies().value(0);
    QVERIFY(reply);
    reply->respond();

    QCOMPARE(sslErrors.count(), 1);
    QVERIFY(!reply->sslErrorsIgnored());
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    QTRY_COMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().title, "Download Failed");
    QVERIFY(storedPicture().isNull());
}

// The first click asks for caffeine and the second for water while the first is still running.
// Only the water picture may end up in the record.
void TestStructureImage::newRequestSupersedesTheRunningOne()
{
    network->setHolding(true);
    const MessageBoxCatcher catcher;
    setCasNumber("58-08-2");
    clickStruct();
    setCasNumber("7732-18-5");
    clickStruct();

    QCOMPARE(network->replies().size(), 2);
    const QPointer<FixtureReply> older = network->replies().at(0);
    const QPointer<FixtureReply> newer = network->replies().at(1);
    // The older reply is cancelled during the second click but still exists, as its deletion waits
    // for the event loop.
    QVERIFY(older && older->wasAborted());
    QVERIFY(newer && !newer->wasAborted());
    // The cancelled request's error is no failure of the user's.
    QTRY_VERIFY(!older);
    // Checked between the two replies, so that neither a box nor a picture from the cancelled
    // request can be put down to the newer one.
    QVERIFY(catcher.boxes().isEmpty());
    QVERIFY(storedPicture().isNull());

    newer->respond();
    QTRY_VERIFY(!newer);
    QCOMPARE(pixels(storedPicture()), pixels(water));
    QVERIFY(isMarkedModified());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestStructureImage::lateReplyChangesNothing_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<FixtureReply::Answer>("lateAnswer");

    const auto picture = FixtureReply::Answer::body(fixtureBytes("caffeine.png"));
    const auto notFound = FixtureReply::Answer::httpError(404, fixtureBytes("notfound.html"));
    const auto page = FixtureReply::Answer::body(fixtureBytes("notfound.html"));
    QTest::newRow("superseded, its picture last") << "new request" << picture;
    QTest::newRow("superseded, its failure last") << "new request" << notFound;
    QTest::newRow("after Clean, a picture") << "Clean" << picture;
    QTest::newRow("after Clean, a failure") << "Clean" << FixtureReply::Answer::networkFailure();
    QTest::newRow("after Open, a picture") << "Open" << picture;
    QTest::newRow("after Open, a page") << "Open" << page;
    QTest::newRow("after a drop, a picture") << "drop" << picture;
}

void TestStructureImage::lateReplyChangesNothing()
{
    QFETCH(QString, then);
    QFETCH(FixtureReply::Answer, lateAnswer);
    // Replies that still arrive after they were given up: the window must
    // not count on a cancel stopping them.
    network->setHolding(true);
    network->setRepliesIgnoreAbort(true);
    network->setAnswer(structureUrl("58082"), lateAnswer);
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, R"({"Type": "Species v1",
        "Species": {"Name": "Methane", "CAS": "74-82-8"}})"));
    const MessageBoxCatcher catcher;
    setCasNumber("58-08-2");
    clickStruct();
    const QPointer<FixtureReply> late = network->replies().value(0);
    QVERIFY(late);

    QString title;
    if (then == "new request") {
        setCasNumber("7732-18-5");
        clickStruct();
        const QPointer<FixtureReply> newer = network->replies().value(1);
        QVERIFY(newer);
        newer->respond();
        QTRY_VERIFY(!newer);
        QCOMPARE(pixels(storedPicture()), pixels(water));
        fixture.window()->updateWindowTitle(false);
        title = untitledTitle;
    } else if (then == "Clean") {
        fixture.trigger("actionClean");
        title = untitledTitle;
    } else if (then == "Open") {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionLoadSpecies");
        QCOMPARE(casField()->toPlainText(), "74-82-8");
        title = QStringLiteral("QUORVEL Entry Edit - CH4.json");
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent drop(fixture.window()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        // Straight to the window: with no drag running, the toolkit's
        // delivery of a drop does not work.
        static_cast<QObject*>(fixture.window())->event(&drop);
        QCOMPARE(casField()->toPlainText(), "74-82-8");
        title = QStringLiteral("QUORVEL Entry Edit - CH4.json");
    }
    QVERIFY(late->wasAborted());
    const QImage before = storedPicture();

    late->respond();
    QTRY_VERIFY(!late);
    QCOMPARE(pixels(storedPicture()), pixels(before));
    QCOMPARE(fixture.window()->windowTitle(), title);
    QVERIFY(catcher.boxes().isEmpty());
}

void TestStructureImage::cancelledCleanKeepsTheDownload()
{
    network->setHolding(true);
    setCasNumber("58-08-2");
    clickStruct();
    fixture.window()->setModified();
    const QPointer<FixtureReply> reply = network->replies().value(0);
    QVERIFY(reply);
    {
        // Its Ok-less save prompt is dismissed, which cancels the Clean.
        const MessageBoxCatcher catcher;
        fixture.trigger("actionClean");
        QCOMPARE(catcher.boxes().size(), 1);
        QCOMPARE(catcher.boxes().first().text, "The species has been modified.");
    }
    QVERIFY(!reply->wasAborted());

    reply->respond();
    QTRY_VERIFY(!reply);
    QCOMPARE(pixels(storedPicture()), pixels(caffeine));
}

void TestStructureImage::replySlotIsRegistered()
{
    QVERIFY(QMetaType::fromName("QNetworkReply*").isValid());
    const QMetaObject* meta = fixture.window()->metaObject();
    const int slot = meta->indexOfSlot("onImageDownloaded(QNetworkReply*)");
    QVERIFY(slot >= 0);
    QCOMPARE(meta->method(slot).access(), QMetaMethod::Private);
    const int click = meta->indexOfSlot("onButtonDownloadClicked()");
    QVERIFY(click >= 0);
    QCOMPARE(meta->method(click).access(), QMetaMethod::Private);

    // A finished reply of a request the window never made is no answer of
    // its own: handed to the slot by a queued call, it changes nothing.
    const MessageBoxCatcher catcher;
    auto* strayReply = new FixtureReply(
        QNetworkAccessManager::GetOperation, QNetworkRequest(structureUrl("58082")),
        FixtureReply::Answer::body(fixtureBytes("caffeine.png")), nullptr);
    const QPointer<FixtureReply> stray = strayReply;
    stray->respond();
    QVERIFY(QMetaObject::invokeMethod(fixture.window(), "onImageDownloaded", Qt::QueuedConnection,
                                      Q_ARG(QNetworkReply*, strayReply)));
    QTRY_VERIFY(!stray);
    QVERIFY(storedPicture().isNull());
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit");
    QVERIFY(catcher.boxes().isEmpty());
}

void TestStructureImage::downloadedPictureRoundTripsThroughAFile()
{
    const QString path = fixture.filePath(QStringLiteral("H2O.json"));
    setCasNumber("7732-18-5");
    clickStruct();
    QTRY_VERIFY(!storedPicture().isNull());
    {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionSaveSpecies");
    }
    QVERIFY(!isMarkedModified());
    fixture.trigger("actionClean");
    QVERIFY(storedPicture().isNull());

    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionLoadSpecies");
    QCOMPARE(pixels(storedPicture()), pixels(water));
    QVERIFY(!imageLabel()->pixmap().isNull());
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit - H2O.json");
}

void TestStructureImage::menuOffersClearAndPaste_data()
{
    QTest::addColumn<bool>("withPicture");

    QTest::newRow("without a picture") << false;
    QTest::newRow("with a picture") << true;
}

void TestStructureImage::menuOffersClearAndPaste()
{
    QFETCH(bool, withPicture);
    if (withPicture)
        storePicture(water);
    const QString titleBefore = fixture.window()->windowTitle();
    QCOMPARE(imageLabel()->contextMenuPolicy(), Qt::CustomContextMenu);
    const QPoint point(20, 30);
    const MenuAnswerer answerer(MenuAnswerer::Dismiss);

    requestContextMenu(point);

    QCOMPARE(answerer.menus().size(), 1);
    const MenuAnswerer::Menu& menu = answerer.menus().first();
    QCOMPARE(menu.title, "Image Menu");
    QCOMPARE(menu.entries, QStringList({"Clear Image", "Paste Image from Clipboard"}));
    QCOMPARE(menu.parent.data(), fixture.window());
    QCOMPARE(menu.position, imageLabel()->mapToGlobal(point));
    QCOMPARE(storedPicture().isNull(), !withPicture);
    QCOMPARE(fixture.window()->windowTitle(), titleBefore);
    // The menu is gone with its run.
    QCOMPARE(fixture.window()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(),
             0);
}

void TestStructureImage::clearImageThroughTheMenu()
{
    storePicture(water);
    // Without this check the empty label at the end would prove nothing.
    QVERIFY(!imageLabel()->pixmap().isNull());
    const MenuAnswerer answerer(QStringLiteral("Clear Image"));

    requestContextMenu(QPoint(10, 10));

    QCOMPARE(answerer.menus().size(), 1);
    QVERIFY(storedPicture().isNull());
    QVERIFY(imageLabel()->pixmap().isNull());
    QVERIFY(isMarkedModified());
}

void TestStructureImage::clearingAnEmptyPictureMarksNothing()
{
    const MenuAnswerer answerer(QStringLiteral("Clear Image"));

    requestContextMenu(QPoint(10, 10));

    QCOMPARE(answerer.menus().size(), 1);
    QVERIFY(storedPicture().isNull());
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit");
}

void TestStructureImage::pasteImageThroughTheMenu()
{
    // A different picture is there first, so the paste has to replace it and not merely fill a
    // gap.
    storePicture(caffeine);
    QGuiApplication::clipboard()->setImage(water);
    const MessageBoxCatcher catcher;
    const MenuAnswerer answerer(QStringLiteral("Paste Image from Clipboard"));

    requestContextMenu(QPoint(10, 10));

    QCOMPARE(answerer.menus().size(), 1);
    QCOMPARE(pixels(storedPicture()), pixels(water));
    QVERIFY(!imageLabel()->pixmap().isNull());
    QVERIFY(isMarkedModified());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestStructureImage::pasteWithoutAnImage()
{
    storePicture(caffeine);
    ClipboardText::set(QStringLiteral("58-08-2"));
    const MessageBoxCatcher catcher;
    const MenuAnswerer answerer(QStringLiteral("Paste Image from Clipboard"));

    requestContextMenu(QPoint(10, 10));

    QTRY_COMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, "No Image");
    QCOMPARE(box.text, "The clipboard does not contain an image.");
    QCOMPARE(box.parent.data(), fixture.window());
    QCOMPARE(pixels(storedPicture()), pixels(caffeine));
    QVERIFY(!isMarkedModified());
}

// Starts the tests with a QApplication, which widgets need. The moc output is included below it
// because the class is declared in this source file.
QTEST_MAIN(TestStructureImage)
#include "tst_structureimage.moc"
