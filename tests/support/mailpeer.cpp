/*
 * Runs a Python mail server as a child process on the loopback address and talks to it over HTTP.
 * start() must come first, since the addresses are built from its domain and the peer's port. A
 * test can then read back the requests the peer holds, take one apart with partsOf(), and reset
 * the peer between cases.
 */
#include "mailpeer.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrl>

bool MailPeer::start(const QString &domain, const QString &credential, int lifetime)
{
    m_domain = domain;
    return m_peer.start(QStringLiteral(VELA_PYTHON),
                        {QStringLiteral(VELA_PEERS_DIR "/mailpeer.py"), QStringLiteral("--domain"), domain,
                         QStringLiteral("--credential"), credential, QStringLiteral("--lifetime"),
                         QString::number(lifetime), QStringLiteral("--until-stdin-closes")},
                        10000);
}

void MailPeer::stop()
{
    m_peer.stop();
}

QString MailPeer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString MailPeer::messagesUrl() const
{
    return base() + QStringLiteral("/v3/") + m_domain + QStringLiteral("/messages");
}

// Blocks until the answer is in, running an event loop meanwhile. Errors are not reported, so a
// caller sees only whatever body arrived.
QByteArray MailPeer::call(const QByteArray &verb, const QString &path)
{
    QNetworkAccessManager manager;
    // A proxy set for the application must not get requests meant for loopback.
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request{QUrl(base() + path)};
    // Shorter than the wait below, so a stalled transfer is aborted and finishes within it.
    request.setTransferTimeout(5000);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(6000);
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

QJsonArray MailPeer::requests()
{
    // A failed call or a body that is not a JSON array gives an empty array, the same as no
    // requests.
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/_requests"))).array();
}

void MailPeer::reset()
{
    call("POST", QStringLiteral("/_reset"));
}

QList<MailPeer::Part> MailPeer::partsOf(const QJsonObject &request)
{
    QList<Part> parts;
    for (const QJsonValue &v : request.value(QLatin1String("parts")).toArray()) {
        const QJsonObject o = v.toObject();
        // Missing keys become empty texts. The content travels as base64, so "aGk=" becomes the
        // bytes "hi".
        parts.append(Part{o.value(QLatin1String("name")).toString(), o.value(QLatin1String("filename")).toString(),
                          o.value(QLatin1String("contentType")).toString(),
                          QByteArray::fromBase64(o.value(QLatin1String("data")).toString().toLatin1()),
                          o.value(QLatin1String("disposition")).toString()});
    }
    return parts;
}
