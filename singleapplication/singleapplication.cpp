/*
 * Lets one process act as the first instance and has later starts find it through a shared memory
 * block and a local socket, both named by the same hash. The constructor decides the role: it
 * creates the block and listens, takes over a block whose owner is gone, joins as a numbered
 * secondary, or notifies the first instance and exits the process. A client sends one header per
 * connection and then message bytes. The first instance gathers those bytes per client and emits
 * them as one message when the connection closes. The block's flag, count and process ID are read
 * and written under the block's lock.
 */
#include "singleapplication.h"
#include "singleapplication_p.h"

#include "platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Processes built from different versions can attach to the same block, so a changed size or order
// would make them misread each other's fields.
static_assert(sizeof(SingleApplicationPrivate::Block) == 12, "the block layout is shared with other processes");
// A block made with the older layout ends before primaryPid, which is why code touching that field
// first compares the block's size with sizeof(Block).
static_assert(offsetof(SingleApplicationPrivate::Block, primaryPid) == SingleApplicationPrivate::OldBlockSize,
              "the process ID follows the layout of older versions");

// ---------------------------------------------------------------------------
// SingleApplicationPrivate

SingleApplicationPrivate::SingleApplicationPrivate(SingleApplication *q)
    : QObject(nullptr)
    , q(q)
{
}

// Gives up the role in an order that matters: the clients go first, then the server and the flag
// under the lock, and the block last. A secondary has no server, so it leaves the flag alone and
// merely detaches.
SingleApplicationPrivate::~SingleApplicationPrivate()
{
    dropConnections();
    if (socket) {
        socket->close();
        delete socket;
        socket = nullptr;
    }
    if (memory && memory->isAttached()) {
        memory->lock();
        if (server) {
            server->close();
            delete server;
            server = nullptr;
            auto *block = static_cast<Block *>(memory->data());
            // With the flag cleared, the next start that finds the block still held by a secondary
            // takes over at once instead of waiting for an answer.
            block->primary = false;
            if (memory->size() >= int(sizeof(Block)))
                block->primaryPid = 0;
        }
        memory->unlock();
        memory->detach();
    }
    // Still needed when the block was not attached and the branch above was skipped; otherwise
    // server is already null.
    delete server;
    server = nullptr;
    delete memory;
}

// Processes meet only if they hash the same bytes in the same order, so a change here separates
// new builds from running old ones. A non-empty key replaces the application's details, and the
// two Exclude options then have no effect. The User option adds the user in both cases.
QString SingleApplicationPrivate::makeBlockServerName(const QByteArray &key, SingleApplication::Options options,
                                                      const QString &userName)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!key.isEmpty()) {
        hash.addData(key);
    } else {
        hash.addData("SingleApplication", 17);
        hash.addData(QCoreApplication::applicationName().toUtf8());
        hash.addData(QCoreApplication::organizationName().toUtf8());
        hash.addData(QCoreApplication::organizationDomain().toUtf8());
        // With the version hashed in, two versions of the program count as separate applications
        // and can each have a first instance.
        if (!options.testFlag(SingleApplication::ExcludeAppVersion))
            hash.addData(QCoreApplication::applicationVersion().toUtf8());
        if (!options.testFlag(SingleApplication::ExcludeAppPath))
            hash.addData(QCoreApplication::applicationFilePath().toLower().toUtf8());
    }
    if (options.testFlag(SingleApplication::User)) {
        if (!userName.isEmpty())
            hash.addData(userName.toUtf8());
        else
            hash.addData(QStandardPaths::standardLocations(QStandardPaths::HomeLocation).join(QString()).toUtf8());
    }
    // The name also serves as a local socket name, where a slash would be taken as part of a path
    // on Unix.
    return QString::fromLatin1(hash.result().toBase64().replace('/', '_'));
}

// Reads the options member, so the options must be stored before this is called.
void SingleApplicationPrivate::genBlockServerName(const QByteArray &key)
{
    QString userName;
    if (options.testFlag(SingleApplication::User)) {
        userName = Platform::loginName();
        if (!userName.isEmpty())
            qInfo() << "username" << userName;
        else
            qInfo() << "HomeLocation" << QStandardPaths::standardLocations(QStandardPaths::HomeLocation).join(QString());
    }
    blockServerName = makeBlockServerName(key, options, userName);
}

// Writes the checksum in base 256, highest digit first, moving each digit to another byte value.
// 4660 is 18 * 256 + 52, so it becomes the two bytes 105 and 139. The result has one byte for
// values below 256 and two otherwise, so a reader must work out the expected text to know its
// length.
QByteArray SingleApplicationPrivate::checksumText(quint16 checksum)
{
    QByteArray digits;
    // Testing after the first round makes a checksum of 0 give the single byte 48 rather than
    // empty text.
    do {
        const int d = checksum % 256;
        digits.prepend(char(d < 10 ? d + 48 : (d + 87) % 256));
        checksum /= 256;
    } while (checksum);
    return digits;
}

QByteArray SingleApplicationPrivate::checksumText(const QByteArray &bytes)
{
    return checksumText(qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309));
}

// Layout: the name, one type byte, the instance number as four bytes, then the checksum text over
// all of these. The fixed byte order keeps the number independent of the machine. parseHeader must
// change together with this.
QByteArray SingleApplicationPrivate::handshakeHeader(const QString &name, char type, quint32 instance)
{
    QByteArray header = name.toLatin1();
    header.append(type);
    char number[4];
    qToLittleEndian<quint32>(instance, number);
    header.append(number, 4);
    header.append(checksumText(header));
    return header;
}

// Returns -1 when the bytes cannot be a header, 0 when they are a correct beginning but more is
// needed, and otherwise the header's length, after which message bytes may follow. Type and
// instance are set only in the last case.
int SingleApplicationPrivate::parseHeader(const QByteArray &bytes, const QString &name, char *type, quint32 *instance)
{
    const QByteArray expectedName = name.toLatin1();
    const int nameLength = expectedName.size();
    // Comparing just the part received so far lets a wrong name fail at once instead of after the
    // full wait.
    const int namePart = qMin(bytes.size(), nameLength);
    if (std::memcmp(bytes.constData(), expectedName.constData(), size_t(namePart)) != 0)
        return -1;
    if (bytes.size() <= nameLength)
        return 0;
    const char t = bytes.at(nameLength);
    if (t != NewInstance && t != SecondaryInstance && t != Reconnect)
        return -1;
    // One type byte and four number bytes follow the name.
    const int fixedLength = nameLength + 5;
    if (bytes.size() < fixedLength)
        return 0;
    const QByteArray sum = checksumText(bytes.left(fixedLength));
    // The checksum may arrive in part or not at all; comparing zero bytes counts as a match and
    // leads to the 0 below.
    const int sumPart = qMin(bytes.size() - fixedLength, sum.size());
    if (std::memcmp(bytes.constData() + fixedLength, sum.constData(), size_t(sumPart)) != 0)
        return -1;
    if (sumPart < sum.size())
        return 0;
    if (type)
        *type = t;
    if (instance)
        *instance = qFromLittleEndian<quint32>(bytes.constData() + nameLength + 1);
    return fixedLength + sum.size();
}

void SingleApplicationPrivate::clearStaleBlock()
{
#ifdef Q_OS_UNIX
    // Unix keeps a shared block after its owner crashed, with the
    // first-instance flag still set, and every later start would wait for a
    // first instance that is gone. Detaching the last attachment removes it;
    // while a live instance holds it, attaching and detaching change nothing.
    QSharedMemory stale(blockServerName);
    if (stale.attach())
        stale.detach();
#endif
}

// Makes this process the first instance. Pass blockLocked when the caller already holds the
// block's lock, since unlocking here would release it too early. Pass resetCount for a new or
// abandoned block; without it the count goes on, so numbers of secondaries still running are not
// handed out again.
void SingleApplicationPrivate::startServer(bool resetCount, bool blockLocked)
{
    // On Unix a crashed process leaves its socket file behind, and listening on that name would
    // fail.
    QLocalServer::removeServer(blockServerName);
    server = new QLocalServer();
    // Messages are order files to import: nobody but this user may hand one over.
    server->setSocketOptions(options.testFlag(SingleApplication::User) ? QLocalServer::UserAccessOption
                                                                         : QLocalServer::WorldAccessOption);
    if (!server->listen(blockServerName))
        qCritical() << "SingleApplication: cannot listen:" << server->errorString();
    connect(server, &QLocalServer::newConnection, this, &SingleApplicationPrivate::slotConnectionEstablished);

    if (!blockLocked)
        memory->lock();
    auto *block = static_cast<Block *>(memory->data());
    if (resetCount) {
        // Writes a whole Block, so the block must be large enough: it was either just created at
        // that size or passed the size check in primaryIsGone.
        std::memset(block, 0, sizeof(Block));
        block->secondaryCount = 0;
    }
    block->primary = true;
    // Later starts see from it whether this instance still lives.
    if (memory->size() >= int(sizeof(Block)))
        block->primaryPid = quint32(QCoreApplication::applicationPid());
    if (!blockLocked)
        memory->unlock();
    // The first instance is number 0 and secondaries count from 1. A secondary that takes over
    // gives up its number here.
    instanceNumber = 0;
}

// True only when a recorded process is known to have ended. An older, shorter block or a process
// ID of 0 tells nothing, so the answer is then false and the caller goes on to try the socket.
// Call it with the block locked.
bool SingleApplicationPrivate::primaryIsGone() const
{
    if (memory->size() < int(sizeof(Block)))
        return false;
    const quint32 pid = static_cast<const Block *>(memory->constData())->primaryPid;
    return pid != 0 && qint64(pid) != QCoreApplication::applicationPid() && !Platform::processExists(pid);
}

// Tries to connect until timeout is used up, pausing up to 25 ms between tries, and tries at least
// once even with a timeout of 0. On success the socket stays connected, and
// connectToRunningInstance then sends its header over it.
bool SingleApplicationPrivate::reachRunningInstance(int timeout)
{
    if (!socket)
        socket = new QLocalSocket(this);
    QElapsedTimer timer;
    timer.start();
    // The first instance may have made the block a moment ago and not be
    // listening yet, so keep trying until the time is up.
    forever {
        socket->abort();
        headerSent = false;
        socket->connectToServer(blockServerName);
        if (socket->state() == QLocalSocket::ConnectingState)
            socket->waitForConnected(int(qMax<qint64>(1, timeout - timer.elapsed())));
        if (socket->state() == QLocalSocket::ConnectedState)
            return true;
        const qint64 left = timeout - timer.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(ulong(qMin<qint64>(left, 25)));
    }
    socket->abort();
    return false;
}

// Makes sure there is a connection whose header has been sent. The type counts only for the call
// that sends the header: a secondary that announced itself as SecondaryInstance keeps that type
// when it later sends a message as Reconnect.
bool SingleApplicationPrivate::connectToRunningInstance(int timeout, char type)
{
    if (!socket)
        socket = new QLocalSocket(this);
    if (socket->state() != QLocalSocket::ConnectedState) {
        if (socket->state() != QLocalSocket::ConnectingState) {
            socket->abort();
            headerSent = false;
            socket->connectToServer(blockServerName);
        }
        if (socket->state() == QLocalSocket::ConnectingState)
            socket->waitForConnected(timeout);
    }
    if (socket->state() != QLocalSocket::ConnectedState)
        return false;
    // The header goes out once per connection; later calls only reuse it.
    if (!headerSent) {
        socket->write(handshakeHeader(blockServerName, type, instanceNumber));
        socket->flush();
        headerSent = true;
    }
    // The clock starts anew after connecting, so the whole call can take about twice the timeout.
    QElapsedTimer timer;
    timer.start();
    while (socket->bytesToWrite() > 0 && timer.elapsed() < timeout) {
        // Waiting here sends the bytes without an event loop, which may not be running yet. The
        // minimum of 1 ms matters because Qt takes -1 as no time limit.
        if (!socket->waitForBytesWritten(int(qMax<qint64>(1, timeout - timer.elapsed()))))
            break;
    }
    return socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() == 0;
}

void SingleApplicationPrivate::slotConnectionEstablished()
{
    // Empties the queue, including clients that arrive while acceptConnection is waiting for a
    // header.
    while (server && server->hasPendingConnections())
        acceptConnection(server->nextPendingConnection());
}

// Blocks until the header is complete, proves wrong or the wait is over, then registers the
// client. The client is registered before any signal is connected or emitted, because the handlers
// look it up in m_connections.
void SingleApplicationPrivate::acceptConnection(QLocalSocket *client)
{
    if (!client)
        return;
    // Nothing more than a header and a whole message is ever read ahead.
    client->setReadBufferSize(MaxMessageBytes + 1024);
    // The header may come in pieces; it must be complete within the wait.
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    char type = 0;
    quint32 number = 0;
    int headerLength = 0;
    forever {
        bytes += client->readAll();
        headerLength = parseHeader(bytes, blockServerName, &type, &number);
        if (headerLength != 0)
            break;
        const qint64 left = HeaderWaitMs - timer.elapsed();
        if (left <= 0 || !client->waitForReadyRead(int(left))) {
            // Bytes may have arrived just as the wait ended or the sender closed, so they get one
            // last look.
            bytes += client->readAll();
            headerLength = parseHeader(bytes, blockServerName, &type, &number);
            break;
        }
    }
    if (headerLength <= 0) {
        client->abort();
        client->deleteLater();
        return;
    }

    const uint id = uint(quint8(bytes.at(blockServerName.size() + 1)));
    if (bytes.size() - headerLength > MaxMessageBytes) {
        dropOversized(client, id);
        return;
    }
    // Whatever was read past the header is already the beginning of the message.
    m_connections.insert(client, Connection{type, bytes.mid(headerLength)});
    connect(client, &QLocalSocket::readyRead, this, [this, client, id] { slotDataAvailable(client, id); });
    connect(client, &QLocalSocket::disconnected, this, [this, client, id] { slotClientConnectionClosed(client, id); });

    // A NewInstance start is reported at once, a SecondaryInstance only if this process has
    // SecondaryNotification set, and a Reconnect not at all.
    if (type == NewInstance || (type == SecondaryInstance && options.testFlag(SingleApplication::SecondaryNotification)))
        emit q->instanceStarted();

    // A sender that has already gone has nothing more to say: its close may
    // have been seen during the header wait, before the handlers existed.
    if (client->state() != QLocalSocket::ConnectedState)
        slotClientConnectionClosed(client, id);
}

void SingleApplicationPrivate::slotDataAvailable(QLocalSocket *client, uint instanceId)
{
    auto it = m_connections.find(client);
    if (it == m_connections.end())
        return;
    // Asking for one byte more than the limit tells a message of exactly MaxMessageBytes, which is
    // accepted, from a longer one.
    it->message += client->read(MaxMessageBytes + 1 - it->message.size());
    if (it->message.size() > MaxMessageBytes) {
        // Removed first, so that a later close finds no entry and delivers nothing.
        m_connections.erase(it);
        dropOversized(client, instanceId);
    }
}

void SingleApplicationPrivate::dropOversized(QLocalSocket *client, uint instanceId)
{
    qWarning().noquote() << QStringLiteral("Single instance: a message of more than %1 bytes from instance %2 was dropped")
                                .arg(MaxMessageBytes)
                                .arg(instanceId);
    // abort() can emit disconnected, which would otherwise run the close handler for a message
    // just refused.
    client->disconnect(this);
    client->abort();
    // This can run inside one of the client's own signals, where deleting it directly would pull
    // the object away from under its caller.
    client->deleteLater();
}

void SingleApplicationPrivate::slotClientConnectionClosed(QLocalSocket *client, uint instanceId)
{
    auto it = m_connections.find(client);
    // A close can be noticed twice, by the signal and by the check at the end of acceptConnection.
    // The missing entry makes the second call do nothing.
    if (it == m_connections.end())
        return;
    // A path handed over in pieces is useless: deliver it whole, once.
    const QByteArray message = it->message + client->read(MaxMessageBytes + 1 - it->message.size());
    // Copied because erasing ends the entry that it refers to.
    const char type = it->type;
    m_connections.erase(it);
    if (message.size() > MaxMessageBytes) {
        dropOversized(client, instanceId);
        return;
    }
    client->disconnect(this);
    client->deleteLater();
    // A message connection without bytes is a start without a file: it
    // still asks for the window.
    if (type == Reconnect || !message.isEmpty())
        emit q->receivedMessage(instanceId, message);
}

void SingleApplicationPrivate::dropConnections()
{
    // The handlers are cut off before abort(), since its disconnected signal would otherwise erase
    // entries from the map during this loop. The sockets are children of the server and are
    // deleted with it.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
    }
    m_connections.clear();
}

// ---------------------------------------------------------------------------
// SingleApplication

SingleApplication::SingleApplication(bool allowSecondary, Options options, int timeout, const QByteArray &key,
                                     QObject *parent)
    : QObject(parent)
    , d(new SingleApplicationPrivate(this))
{
    // Must come first: both the name and the server's access rights depend on the options.
    d->options = options;
    d->genBlockServerName(key);
    // Must run before this process attaches on its own account, or the detach inside would no
    // longer be the last one and a left-over block would stay.
    d->clearStaleBlock();
    d->memory = new QSharedMemory(d->blockServerName);

    // A block that vanishes between a failed create and the attach (its
    // last holder just ended) is simply made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Only one process can succeed in creating the block, and that one becomes the first
        // instance.
        if (d->memory->create(int(sizeof(SingleApplicationPrivate::Block)), QSharedMemory::ReadWrite)) {
            d->startServer(true);
            return;
        }
        if (d->memory->attach(QSharedMemory::ReadWrite))
            break;
    }

    if (d->memory->isAttached()) {
        // Held from reading the flag until the role is decided or a number is taken, so two starts
        // cannot both take over or share a number.
        d->memory->lock();
        auto *block = static_cast<SingleApplicationPrivate::Block *>(d->memory->data());
        if (!block->primary) {
            // The first instance ended without cleaning up.
            d->startServer(false, true);
            d->memory->unlock();
            return;
        }
        if (d->primaryIsGone()) {
            // The first instance crashed while another process held the
            // block, so the block outlived it with its flag set. Nobody can
            // answer: waiting for an answer would only delay this start.
            std::memset(block, 0, size_t(d->memory->size()));
            d->startServer(true, true);
            d->memory->unlock();
            return;
        }
        if (allowSecondary) {
            block->secondaryCount += 1;
            d->instanceNumber = block->secondaryCount;
            // Released before the wait below, because a first instance that is still starting
            // needs this lock in startServer.
            d->memory->unlock();
            // A block whose owner cannot be reached belongs to an instance
            // that is gone; taking over keeps a start after a crash from
            // doing nothing and losing the file it was given.
            if (!d->reachRunningInstance(timeout)) {
                qInfo() << "SingleApplication: no running instance answered, this one takes over";
                d->startServer(false);
                return;
            }
            if (options.testFlag(SecondaryNotification))
                d->connectToRunningInstance(timeout, SingleApplicationPrivate::SecondaryInstance);
            // Without a server this object counts as a secondary, and a connection that was made
            // stays open for sendToRunningInstance.
            return;
        }
        d->memory->unlock();
    } else {
        qCritical() << "SingleApplication: shared block unusable:" << d->memory->errorString();
    }

    // Reached when secondaries are not allowed or the block is unusable. The caller's code after
    // construction never runs here, so a start that has a message to pass on needs allowSecondary.
    d->connectToRunningInstance(timeout, SingleApplicationPrivate::NewInstance);
    // exit() does not destroy this object, so the socket is closed and the block detached by hand.
    delete d;
    d = nullptr;
    std::exit(EXIT_SUCCESS);
}

SingleApplication::~SingleApplication()
{
    delete d;
}

bool SingleApplication::anotherInstanceRunning() const
{
    // Tells the role settled in the constructor: true for a secondary, even if the first instance
    // has ended since.
    return !d->server;
}

quint32 SingleApplication::instanceId() const
{
    return d->instanceNumber;
}

QString SingleApplication::blockServerName() const
{
    return d->blockServerName;
}

// True means the bytes have left this socket, not that they were handled. The receiver emits a
// message when the connection closes, which happens at the latest when this object is destroyed,
// so several sends over one connection arrive joined together. Connecting, sending the header and
// sending the message each get their own timeout.
bool SingleApplication::sendToRunningInstance(const QByteArray &message, int timeout)
{
    // The first instance has no one to send to, so the message is not looped back to itself.
    if (!anotherInstanceRunning())
        return false;
    if (!d->connectToRunningInstance(timeout, SingleApplicationPrivate::Reconnect))
        return false;
    d->socket->write(message);
    d->socket->flush();
    QElapsedTimer timer;
    timer.start();
    while (d->socket->bytesToWrite() > 0 && timer.elapsed() < timeout) {
        if (!d->socket->waitForBytesWritten(int(qMax<qint64>(1, timeout - timer.elapsed()))))
            break;
    }
    return d->socket->state() == QLocalSocket::ConnectedState && d->socket->bytesToWrite() == 0;
}
