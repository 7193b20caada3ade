#ifndef FIXTURENETWORKACCESSMANAGER_H
#define FIXTURENETWORKACCESSMANAGER_H

#include "tests/support/fixturereply.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

// Network access that never leaves the process: every request is answered
// by a FixtureReply from the answers the test gave, by URL. A URL without an
// answer gets 404 and a short page, as a web service answers a path it does
// not know. Give it to the code under test in place of its own manager.
class FixtureNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit FixtureNetworkAccessManager(QObject* parent = nullptr);

    void setAnswer(const QUrl& url, const FixtureReply::Answer& answer);
    // While holding, replies wait for the test's respond(); otherwise each
    // reply answers once control returns to the event loop.
    void setHolding(bool hold) { holding = hold; }
    // Replies made from now on keep going after abort().
    void setRepliesIgnoreAbort(bool ignore) { repliesIgnoreAbort = ignore; }

    // Every reply made, in order of the requests; null once deleted.
    const QList<QPointer<FixtureReply>>& replies() const { return made; }
    // The URL of every request, in order, also of replies since deleted.
    const QList<QUrl>& requestedUrls() const { return urls; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QHash<QUrl, FixtureReply::Answer> answers;
    QList<QPointer<FixtureReply>> made;
    QList<QUrl> urls;
    bool holding = false;
    bool repliesIgnoreAbort = false;
};

#endif // FIXTURENETWORKACCESSMANAGER_H
