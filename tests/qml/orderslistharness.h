#pragma once

// What the orders page's window tests share: saved orders made by the
// order object in every state, and the loopback peers a posting talks to
// (the object store for the sign-in, the mail service, and a plain web
// server for the internet check), started once for the test run.

#include "windowharness.h"

#include "../cloud/loopbackpeer.h"
#include "mailpeer.h"

#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>

// Writes saved orders the way the application does: a VelaOrder of its own
// fills the fields, saves the order and moves its file into the state's
// folder with the order's own operations.
class OrderMaker : public QObject
{
    Q_OBJECT
public:
    explicit OrderMaker(QObject *parent = nullptr);
    ~OrderMaker() override;

    // An order in a state (1 received, 2 in progress, 3 queued, 4 sent,
    // 5 queued for transfer, 7 backup). Fields: id, custAddress, custEmail,
    // custPhone, confirmed, pif, apmnt, apType, apmins, date, orderNotes,
    // supplierRcpt, xfrom, xto (a user name, for state 5), modified (the
    // file's time). Gives the order ID, empty when it could not be made.
    Q_INVOKABLE QString make(int state, const QVariantMap &fields);
    // Moves an order file between state folders as the application does
    // (with its backup), behind the page's back.
    Q_INVOKABLE bool move(const QString &orderID, int from, int to);
    // Removes every order file of every state folder.
    Q_INVOKABLE void reset();
    // The backups made while the orders were made, so a test starts with
    // only the backups it asks for.
    Q_INVOKABLE void clearBackups();
    // Every order file below the orders folder, as "in/X", "X", "b/X-b"...
    Q_INVOKABLE QStringList files() const;
    // The order document of a file below the orders folder.
    Q_INVOKABLE QVariantMap read(const QString &relative) const;

private:
    QObject m_modelParent;
    VelaOrder *m_order = nullptr;
};

// The mail service, object store and web server on loopback.
class PostingPeers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mailBase READ mailBase CONSTANT)
    Q_PROPERTY(QString webBase READ webBase CONSTANT)
public:
    explicit PostingPeers(QObject *parent = nullptr);
    ~PostingPeers() override;

    bool start();
    void stop();
    // The settings that point posting, sign-in and the internet check at
    // the peers, and the account's document templates.
    void configure();

    QString mailBase() const;
    QString webBase() const;

    // The mails the service accepted since the last reset, oldest first:
    // each {to, subject, from, attachments: [names]}.
    Q_INVOKABLE QVariantList mails();
    // Every request the mail service saw, refused ones included.
    Q_INVOKABLE int mailRequests();
    Q_INVOKABLE void resetMail();

private:
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    MailPeer m_mail;
    LoopbackPeer m_web;
};

// The window test set-up with the peers and the order maker published to
// each engine as `peers` and `orderMaker`.
class OrdersListSetup : public WindowTestSetup
{
    Q_OBJECT
public:
    explicit OrdersListSetup(bool realWebView = false);

public slots:
    void applicationAvailable() override;
    void qmlEngineAvailable(QQmlEngine *engine) override;
    void cleanupTestCase() override;

private:
    PostingPeers *m_peers = nullptr;
    OrderMaker *m_maker = nullptr;
};
