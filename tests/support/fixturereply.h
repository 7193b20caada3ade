#ifndef FIXTUREREPLY_H
#define FIXTUREREPLY_H

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// A reply answered from bytes the test holds instead of the network. It
// behaves as the toolkit's own replies do: it finishes once, an HTTP error
// status or a failure sets its error, a certificate that is not trusted fails
// it unless ignoreSslErrors() is called while sslErrors is emitted, and
// abort() ends it at once with OperationCanceledError.
class FixtureReply : public QNetworkReply
{
public:
    struct Answer
    {
        // A body that comes with status 200.
        static Answer body(const QByteArray& bytes);
        // An HTTP error status with its page.
        static Answer httpError(int status, const QByteArray& page);
        // No answer at all: the host is not found, said as the toolkit says it.
        static Answer networkFailure();
        // The body, behind a certificate that does not verify.
        static Answer untrustedCertificate(const QByteArray& bytes);

        int httpStatus = 0;
        // As an HTTP/1.1 server words the status; HTTP/2 sends none.
        QString reasonPhrase;
        QByteArray bytes;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool certificateTrusted = true;
    };

    FixtureReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                 const Answer& answer, QObject* parent);

    // Delivers the answer and finishes; nothing once finished.
    void respond();
    // Whether abort() was called.
    bool wasAborted() const { return aborted; }
    // Whether anyone chose to trust a certificate that did not verify.
    bool sslErrorsIgnored() const { return ignoredSslErrors; }
    // A reply that keeps going after abort(), as one whose answer was already
    // on its way: a late reply still arrives.
    void setIgnoresAbort(bool ignores) { ignoresAbort = ignores; }

    void abort() override;
    void ignoreSslErrors() override;
    bool isSequential() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;

private:
    void finishWithError(QNetworkReply::NetworkError code, const QString& text);
    void finishWithBody();

    const Answer planned;
    QByteArray content;
    qint64 offset = 0;
    bool aborted = false;
    bool ignoresAbort = false;
    bool ignoredSslErrors = false;
};

#endif // FIXTUREREPLY_H
