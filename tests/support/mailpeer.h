#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "../cloud/loopbackpeer.h"

// The loopback mail service (tests/peers/mailpeer.py): it checks each
// request as the service does, parses the form with Python's email parser
// and hands back what it recorded.
class MailPeer
{
public:
    // One part of a recorded form, its bytes decoded.
    struct Part
    {
        QString name;
        QString filename;
        QString contentType;
        QByteArray data;
        QString disposition;
    };

    ~MailPeer() { stop(); }

    // Starts the peer for `domain`, taking `credential` ("api:<key>") as
    // the only Basic credential; it ends with the test, or after `lifetime`
    // seconds. False (with a warning saying why) when it did not come up.
    bool start(const QString &domain, const QString &credential, int lifetime);
    void stop();

    quint16 port() const { return m_peer.port(); }
    // "http://127.0.0.1:<port>"
    QString base() const;
    // The messages address of the domain, as the mail settings name it.
    QString messagesUrl() const;

    // A request to the peer itself (never through the proxy a test may have
    // set for the object store); the body of its answer.
    QByteArray call(const QByteArray &verb, const QString &path);
    // Every request recorded since the last reset, refused ones too (they
    // carry "rejected").
    QJsonArray requests();
    void reset();

    static QList<Part> partsOf(const QJsonObject &request);

private:
    LoopbackPeer m_peer;
    QString m_domain;
};
