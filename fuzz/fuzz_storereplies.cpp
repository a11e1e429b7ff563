// What the object store answers to downloads and uploads: a peer on
// loopback (a real socket, so the network layer parses what it sends)
// answers each request with the next scripted answer of the input, and one
// operation of the account's cloud work runs against it.
//
// Input: the first byte picks the operation, the second the local state
// (bit 0: a local copy exists, bit 1: a stored Last-Modified exists). The
// rest is a list of answers separated by a line "%%". Each answer is a
// status line ("200 OK"), header lines sent as they are, an empty line and
// the body. A header "Content-Length: =" is sent with the body's length;
// "Transfer-Encoding: chunked" has the body sent in chunks; the line
// "@end: keep|close|cut N|reset|reset N" (not sent) says how the connection
// ends: kept, closed, closed after N body bytes on the wire, or reset
// (after N body bytes). An answer that is not whole on the wire is always
// followed by a close, so the client never waits for bytes that will not
// come.
//
// Always: a download reported as done leaves exactly the body the peer sent
// whole (with one plain Content-Length, exactly that many bytes) and a
// failure leaves the local file or folder as it was; a stored Last-Modified
// changes only with a download that was done, to the time that reply gave;
// "not modified" is never the result of a request sent without a condition;
// an extracted archive or a restore comes only from a whole answer; an
// upload is done only for the store's success status, with the file's bytes
// received; no text shown or logged carries a credential or a signed
// address.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "dcloudcomms.h"
#include "installerstart.h"
#include "productdb.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "simplecrypt.h"
#include "utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace {

const QByteArray kKeyId = QByteArrayLiteral("VELAFUZZSTOREKEY0001");
const QByteArray kSecret = QByteArrayLiteral("store/Fuzz+Secret=0123456789");
const quint64 kScramblerKey = 0x0badc0de5eed1234ULL;
const QString kAccount = QStringLiteral("fz@example.com");
const QDateTime kStoredTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);

// ---- the scripted answers ---------------------------------------------

struct Answer
{
    enum End { Keep, Close, Cut, Reset };
    int status = 200;
    QByteArray statusLine;
    QList<QPair<QByteArray, QByteArray>> headers; // as sent
    QByteArray body;                               // before any chunking
    QByteArray wire;                               // the body as sent
    End end = Close;
    int cutAt = -1; // body bytes on the wire before the end; -1 all

    bool chunked = false;
    bool encoded = false; // a Content-Encoding the client may undo
    int lengths = 0;      // Content-Length headers
    qint64 length = -1;   // the one plain Content-Length
    QByteArray lastModified;
    int lastModifiedHeaders = 0;

    QByteArray sentBody() const { return cutAt < 0 ? wire : wire.left(cutAt); }
    bool noBody(const QByteArray &method) const
    {
        return method == "HEAD" || status == 204 || status == 304 || status < 200;
    }
    // Whether the answer arrives whole by its own framing: Short when it
    // plainly does not, Unknown when the client cannot tell (no usable
    // length and a reset, which may drop bytes already sent).
    enum Framing { Whole, Short, Unknown };
    Framing framing(const QByteArray &method) const
    {
        if (noBody(method))
            return Whole;
        // Chunks and a length at once contradict each other; which one the
        // client follows is its own choice.
        if (chunked && lengths > 0)
            return Unknown;
        if (chunked)
            return cutAt < 0 || cutAt >= wire.size() ? Whole : Short;
        if (lengths == 1 && length >= 0)
            return sentBody().size() >= length ? Whole : Short;
        if (lengths > 0)
            return Unknown;
        return end == Reset ? Unknown : Whole;
    }
    // Whether the client knows where the answer ends without a close.
    bool delimited(const QByteArray &method) const
    {
        return framing(method) == Whole && (noBody(method) || chunked || (lengths == 1 && length >= 0));
    }
    // The body a whole answer delivers.
    QByteArray delivered() const
    {
        if (chunked)
            return body;
        if (lengths == 1 && length >= 0)
            return sentBody().left(int(length));
        return sentBody();
    }
};

bool plainNumber(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QList<QByteArray> splitAnswers(const QByteArray &script)
{
    QList<QByteArray> out;
    int from = 0;
    while (from <= script.size()) {
        const int at = script.indexOf("\n%%\n", from);
        if (at < 0) {
            out.append(script.mid(from));
            break;
        }
        out.append(script.mid(from, at - from));
        from = at + 4;
    }
    return out;
}

QByteArray chunk(const QByteArray &body)
{
    QByteArray out;
    // Chunk sizes vary with the body, so the client joins several.
    int at = 0;
    int size = 1;
    while (at < body.size()) {
        const int n = qMin(size, body.size() - at);
        out += QByteArray::number(n, 16) + "\r\n" + body.mid(at, n) + "\r\n";
        at += n;
        size = size * 3 + 1;
    }
    out += "0\r\n\r\n";
    return out;
}

Answer parseAnswer(const QByteArray &text)
{
    Answer a;
    int at = text.indexOf('\n');
    QByteArray first = (at < 0 ? text : text.left(at)).trimmed();
    int pos = at < 0 ? text.size() : at + 1;
    const int blank = first.indexOf(' ');
    bool ok = false;
    const int status = (blank < 0 ? first : first.left(blank)).toInt(&ok);
    a.status = ok && status >= 100 && status <= 599 ? status : 200;
    const QByteArray reason = blank < 0 ? QByteArrayLiteral("OK") : first.mid(blank + 1);
    a.statusLine = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason;

    bool autoLength = false;
    while (pos < text.size()) {
        at = text.indexOf('\n', pos);
        QByteArray line = at < 0 ? text.mid(pos) : text.mid(pos, at - pos);
        pos = at < 0 ? text.size() : at + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        const int colon = line.indexOf(':');
        const QByteArray name = (colon < 0 ? line : line.left(colon)).trimmed();
        const QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
        if (name == "@end") {
            const QList<QByteArray> words = value.split(' ');
            const QByteArray how = words.value(0);
            const int n = words.value(1).toInt(&ok);
            if (how == "keep")
                a.end = Answer::Keep;
            else if (how == "cut")
                a.end = Answer::Cut;
            else if (how == "reset")
                a.end = Answer::Reset;
            else
                a.end = Answer::Close;
            if ((a.end == Answer::Cut || a.end == Answer::Reset) && ok && n >= 0)
                a.cutAt = n;
            continue;
        }
        const QByteArray lower = name.toLower();
        if (lower == "content-length") {
            ++a.lengths;
            if (value == "=") {
                autoLength = true;
                a.headers.append({name, QByteArray()});
                continue;
            }
            if (plainNumber(value))
                a.length = value.toLongLong();
            else
                a.length = -2;
        } else if (lower == "transfer-encoding" && value.toLower().contains("chunked")) {
            a.chunked = true;
        } else if (lower == "content-encoding") {
            a.encoded = true;
        } else if (lower == "last-modified") {
            ++a.lastModifiedHeaders;
            a.lastModified = value;
        } else if (lower == "connection" || lower == "proxy-connection") {
            // The peer decides the connection's end itself.
            continue;
        }
        a.headers.append({name, value});
    }
    a.body = text.mid(pos);
    a.wire = a.chunked ? chunk(a.body) : a.body;
    if (autoLength) {
        for (auto &h : a.headers) {
            if (h.second.isEmpty() && h.first.toLower() == "content-length")
                h.second = QByteArray::number(a.body.size());
        }
        if (a.lengths == 1)
            a.length = a.body.size();
    }
    if (a.lengths > 1)
        a.length = -2;
    if (a.end == Answer::Cut && a.cutAt < 0)
        a.cutAt = a.wire.size() / 2;
    return a;
}

// ---- the peer ---------------------------------------------------------------

struct Served
{
    QByteArray method;
    QByteArray target;
    QByteArray body;
    int answer = -1; // index into the script, -1 for the peer's own refusal
};

class StorePeer : public QObject
{
public:
    StorePeer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                m_buffers.insert(socket, QByteArray());
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }

    void script(const QList<Answer> &answers)
    {
        m_answers = answers;
        m_next = 0;
        m_served.clear();
    }
    const QList<Served> &served() const { return m_served; }
    const Answer *answerFor(const Served &s) const { return s.answer < 0 ? nullptr : &m_answers.at(s.answer); }

    // Ends every connection, so that nothing of one input reaches the next.
    void closeAll()
    {
        for (const QPointer<QTcpSocket> &socket : qAsConst(m_sockets)) {
            if (socket) {
                socket->abort();
                socket->deleteLater();
            }
        }
        m_sockets.clear();
        m_buffers.clear();
    }

private:
    void readFrom(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qint64 length = 0;
            for (const QByteArray &line : head.split('\n')) {
                const int colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            if (buffer.size() < end + 4 + length)
                return;
            const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
            Served s;
            s.method = requestLine.value(0);
            s.target = requestLine.value(1);
            s.body = buffer.mid(end + 4, int(length));
            buffer.remove(0, end + 4 + int(length));
            if (!answer(socket, s))
                return;
        }
    }

    // Sends the next answer; false when the connection has ended.
    bool answer(QTcpSocket *socket, Served &s)
    {
        if (m_next >= m_answers.size()) {
            // The store's answer to a client that keeps asking.
            const QByteArray body = "<Error><Code>SlowDown</Code><Message>Reduce your request rate.</Message></Error>";
            socket->write("HTTP/1.1 503 Slow Down\r\nContent-Type: application/xml\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            m_served.append(s);
            socket->disconnectFromHost();
            return false;
        }
        s.answer = m_next++;
        m_served.append(s);
        const Answer &a = m_answers.at(s.answer);
        QByteArray out = a.statusLine + "\r\n";
        for (const auto &h : a.headers)
            out += h.first + ": " + h.second + "\r\n";
        const bool keep = a.end == Answer::Keep && a.delimited(s.method) && a.status >= 200;
        if (!keep)
            out += "Connection: close\r\n";
        out += "\r\n";
        out += a.sentBody();
        socket->write(out);
        if (keep)
            return true;
        if (a.end == Answer::Reset) {
            socket->flush();
            const linger hard{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
            socket->abort();
        } else {
            socket->disconnectFromHost();
        }
        return false;
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Answer> m_answers;
    int m_next = 0;
    QList<Served> m_served;
};

// ---- the application side ---------------------------------------------------

class Comms : public CloudComms
{
public:
    using CloudComms::downloadVersionFile;
    using CloudComms::m_lastMessage;
    // A connection of its own for every input: nothing the client keeps
    // (a connection, a cached answer) carries over.
    void freshConnection()
    {
        delete m_connection;
        m_connection = nullptr;
        ensureConnection();
    }
    void dropConnection()
    {
        delete m_connection;
        m_connection = nullptr;
    }
};

StorePeer *s_peer = nullptr;
Comms *s_comms = nullptr;
QtMessageHandler s_previousHandler = nullptr;
QString s_leak;

// The signatures of the requests the peer saw: what a signed address
// would carry into a text, besides the key id.
QStringList signaturesSeen()
{
    QStringList out;
    for (const Served &s : s_peer->served()) {
        const int at = s.target.indexOf("Signature=");
        if (at < 0)
            continue;
        QByteArray value = s.target.mid(at + 10);
        value = value.left(value.indexOf('&'));
        if (value.size() < 8)
            continue;
        out << QString::fromLatin1(value) << QUrl::fromPercentEncoding(value);
    }
    return out;
}

bool showsSecret(const QString &text)
{
    if (text.contains(QString::fromLatin1(kSecret)) || text.contains(QString::fromLatin1(kKeyId)))
        return true;
    if (!s_peer)
        return false;
    const QStringList signatures = signaturesSeen();
    return std::any_of(signatures.cbegin(), signatures.cend(), [&text](const QString &sig) { return text.contains(sig); });
}

void watchingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (s_leak.isEmpty() && showsSecret(text))
        s_leak = text;
    s_previousHandler(type, context, text);
}

void checkShown(const QString &text, const QString &how)
{
    FUZZ_CHECK(!showsSecret(text), how + QStringLiteral(": credential or signed address shown: ") + text);
}

QByteArray fileBytes(const QString &path, bool *exists)
{
    QFile f(path);
    *exists = f.exists();
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The time a Last-Modified gives, where it is the store's own form.
QDateTime storeDate(const QByteArray &text)
{
    const QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (!t.isValid())
        return QDateTime();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// The answer the operation ended with: the last one served.
const Served *lastServed()
{
    const QList<Served> &all = s_peer->served();
    return all.isEmpty() ? nullptr : &all.last();
}

bool success2xx(const Answer *a)
{
    return a && a->status >= 200 && a->status <= 299;
}

// The store's plain success: status 200, the body whole with its one
// right length, headers of the kinds the store sends. The operation must
// take it, so that no check above is met by refusing everything.
bool plainSuccess()
{
    const QList<Served> &all = s_peer->served();
    if (all.size() != 1 || all.first().answer != 0)
        return false;
    const Answer &a = *s_peer->answerFor(all.first());
    if (a.status != 200 || a.chunked || a.encoded || a.lengths != 1 || a.length != a.body.size()
        || (a.end != Answer::Keep && a.end != Answer::Close))
        return false;
    static const QByteArrayList kinds{"content-length", "content-type", "etag", "last-modified", "server", "date"};
    for (const auto &h : a.headers) {
        const QByteArray name = h.first.toLower();
        bool plainValue = true;
        for (const char c : h.second)
            plainValue = plainValue && c >= 0x20 && c < 0x7f;
        if (!plainValue || !(kinds.contains(name) || name.startsWith("x-amz-")))
            return false;
    }
    return true;
}

// A download reported as done: whole, from a success, exactly its body.
void checkDownloaded(const QByteArray &got, const QString &how)
{
    const Served *s = lastServed();
    FUZZ_CHECK(s && s->method == "GET", how + QStringLiteral(": done without a download"));
    const Answer *a = s_peer->answerFor(*s);
    FUZZ_CHECK(success2xx(a) && a->status != 206, how + QStringLiteral(": done on status ")
                   + QString::number(a ? a->status : 503));
    const Answer::Framing framing = a->framing(s->method);
    FUZZ_CHECK(framing != Answer::Short,
               how + QStringLiteral(": done from an answer cut short: kept %1 bytes, %2 of %3 on the wire")
                         .arg(got.size())
                         .arg(a->sentBody().size())
                         .arg(a->wire.size())
                   + QStringLiteral("\n") + QString::fromLatin1(got.toHex()));
    if (a->encoded)
        return;
    const QByteArray expected = a->noBody(s->method) ? QByteArray() : a->delivered();
    if (framing == Answer::Unknown)
        FUZZ_CHECK(expected.startsWith(got) || a->sentBody().startsWith(got),
                   how + QStringLiteral(": bytes that were not sent"));
    else
        FUZZ_CHECK(got == expected, how + QStringLiteral(": %1 bytes kept, %2 sent").arg(got.size()).arg(expected.size()));
}

// A stored time after a download that was done: the one that reply gave.
void checkStoredTime(const QVariant &stored, const QString &how)
{
    const Served *s = lastServed();
    const Answer *a = s ? s_peer->answerFor(*s) : nullptr;
    if (!a || a->lastModifiedHeaders != 1)
        return;
    const QDateTime given = storeDate(a->lastModified);
    if (given.isValid())
        FUZZ_CHECK(stored.toDateTime().toUTC() == given,
                   how + QStringLiteral(": stored ") + stored.toDateTime().toString(Qt::ISODate)
                       + QStringLiteral(" for ") + QString::fromLatin1(a->lastModified));
}

// ---- the operations ---------------------------------------------------------

QString localPath()
{
    return Utils::dataFolder + QStringLiteral("/loc.ini");
}

const QByteArray kOldCopy = QByteArrayLiteral("[General]\ndisable_ads=false\n");

// A single file, fetched if changed (the stored time as condition) or
// fetched whole.
void singleFile(bool exists, bool stored, bool conditional, const QString &how)
{
    const QString path = localPath();
    QFile::remove(path);
    if (exists)
        FuzzSupport::writeFile(path, kOldCopy);
    QVariant lastModified = stored ? QVariant(kStoredTime) : QVariant();
    const QVariant before = lastModified;
    const int code = s_comms->copyFileFromCloud(path, kAccount + QStringLiteral("/loc.ini"),
                                                conditional ? &lastModified : nullptr, nullptr);
    bool nowExists = false;
    const QByteArray now = fileBytes(path, &nowExists);
    if (code == 0) {
        FUZZ_CHECK(nowExists, how + QStringLiteral(": done without a file"));
        checkDownloaded(now, how);
        if (conditional)
            checkStoredTime(lastModified, how);
        return;
    }
    FUZZ_CHECK(!plainSuccess(), how + QStringLiteral(": the store's plain success refused: %1").arg(code));
    FUZZ_CHECK(nowExists == exists && (!exists || now == kOldCopy), how + QStringLiteral(": failure touched the file"));
    FUZZ_CHECK(lastModified == before, how + QStringLiteral(": stored time changed without a download"));
    if (code == 304)
        FUZZ_CHECK(conditional && stored, how + QStringLiteral(": not modified, for a request without a condition"));
    else
        checkShown(s_comms->m_lastMessage, how);
}

// The version file, as the hourly check fetches it: conditional on the
// stored time only while its copy is there.
void versionFile(bool exists, bool stored, const QString &how)
{
    AppSettings *settings = Utils::settings;
    const QString key = QStringLiteral("vchk_lm");
    const QString path = InstallerStart::versionFile(Utils::dataFolder);
    QFile::remove(path);
    if (exists)
        FuzzSupport::writeFile(path, kOldCopy);
    if (stored)
        settings->setValue(key, kStoredTime);
    else
        settings->remove(key);
    const QVariant before = settings->value(key);
    const int code = s_comms->downloadVersionFile(settings, Utils::dataFolder, CloudComms::bucket(CloudComms::ContentBucket));
    bool nowExists = false;
    const QByteArray now = fileBytes(path, &nowExists);
    if (code == 0) {
        FUZZ_CHECK(nowExists, how + QStringLiteral(": done without a file"));
        checkDownloaded(now, how);
        if (settings->value(key) != before)
            checkStoredTime(settings->value(key), how);
        return;
    }
    FUZZ_CHECK(nowExists == exists && (!exists || now == kOldCopy), how + QStringLiteral(": failure touched the file"));
    FUZZ_CHECK(settings->value(key) == before, how + QStringLiteral(": stored time changed without a download"));
    if (code == 304)
        FUZZ_CHECK(exists && stored, how + QStringLiteral(": not modified, for a request without a condition"));
}

const QString kArchive = QStringLiteral("V3VelaData");

// The account's product archive, as the data check fetches it.
void productArchive(bool exists, bool stored, const QString &how)
{
    const QString folder = Utils::dataFolder + QLatin1Char('/') + kArchive;
    QDir(folder).removeRecursively();
    QDir(folder + QStringLiteral(".save")).removeRecursively();
    QFile::remove(folder + QStringLiteral(".zip"));
    if (exists)
        FuzzSupport::writeFile(folder + QStringLiteral("/Products/Roller.csv"), "Range,Colour\nOld,White\n");
    if (stored)
        Utils::settings->setValue(kArchive, kStoredTime);
    else
        Utils::settings->remove(kArchive);
    const QVariant timeBefore = Utils::settings->value(kArchive);
    const QByteArray treeBefore = FuzzSupport::treeContent(folder);

    const int code = s_comms->checkForNewZip(kArchive);
    const QByteArray treeNow = FuzzSupport::treeContent(folder);
    if (code == 1) {
        bool zipExists = false;
        const QByteArray zip = fileBytes(folder + QStringLiteral(".zip"), &zipExists);
        checkDownloaded(zip, how);
        checkStoredTime(Utils::settings->value(kArchive), how);
        // What was extracted is that archive's content.
        const QString check = FuzzSupport::scratchFolder() + QStringLiteral("/extracted");
        QDir(check).removeRecursively();
        FUZZ_CHECK(Utils::unzipNoFileTime(folder + QStringLiteral(".zip"), check),
                   how + QStringLiteral(": extracted from an archive that does not open"));
        FUZZ_CHECK(FuzzSupport::treeContent(check) == treeNow, how + QStringLiteral(": folder is not the archive"));
        return;
    }
    FUZZ_CHECK(treeNow == treeBefore && QFileInfo::exists(folder) == exists,
               how + QStringLiteral(": failure touched the folder"));
    FUZZ_CHECK(Utils::settings->value(kArchive) == timeBefore, how + QStringLiteral(": stored time changed"));
    if (code == 0)
        FUZZ_CHECK(exists && stored, how + QStringLiteral(": not modified, for a request without a condition"));
    else
        checkShown(s_comms->m_lastMessage, how);
}

// The order backup, brought back into the orders folder.
void restore(const QString &how)
{
    FuzzSupport::emptyFolder(Utils::ordersFolder);
    FuzzSupport::writeFile(Utils::ordersFolder + QStringLiteral("/o/keep.json"), "{\"id\":\"fz-1\"}");
    const QByteArray before = FuzzSupport::treeContent(Utils::ordersFolder);
    const QString text = s_comms->restoreOrders(false);
    checkShown(text, how);
    if (FuzzSupport::treeContent(Utils::ordersFolder) == before)
        return;
    const Served *s = lastServed();
    const Answer *a = s ? s_peer->answerFor(*s) : nullptr;
    FUZZ_CHECK(success2xx(a) && a->status != 206 && a->framing(s->method) != Answer::Short,
               how + QStringLiteral(": restored from an answer that was not whole"));
}

QByteArray uploadBody(const uint8_t *data, size_t size)
{
    QByteArray body = "PK backup of ";
    body += QByteArray::number(quint64(size));
    if (size > 2)
        body += QByteArray(reinterpret_cast<const char *>(data) + 2, int(qMin<size_t>(size - 2, 16))).toHex();
    return body;
}

void checkUploaded(const QByteArray &body, const QString &how)
{
    const Served *s = lastServed();
    FUZZ_CHECK(s && s->method == "PUT", how + QStringLiteral(": done without an upload"));
    const Answer *a = s_peer->answerFor(*s);
    FUZZ_CHECK(success2xx(a), how + QStringLiteral(": done on status ") + QString::number(a ? a->status : 503));
    FUZZ_CHECK(a->framing(s->method) != Answer::Short, how + QStringLiteral(": done on an answer cut short"));
    FUZZ_CHECK(s->body == body, how + QStringLiteral(": the store got other bytes"));
}

void upload(const QByteArray &body, const QString &how)
{
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/backup.zip");
    FuzzSupport::writeFile(path, body);
    QString tag = QStringLiteral("30day");
    s_comms->m_lastMessage.clear();
    const bool done = s_comms->copyLocalToCloud(nullptr, path, kAccount + QStringLiteral("/b/fz.zip"), &tag, nullptr);
    if (done)
        checkUploaded(body, how);
    else
        FUZZ_CHECK(!plainSuccess(), how + QStringLiteral(": the store's plain success refused"));
}

void productDbUpload(const QByteArray &body, const QString &how)
{
    FuzzSupport::writeFile(ProductDb::filePath(), body);
    Settings::set_productDbModified(true);
    DCloudComms drive;
    drive.syncDB();
    if (!Settings::productDbModified()) {
        checkUploaded(body, how);
    } else {
        checkShown(drive.lastError(), how);
        FUZZ_CHECK(!plainSuccess(), how + QStringLiteral(": the store's plain success refused"));
    }
}

void configure(quint16 port)
{
    AppSettings *s = Utils::settings;
    SimpleCrypt crypt(kScramblerKey);
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    s->setValue(QStringLiteral("scramblerKey_s"), QString::number(kScramblerKey, 16));
    s->setValue(QStringLiteral("cloudCredentials_s"),
                QString::fromLatin1(crypt.encryptToByteArray(kKeyId + ',' + kSecret + ",mail").toHex()));
    s->setValue(QAmazonConnection::schemeSetting, QStringLiteral("http"));
    s->setValue(QAmazonConnection::hostSetting, QStringLiteral("s3.fuzz.test"));
    s->setValue(QStringLiteral("accountBucket_s"), QStringLiteral("vela-fuzz-acct"));
    s->setValue(QStringLiteral("contentBucket_s"), QStringLiteral("vela-fuzz-content"));
    s->setValue(QStringLiteral("regem_s"), kAccount);
    s->setValue(QStringLiteral("userID_s"), QStringLiteral("fz"));
    s->setValue(QStringLiteral("v3_b"), true);
    // Every request goes to the peer, which sees the bucket in the full
    // address of the proxy form, so virtual-host names need not resolve.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    static FixedClock clock(QDateTime(QDate(2024, 5, 14), QTime(12, 0)));
    Clock::install(&clock);
    s_previousHandler = qInstallMessageHandler(watchingHandler);
    s_peer = new StorePeer;
    // Built before the credentials are there, so it starts no check of its own.
    s_comms = new Comms;
    configure(s_peer->port());
    QDir().mkpath(Utils::ordersFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int operation = data[0] % 8;
    const bool exists = data[1] & 1;
    const bool stored = data[1] & 2;
    QList<Answer> answers;
    for (const QByteArray &text : splitAnswers(QByteArray(reinterpret_cast<const char *>(data) + 2, int(size - 2))))
        answers.append(parseAnswer(text));
    s_peer->script(answers);
    s_comms->freshConnection();
    s_comms->m_lastMessage.clear();
    s_leak.clear();
    const QString how = QStringLiteral("operation %1 local %2 stored %3").arg(operation).arg(exists).arg(stored);

    switch (operation) {
    case 0:
        singleFile(exists, stored, true, how);
        break;
    case 1:
        singleFile(exists, stored, false, how);
        break;
    case 2:
    case 3:
        productArchive(exists, stored, how);
        break;
    case 4:
        restore(how);
        break;
    case 5:
        upload(uploadBody(data, size), how);
        break;
    case 6:
        productDbUpload(uploadBody(data, size), how);
        break;
    default:
        versionFile(exists, stored, how);
        break;
    }
    checkShown(s_comms->m_lastMessage, how);
    s_comms->dropConnection();
    s_peer->closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FUZZ_CHECK(s_leak.isEmpty(), how + QStringLiteral(": logged: ") + s_leak);
    return 0;
}
