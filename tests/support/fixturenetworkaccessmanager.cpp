#include "tests/support/fixturenetworkaccessmanager.h"

#include <QTimer>

FixtureNetworkAccessManager::FixtureNetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

void FixtureNetworkAccessManager::setAnswer(const QUrl& url, const FixtureReply::Answer& answer)
{
    answers.insert(url, answer);
}

QNetworkReply* FixtureNetworkAccessManager::createRequest(Operation operation,
                                                          const QNetworkRequest& request,
                                                          QIODevice*)
{
    const FixtureReply::Answer answer = answers.value(
        request.url(), FixtureReply::Answer::httpError(
                           404, QByteArrayLiteral("<html><body>Not found</body></html>")));
    auto* reply = new FixtureReply(operation, request, answer, this);
    reply->setIgnoresAbort(repliesIgnoreAbort);
    made.append(reply);
    urls.append(request.url());
    if (!holding)
        QTimer::singleShot(0, reply, &FixtureReply::respond);
    return reply;
}
