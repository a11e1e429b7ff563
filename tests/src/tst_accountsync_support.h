#pragma once

// Shared set-up of the account tests: the S3-compatible store (s3rver, run
// by tests/peers/s3peer.js on loopback) with an account bucket and a
// content bucket, the settings that point the application at it, and the
// fixtures built here with the project's own zip and scrambler.

#include "../cloud/loopbackpeer.h"

#include "appsettings.h"
#include "crashpoints.h"
#include "qamazonconnection.h"
#include "simplecrypt.h"
#include "testsupport.h"
#include "utils.h"
#include "zipit.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopedPointer>
#include <QTemporaryDir>

namespace AccountPeer {

const QByteArray keyId("VELAACCOUNTTEST0001");
const QByteArray secret("account/Test+Secret=0001");
const QByteArray accountBucket("vela-acct-test");
const QByteArray contentBucket("vela-content-test");
const QString account = QStringLiteral("jo@example.com");
constexpr quint64 scramblerKey = 0x5a17c0de12345678ULL;

inline QByteArray encipher(const QByteArray &plain, quint64 key = scramblerKey)
{
    SimpleCrypt crypt(key);
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    return crypt.encryptToByteArray(plain);
}

inline QString credentialBlob(const QByteArray &id = keyId, const QByteArray &key = secret)
{
    return QString::fromLatin1(encipher(id + ',' + key + ",mail-credential").toHex());
}

// A user record as the account setup tool stores it: Base64 text of an
// enciphered "number:name:..." line.
inline QByteArray userRecord(const QByteArray &plain, quint64 key = scramblerKey)
{
    return encipher(plain, key).toBase64();
}

inline QAmazonConnection::Endpoint endpoint()
{
    QAmazonConnection::Endpoint e;
    e.scheme = QStringLiteral("http");
    e.host = "s3.vela.test";
    return e;
}

// `extra` are further arguments of tests/peers/s3peer.js.
inline bool startStore(LoopbackPeer &peer, const QString &dir, const QStringList &extra = QStringList())
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFileInfo::exists(QStringLiteral(VELA_PEERS_DIR "/node_modules/s3rver/package.json"))) {
        qWarning() << "node and the npm test peers are needed (tools/setup.sh test installs them)";
        return false;
    }
    const QStringList arguments{QStringLiteral(VELA_PEERS_DIR "/s3peer.js"), QStringLiteral("--dir"), dir,
                                QStringLiteral("--bucket"), QString::fromLatin1(accountBucket), QStringLiteral("--bucket"),
                                QString::fromLatin1(contentBucket), QStringLiteral("--key-id"),
                                QString::fromLatin1(keyId), QStringLiteral("--secret"), QString::fromLatin1(secret),
                                QStringLiteral("--endpoint"), QStringLiteral("vela.test"), QStringLiteral("--lifetime"),
                                QStringLiteral("250")};
    return peer.start(node, arguments + extra);
}

// The settings that point the application at the loopback store.
inline void configure(quint16 port = 0)
{
    Q_UNUSED(port)
    AppSettings *s = Utils::settings;
    s->setValue(QStringLiteral("cloudCredentials_s"), credentialBlob());
    s->setValue(QStringLiteral("scramblerKey_s"), QString::number(scramblerKey, 16));
    s->setValue(QAmazonConnection::schemeSetting, QStringLiteral("http"));
    s->setValue(QAmazonConnection::hostSetting, QStringLiteral("s3.vela.test"));
    s->setValue(QStringLiteral("accountBucket_s"), QString::fromLatin1(accountBucket));
    s->setValue(QStringLiteral("contentBucket_s"), QString::fromLatin1(contentBucket));
    s->setValue(QStringLiteral("regem_s"), account);
    s->setValue(QStringLiteral("userID_s"), QStringLiteral("anna"));
    s->remove(QStringLiteral("AcctError"));
    s->remove(QStringLiteral("cfg_chk"));
    s->sync();
}

// A zip archive of the given files (relative name -> bytes), made with the
// project's own zip component as the account setup tool would.
inline QByteArray archive(const QMap<QString, QByteArray> &files)
{
    QTemporaryDir dir;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = dir.filePath(QStringLiteral("content/") + it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QByteArray();
        f.write(it.value());
    }
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    if (!Zipit::zipDir(dir.filePath(QStringLiteral("content")), zip))
        return QByteArray();
    QFile f(zip);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The store as the account setup tool sees it: puts and reads objects
// directly, beside the application.
class Store
{
public:
    Store() : m_connection("setup", keyId, secret, endpoint()) {}

    bool put(const QByteArray &bucket, const QString &key, const QByteArray &body)
    {
        const auto reply = m_connection.putDataToFile(key, QString::fromLatin1(bucket), body, false);
        return reply && reply->error() == QNetworkReply::NoError;
    }
    bool remove(const QByteArray &bucket, const QString &key)
    {
        return m_connection.remove(key, QString::fromLatin1(bucket));
    }
    QByteArray get(const QByteArray &bucket, const QString &key, int *code = nullptr)
    {
        const auto reply = m_connection.getReply(bucket, key.toUtf8());
        if (code)
            *code = reply ? int(reply->error()) : -1;
        return reply ? reply->readAll() : QByteArray();
    }
    QDateTime lastModified(const QByteArray &bucket, const QString &key)
    {
        const auto reply = m_connection.cloudObjectExists(bucket, key.toUtf8());
        return reply ? reply->header(QNetworkRequest::LastModifiedHeader).toDateTime().toUTC() : QDateTime();
    }

private:
    QAmazonConnection m_connection;
};

inline int countRequests(const QList<QJsonObject> &requests, const QString &method, const QString &pathPart)
{
    int n = 0;
    for (const QJsonObject &r : requests) {
        if (r.value(QStringLiteral("method")).toString() == method
            && QUrl::fromPercentEncoding(r.value(QStringLiteral("url")).toString().toUtf8()).contains(pathPart))
            ++n;
    }
    return n;
}

// The account's store for a test whose steps run in child processes (see
// CrashPoints): started once for the whole test, so that it outlives every
// step killed on the way, with the data folder below the test's own home,
// which the steps share with it.
class StoreForSteps
{
public:
    ~StoreForSteps() { stop(); }

    bool start()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), TestSupport::homePath() + QStringLiteral("/data"));
        Utils::init();
        if (!startStore(m_peer, m_dir.path()))
            return false;
        m_peer.useAsProxy();
        m_store.reset(new Store);
        configure();
        return true;
    }

    void stop()
    {
        m_store.reset();
        m_peer.stop();
        LoopbackPeer::clearProxy();
    }

    Store &store() { return *m_store; }

    // The step `op` of the test's child, reaching the store through the
    // same proxy.
    CrashPoints::Run step(const QString &op, int killAt)
    {
        return CrashPoints::runStep({QString::number(m_peer.port()), op}, TestSupport::homePath(), killAt);
    }

private:
    QTemporaryDir m_dir;
    LoopbackPeer m_peer;
    QScopedPointer<Store> m_store;
};

} // namespace AccountPeer
