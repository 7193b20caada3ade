#include "tests/support/fixturereply.h"

#include <QSslError>

#include <algorithm>
#include <cstring>

namespace {
// What the toolkit reports for an HTTP status, and how an HTTP/1.1 server
// words it.
struct StatusMeaning
{
    QNetworkReply::NetworkError error;
    const char* phrase;
};

StatusMeaning meaningOf(int status)
{
    switch (status) {
    case 200:
        return {QNetworkReply::NoError, "OK"};
    case 401:
        return {QNetworkReply::AuthenticationRequiredError, "Unauthorized"};
    case 403:
        return {QNetworkReply::ContentAccessDenied, "Forbidden"};
    case 404:
        return {QNetworkReply::ContentNotFoundError, "Not Found"};
    case 500:
        return {QNetworkReply::InternalServerError, "Internal Server Error"};
    case 503:
        return {QNetworkReply::ServiceUnavailableError, "Service Unavailable"};
    default:
        return {status >= 500 ? QNetworkReply::UnknownServerError
                              : QNetworkReply::UnknownContentError,
                ""};
    }
}

// An answer with the status and its page.
FixtureReply::Answer answerOf(int status, const QByteArray& bytes)
{
    const StatusMeaning meaning = meaningOf(status);
    FixtureReply::Answer answer;
    answer.httpStatus = status;
    answer.reasonPhrase = QString::fromLatin1(meaning.phrase);
    answer.bytes = bytes;
    answer.error = meaning.error;
    return answer;
}
} // namespace

FixtureReply::Answer FixtureReply::Answer::body(const QByteArray& bytes)
{
    return answerOf(200, bytes);
}

FixtureReply::Answer FixtureReply::Answer::httpError(int status, const QByteArray& page)
{
    return answerOf(status, page);
}

FixtureReply::Answer FixtureReply::Answer::networkFailure()
{
    Answer answer;
    answer.error = QNetworkReply::HostNotFoundError;
    return answer;
}

FixtureReply::Answer FixtureReply::Answer::untrustedCertificate(const QByteArray& bytes)
{
    Answer answer = body(bytes);
    answer.certificateTrusted = false;
    return answer;
}

FixtureReply::FixtureReply(QNetworkAccessManager::Operation operation,
                           const QNetworkRequest& request, const Answer& answer, QObject* parent)
    : QNetworkReply(parent), planned(answer)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
}

void FixtureReply::respond()
{
    if (isFinished())
        return;
    if (!planned.certificateTrusted) {
        emit sslErrors({QSslError(QSslError::SelfSignedCertificate)});
        if (!ignoredSslErrors) {
            finishWithError(QNetworkReply::SslHandshakeFailedError,
                            QStringLiteral("SSL handshake failed"));
            return;
        }
    }
    if (planned.error != QNetworkReply::NoError && planned.httpStatus == 0) {
        finishWithError(planned.error, QStringLiteral("Host %1 not found").arg(url().host()));
        return;
    }
    finishWithBody();
}

void FixtureReply::finishWithBody()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, planned.httpStatus);
    if (!planned.reasonPhrase.isEmpty())
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, planned.reasonPhrase);
    content = planned.bytes;
    setHeader(QNetworkRequest::ContentLengthHeader, content.size());
    emit metaDataChanged();
    if (!content.isEmpty())
        emit readyRead();
    if (planned.error != QNetworkReply::NoError) {
        setError(planned.error,
                 QStringLiteral("Server replied with status %1").arg(planned.httpStatus));
        emit errorOccurred(planned.error);
    }
    setFinished(true);
    emit finished();
}

void FixtureReply::finishWithError(QNetworkReply::NetworkError code, const QString& text)
{
    setError(code, text);
    emit errorOccurred(code);
    setFinished(true);
    emit finished();
}

void FixtureReply::abort()
{
    aborted = true;
    if (isFinished() || ignoresAbort)
        return;
    finishWithError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void FixtureReply::ignoreSslErrors()
{
    ignoredSslErrors = true;
}

void FixtureReply::ignoreSslErrorsImplementation(const QList<QSslError>&)
{
    ignoredSslErrors = true;
}

bool FixtureReply::isSequential() const
{
    return true;
}

qint64 FixtureReply::bytesAvailable() const
{
    return content.size() - offset + QNetworkReply::bytesAvailable();
}

qint64 FixtureReply::readData(char* data, qint64 maxSize)
{
    if (offset >= content.size())
        return isFinished() ? -1 : 0;
    const qint64 count = std::min(maxSize, content.size() - offset);
    std::memcpy(data, content.constData() + offset, static_cast<size_t>(count));
    offset += count;
    return count;
}
