#pragma once

// The loopback peers that stand in for a supplier's order system: a real
// FTP server (Debian's pyftpdlib), an HTTPS server with a certificate made
// by openssl for this run and trusted by this process only, and a peer that
// accepts connections and never answers.

#include "../cloud/loopbackpeer.h"

#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace SupplierPeers {

// One FTP account: name, password, home folder and pyftpdlib's permission
// letters ("elradfmw" may store, "elr" may only read).
struct FtpUser
{
    QString name;
    QString password;
    QString home;
    QString perm;
};

inline bool startFtp(LoopbackPeer &peer, const QList<FtpUser> &users, int readLimit = 0)
{
    QStringList args{QStringLiteral(VELA_PEERS_DIR "/ftppeer.py")};
    for (const FtpUser &u : users) {
        QDir().mkpath(u.home);
        args << QStringLiteral("--user") << u.name << u.password << u.home << u.perm;
    }
    if (readLimit > 0)
        args << QStringLiteral("--read-limit") << QString::number(readLimit);
    args << QStringLiteral("--lifetime") << QStringLiteral("280");
    return peer.start(QStringLiteral(VELA_PYTHON), args);
}

inline bool startStall(LoopbackPeer &peer)
{
    return peer.start(QStringLiteral(VELA_PYTHON),
                      {QStringLiteral(VELA_PEERS_DIR "/stallpeer.py"), QStringLiteral("--lifetime"), QStringLiteral("280")});
}

// A self-signed certificate for 127.0.0.1 in `dir` (cert.pem, key.pem),
// added to the certificates this process trusts.
inline bool makeTrustedCertificate(const QString &dir)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   dir + QStringLiteral("/cert.pem")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        qWarning() << "openssl failed:" << openssl.readAllStandardError();
        return false;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(dir + QStringLiteral("/cert.pem"));
    if (certs.isEmpty())
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(config);
    return true;
}

inline bool startHttps(LoopbackPeer &peer, const QString &certDir, const QString &user, const QString &password)
{
    return peer.start(QStringLiteral(VELA_PYTHON),
                      {QStringLiteral(VELA_PEERS_DIR "/httpspeer.py"), QStringLiteral("--cert"),
                       certDir + QStringLiteral("/cert.pem"), QStringLiteral("--key"), certDir + QStringLiteral("/key.pem"),
                       QStringLiteral("--user"), user, QStringLiteral("--password"), password,
                       QStringLiteral("--lifetime"), QStringLiteral("280")});
}

// The peer's reports of one kind ("stored", "login-failed" ...), oldest first.
inline QList<QJsonObject> events(LoopbackPeer &peer, const QString &event)
{
    QList<QJsonObject> result;
    for (const QJsonObject &r : peer.requests()) {
        if (r.value(QStringLiteral("event")).toString() == event)
            result.append(r);
    }
    return result;
}

// Every message of the process while it lives, as the log writer would get
// them.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }
    QString all() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace SupplierPeers
