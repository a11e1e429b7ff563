#pragma once

#include "singleapplication.h"

#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QSharedMemory;

// The working half of SingleApplication: the shared block, the local server
// of the first instance and the socket of a later one.
class SingleApplicationPrivate : public QObject
{
    Q_OBJECT
public:
    // The shared block: whether a first instance runs, how many additional
    // instances were started while it lives, and its process ID. Blocks
    // made by older versions end after the count (8 bytes) and hold no
    // process ID; the first 8 bytes mean the same in both.
    struct Block
    {
        bool primary;
        quint8 padding[3];
        quint32 secondaryCount;
        quint32 primaryPid;
    };
    static constexpr int OldBlockSize = 8;

    // Connection types of the handshake header.
    static constexpr char NewInstance = 'N';
    static constexpr char SecondaryInstance = 'S';
    static constexpr char Reconnect = 'R';

    // Longest wait of the first instance for a complete header.
    static constexpr int HeaderWaitMs = 100;
    // Longest message a connection may carry: a file path or an address.
    // The bytes are kept until the connection closes, so a client that
    // never stops sending must not fill the first instance's memory.
    static constexpr int MaxMessageBytes = 64 * 1024;

    explicit SingleApplicationPrivate(SingleApplication *q);
    ~SingleApplicationPrivate() override;

    // SHA-256 over the key (or the application's names, version and path)
    // and, per user, the user's name; Base64 with "/" made "_" so that it can
    // name a socket file.
    static QString makeBlockServerName(const QByteArray &key, SingleApplication::Options options,
                                       const QString &userName);
    // The X.25 CRC of `bytes` as base-256 digits, most significant first,
    // each digit d written as d + '0' below 10 and as d + 87 (mod 256) above.
    static QByteArray checksumText(quint16 checksum);
    static QByteArray checksumText(const QByteArray &bytes);
    static QByteArray handshakeHeader(const QString &name, char type, quint32 instance);
    // Length of the valid header at the start of `bytes`; 0 while the bytes
    // are a proper beginning of a header but not yet all of it; -1 when they
    // can never become a valid header.
    static int parseHeader(const QByteArray &bytes, const QString &name, char *type, quint32 *instance);

    void genBlockServerName(const QByteArray &key);
    void clearStaleBlock();
    // Whether the attached block names a first instance whose process has
    // ended (a crash); false when the block records no process.
    bool primaryIsGone() const;
    void startServer(bool resetCount, bool blockLocked = false);
    bool reachRunningInstance(int timeout);
    bool connectToRunningInstance(int timeout, char type);

    QSharedMemory *memory = nullptr;
    SingleApplication *q;
    QLocalSocket *socket = nullptr;
    QLocalServer *server = nullptr;
    quint32 instanceNumber = 0;
    QString blockServerName;
    SingleApplication::Options options;
    bool headerSent = false;

public slots:
    void slotConnectionEstablished();
    void slotDataAvailable(QLocalSocket *client, uint instanceId);
    void slotClientConnectionClosed(QLocalSocket *client, uint instanceId);

private:
    struct Connection
    {
        char type;
        QByteArray message;
    };
    void acceptConnection(QLocalSocket *client);
    // Closes a connection whose message grew past MaxMessageBytes.
    void dropOversized(QLocalSocket *client, uint instanceId);
    void dropConnections();

    QHash<QLocalSocket *, Connection> m_connections;
};
