// What the mail service and the object store answer while queued orders are
// posted. A plain-HTTP peer on loopback (a real socket, so the network
// layer parses what it sends) stands in for both: every request is answered
// with the next scripted answer of the input (status line, headers, body,
// how the body is framed and how the connection ends), and once the script
// is used up with what the real peer answers on success. One posting run
// (sendOrders, as the saved-orders page starts it) posts one to three
// queued orders per input.
//
// Input: a first line of options, then answers separated by "\n=====\n".
//   options: a digit, the number of queued orders (1-3), then letters:
//     s  tracking copies on (saveins3_b): the order file goes to the intake
//     c  with s: the tracking copy is a card (userxd_b off)
//     t  a board mailbox for the order type
//     n  no business recipient (ordersem_s empty): no mail goes
//     d  the last queued order has no customer e-mail
//   answer: "ok" for the peer's own success answer, or a line
//     "<framing> <end> <delay>" with framing len|short|long|none|chunked,
//     end keep|close|cut|reset and the delay in milliseconds before the
//     body (at most 5), followed by the head (status line and headers) and,
//     after an empty line, the body.
//
// Always: an order reaches "posted/" only when every request its posting
// needs (sign-in, intake or card copy, business mail, customer mail) was
// answered with that request's success; an order left in "post/" keeps its
// bytes (unless the run had to rewrite it) and the run says why it failed;
// every order is in exactly one state folder; no request is made for an
// order once it is filed as posted, and no mail goes again after an answer
// that could be read; no credential or signature of a request shows in a
// result text or a log line.

#include "fuzzsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "qamazonconnection.h"
#include "simplecrypt.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkProxy>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>

namespace {

const QByteArray kKeyId = QByteArrayLiteral("FUZZPOSTKEYID0000001");
const QByteArray kSecret = QByteArrayLiteral("fuzz/Post+Secret=0123456789abcdef");
const QByteArray kMailCredential = QByteArrayLiteral("api:fuzz-mail-credential-0123");
constexpr quint64 kScramblerKey = 0x5a17c0de12345678ULL;
const QString kAccount = QStringLiteral("jo@example.com");
const QString kBusiness = QStringLiteral("orders@blinds.example");
const QString kBoard = QStringLiteral("board@boards.example");
const char *const kOrders[] = {"a-1", "B-2", "c-3"};

QByteArray encipher(const QByteArray &plain)
{
    SimpleCrypt crypt(kScramblerKey);
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    return crypt.encryptToByteArray(plain);
}

// What a request is for; the posting needs the first group's successes.
enum class Kind { SignIn, IntakeCopy, CardGet, CardPut, BusinessMail, CustomerMail, BoardMail, Other };

enum class Verdict { Accepted, Refused, Unclear };

struct Exchange
{
    Kind kind;
    QString order; // the order being posted when the request came
    Verdict verdict;
};

enum class Framing { Length, Short, Long, None, Chunked };
enum class Ending { Keep, Close, Cut, Reset };

struct Answer
{
    bool canned = true;
    Framing framing = Framing::Length;
    Ending ending = Ending::Keep;
    int delayMs = 0;
    QByteArray head; // status line and headers, lines ended by CRLF
    QByteArray body;
};

struct Request
{
    QByteArray method;
    QByteArray target;
    QByteArray host;
    QByteArray body;
};

// The value of a form field of the mail's multipart body.
QByteArray formField(const QByteArray &body, const QByteArray &name)
{
    const QByteArray marker = "name=\"" + name + "\"\r\n";
    int at = body.indexOf(marker);
    if (at < 0)
        return QByteArray();
    at = body.indexOf("\r\n\r\n", at);
    if (at < 0)
        return QByteArray();
    at += 4;
    const int end = body.indexOf("\r\n--", at);
    return body.mid(at, end < 0 ? -1 : end - at);
}

class Peer : public QObject
{
public:
    QList<Answer> script;
    QList<Exchange> exchanges;
    QString currentOrder;
    QStringList signatures;
    QString violation;

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

    Peer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                auto *idle = new QTimer(socket);
                idle->setSingleShot(true);
                // A client waiting for bytes that never come (a length
                // longer than the body, an interim status) is let go at once.
                connect(idle, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] { readFrom(socket, idle); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void closeAll()
    {
        for (const QPointer<QTcpSocket> &s : qAsConst(m_sockets)) {
            if (s)
                s->abort();
        }
        m_sockets.clear();
        m_buffers.clear();
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;

    void readFrom(QTcpSocket *socket, QTimer *idle)
    {
        idle->stop();
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        int length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toInt();
            else if (name == "host")
                request.host = value;
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        answer(socket, idle, request);
    }

    Kind kindOf(const Request &r) const
    {
        const QByteArray t = r.target;
        if (r.method == "POST" && t.contains("/messages")) {
            const QByteArray subject = formField(r.body, "subject");
            if (subject.startsWith("Vela worksheet for"))
                return Kind::BusinessMail;
            if (subject.startsWith("Your "))
                return Kind::CustomerMail;
            return Kind::BoardMail;
        }
        if (r.method == "GET" && t.contains("/uids/"))
            return Kind::SignIn;
        if (r.method == "PUT" && t.contains("/rxd/"))
            return Kind::IntakeCopy;
        if (t.contains("/cards/1/"))
            return r.method == "PUT" ? Kind::CardPut : Kind::CardGet;
        return Kind::Other;
    }

    Answer cannedFor(Kind kind, const Request &r) const
    {
        Answer a;
        switch (kind) {
        case Kind::SignIn:
            a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            a.body = encipher("7:Anna Smith:x").toBase64();
            break;
        case Kind::BusinessMail:
        case Kind::CustomerMail:
        case Kind::BoardMail:
            a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            a.body = "{\"id\": \"<1@mg.fuzz.example>\", \"message\": \"Queued. Thank you.\"}";
            break;
        default:
            if (r.method == "GET") {
                a.head = "HTTP/1.1 404 Not Found\r\nContent-Type: application/xml\r\n";
                a.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>NoSuchKey</Code>"
                         "<Message>The specified key does not exist.</Message></Error>";
            } else {
                a.head = "HTTP/1.1 200 OK\r\nETag: \"d41d8cd98f00b204e9800998ecf8427e\"\r\n";
            }
            break;
        }
        return a;
    }

    // What the client can make of the answer, judged from HTTP alone.
    static Verdict verdictOf(Kind kind, const Answer &a, int declared, int sent, const QByteArray &seen)
    {
        const QByteArray status = a.head.left(a.head.indexOf('\r'));
        if (!(status.startsWith("HTTP/1.1 ") || status.startsWith("HTTP/1.0 ")) || status.size() < 12
            || (status.size() > 12 && status.at(12) != ' '))
            return Verdict::Unclear;
        bool ok = false;
        const int code = status.mid(9, 3).toInt(&ok);
        if (!ok || code < 200 || status.mid(9, 3).contains('+') || status.mid(9, 3).contains('-'))
            return Verdict::Unclear;
        const QByteArray lower = a.head.toLower();
        if (lower.contains("content-length") || lower.contains("transfer-encoding") || lower.contains("\r\n\r\n")
            || lower.contains("\n\n"))
            return Verdict::Unclear;
        // A header line without a name is read by each client in its own
        // way (the network layer then reads the body up to the end of the
        // connection, whatever length follows).
        const QList<QByteArray> lines = a.head.split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            if (!lines.at(i).trimmed().isEmpty() && !lines.at(i).contains(':'))
                return Verdict::Unclear;
        }
        if (code >= 300)
            return Verdict::Refused;
        // Only a 204 has no body by its framing; a 205 should have none,
        // but one sent is read like any other.
        const bool bodiless = code == 204;
        if (a.ending == Ending::Reset && (bodiless || sent >= declared))
            return Verdict::Unclear;
        if (!bodiless && sent < declared)
            return Verdict::Refused;
        if (kind == Kind::BusinessMail || kind == Kind::CustomerMail || kind == Kind::BoardMail) {
            const QString text = bodiless ? QString() : QString::fromUtf8(seen);
            return text.contains(QLatin1String("Queued. Thank you"), Qt::CaseInsensitive) ? Verdict::Accepted
                                                                                          : Verdict::Refused;
        }
        return Verdict::Accepted;
    }

    void answer(QTcpSocket *socket, QTimer *idle, const Request &r)
    {
        const Kind kind = kindOf(r);
        const QString posted = Utils::ordersFolder + QStringLiteral("posted/") + currentOrder;
        if (violation.isEmpty() && kind != Kind::SignIn && !currentOrder.isEmpty() && QFileInfo::exists(posted))
            violation = QStringLiteral("a request for %1 after it was filed as posted: %2")
                            .arg(currentOrder, QString::fromLatin1(r.target));
        const int sig = r.target.indexOf("Signature=");
        if (sig >= 0)
            signatures.append(QString::fromLatin1(r.target.mid(sig + 10)).section(QLatin1Char('&'), 0, 0));

        Answer a = script.isEmpty() ? Answer() : script.takeFirst();
        if (a.canned)
            a = cannedFor(kind, r);

        const int n = a.body.size();
        const int sent = (a.ending == Ending::Cut || a.ending == Ending::Reset) ? n / 2 : n;
        int declared = n;
        QByteArray head = a.head;
        switch (a.framing) {
        case Framing::Length:
            head += "Content-Length: " + QByteArray::number(n) + "\r\n";
            break;
        case Framing::Short:
            declared = n / 2;
            head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
            break;
        case Framing::Long:
            declared = 2 * n + 10;
            head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
            break;
        case Framing::None:
            declared = a.ending == Ending::Reset ? n + 1 : 0;
            break;
        case Framing::Chunked:
            head += "Transfer-Encoding: chunked\r\n";
            declared = n + 1; // the last chunk counts
            break;
        }
        const int sentCounted = a.framing == Framing::Chunked && a.ending != Ending::Cut && a.ending != Ending::Reset
                                    ? n + 1
                                    : sent;
        const QByteArray seen = a.body.left(a.framing == Framing::Short ? qMin(declared, sent) : sent);
        exchanges.append({kind, currentOrder, verdictOf(kind, a, declared, sentCounted, seen)});

        QByteArray bodyBytes;
        if (a.framing == Framing::Chunked) {
            const QByteArray part = a.body.left(sent);
            for (int at = 0; at < part.size(); at += 64) {
                const QByteArray chunk = part.mid(at, 64);
                bodyBytes += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            }
            if (sentCounted > sent)
                bodyBytes += "0\r\n\r\n";
        } else {
            bodyBytes = a.body.left(sent);
        }
        socket->write(head + "\r\n");
        const Ending ending = a.ending;
        const bool keep = ending == Ending::Keep && a.framing != Framing::Long && a.framing != Framing::None;
        QPointer<QTcpSocket> guard(socket);
        auto finish = [guard, bodyBytes, ending, keep, idle] {
            if (!guard)
                return;
            guard->write(bodyBytes);
            guard->flush();
            if (ending == Ending::Reset) {
                // A reset, not an orderly close: no lingering.
                const linger off{1, 0};
                ::setsockopt(int(guard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
                guard->abort();
            } else if (keep) {
                idle->start(50);
            } else if (ending == Ending::Keep) {
                idle->start(3);
            } else {
                guard->disconnectFromHost();
            }
        };
        if (a.delayMs > 0) {
            socket->flush();
            QTimer::singleShot(a.delayMs, socket, finish);
        } else {
            finish();
        }
    }
};

Peer *s_peer = nullptr;
VelaOrder *s_order = nullptr;
QStringList *s_log = nullptr;
QtMessageHandler s_previousHandler = nullptr;
// The mails' plain text is made on worker threads, which log too.
QMutex s_logLock;

void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        const QMutexLocker lock(&s_logLock);
        if (s_log)
            s_log->append(text);
        if (s_peer && text.startsWith(QLatin1String("mgPost ")))
            s_peer->currentOrder = text.mid(7).trimmed();
    }
    if (s_previousHandler)
        s_previousHandler(type, context, text);
}

QList<Answer> parseScript(const QByteArray &input, QByteArray &options)
{
    QList<Answer> out;
    const int firstEnd = input.indexOf('\n');
    options = input.left(firstEnd < 0 ? input.size() : firstEnd);
    if (firstEnd < 0)
        return out;
    QByteArray rest = input.mid(firstEnd + 1);
    const QByteArray separator("\n=====\n");
    QList<QByteArray> blocks;
    for (int at = 0;;) {
        const int next = rest.indexOf(separator, at);
        blocks.append(rest.mid(at, next < 0 ? -1 : next - at));
        if (next < 0)
            break;
        at = next + separator.size();
    }
    for (const QByteArray &block : qAsConst(blocks)) {
        Answer a;
        const int lineEnd = block.indexOf('\n');
        const QList<QByteArray> words = block.left(lineEnd < 0 ? block.size() : lineEnd).trimmed().split(' ');
        if (words.value(0) == "ok" || lineEnd < 0) {
            out.append(a);
            continue;
        }
        a.canned = false;
        const QByteArray f = words.value(0), e = words.value(1);
        a.framing = f == "short" ? Framing::Short
                    : f == "long" ? Framing::Long
                    : f == "none" ? Framing::None
                    : f == "chunked" ? Framing::Chunked
                                     : Framing::Length;
        a.ending = e == "close" ? Ending::Close : e == "cut" ? Ending::Cut : e == "reset" ? Ending::Reset : Ending::Keep;
        a.delayMs = qBound(0, words.value(2).toInt(), 5);
        QByteArray message = block.mid(lineEnd + 1);
        int split = message.indexOf("\n\n");
        QByteArray headText = split < 0 ? message : message.left(split);
        a.body = split < 0 ? QByteArray() : message.mid(split + 2);
        headText.replace('\r', "");
        for (const QByteArray &line : headText.split('\n')) {
            if (!line.isEmpty())
                a.head += line + "\r\n";
        }
        out.append(a);
    }
    return out;
}

void writeSettings(const QByteArray &options)
{
    AppSettings *s = Utils::settings;
    const bool tracking = options.contains('s');
    s->setValue(QStringLiteral("saveins3_b"), tracking);
    s->setValue(QStringLiteral("userxd_b"), !options.contains('c'));
    if (options.contains('t'))
        for (const char *key : {"trello/quotes", "trello/orders", "trello/receipts"})
            s->setValue(QString::fromLatin1(key), kBoard);
    else
        s->remove(QStringLiteral("trello"));
    if (options.contains('n'))
        s->setValue(QStringLiteral("ordersem_s"), QString());
    else
        s->remove(QStringLiteral("ordersem_s"));
}

QStringList stateFoldersHolding(const QString &id)
{
    QStringList found;
    for (const QString &folder : Utils::distinctStateFolders()) {
        if (QFileInfo(folder + id).isFile())
            found.append(QDir(folder).dirName());
    }
    return found;
}

void checkHidden(const QString &text, const QByteArray &input, const QString &what)
{
    QList<QByteArray> secrets{kKeyId, kSecret, kMailCredential, kMailCredential.toBase64()};
    for (const QString &sig : qAsConst(s_peer->signatures)) {
        if (sig.size() >= 8)
            secrets.append(sig.toLatin1());
    }
    for (const QByteArray &secret : qAsConst(secrets)) {
        if (input.contains(secret))
            continue;
        FUZZ_CHECK(!text.contains(QString::fromLatin1(secret)), what + QStringLiteral(" shows a secret: ") + text);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initOrderRun(argc, argv);
    s_peer = new Peer;
    if (!s_peer->listen())
        FuzzSupport::fail(__FILE__, __LINE__, "listen", QStringLiteral("no loopback port"));
    // Every store request goes to the peer as to a proxy, so the store's
    // bucket names stay as they are; the mail service is the peer itself.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), s_peer->port()));

    AppSettings *s = Utils::settings;
    s->setValue(QStringLiteral("cloudCredentials_s"),
                QString::fromLatin1(encipher(kKeyId + ',' + kSecret + ',' + kMailCredential).toHex()));
    s->setValue(QStringLiteral("scramblerKey_s"), QString::number(kScramblerKey, 16));
    s->setValue(QAmazonConnection::schemeSetting, QStringLiteral("http"));
    s->setValue(QAmazonConnection::hostSetting, QStringLiteral("s3.fuzz.test"));
    s->setValue(QStringLiteral("accountBucket_s"), QStringLiteral("vela-acct-fuzz"));
    s->setValue(QStringLiteral("contentBucket_s"), QStringLiteral("vela-content-fuzz"));
    s->setValue(QStringLiteral("trackingBucket_s"), QStringLiteral("vela-track-fuzz"));
    s->setValue(QStringLiteral("wsbucket_s"), QStringLiteral("vela-ws-fuzz"));
    s->setValue(QStringLiteral("regem_s"), kAccount);
    s->setValue(QStringLiteral("userID_s"), QStringLiteral("anna"));
    s->setValue(QStringLiteral("mgurl"), QStringLiteral("http://127.0.0.1:%1/v3/mg.fuzz.example/messages").arg(s_peer->port()));
    s->setValue(QStringLiteral("mailDomain_s"), QStringLiteral("mg.fuzz.example"));
    s->setValue(QStringLiteral("fixMissingCodes"), false);
    s->setValue(QStringLiteral("busem_s"), kBusiness);
    s->setValue(QStringLiteral("bus_s"), QStringLiteral("Blinds Ltd"));
    s->sync();
    FUZZ_CHECK(TestSupport::installDocumentTemplates(), QStringLiteral("document templates"));
    s_order = FuzzSupport::makeOrder();
    s_log = new QStringList;
    s_previousHandler = qInstallMessageHandler(captureMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QByteArray options;
    s_peer->script = parseScript(input, options);
    s_peer->exchanges.clear();
    s_peer->signatures.clear();
    s_peer->currentOrder.clear();
    s_peer->violation.clear();
    {
        const QMutexLocker lock(&s_logLock);
        s_log->clear();
    }
    writeSettings(options);
    // The account's data check ran a moment ago, so creating the cloud job
    // object makes no request of its own: every answer goes to the posting.
    Utils::settings->setValue(QStringLiteral("cfg_chk"), Clock::nowUtc().toSecsSinceEpoch());

    FuzzSupport::resetOrdersFolder();
    const int count = qBound(1, options.isEmpty() ? 1 : options.at(0) - '0', 3);
    QMap<QString, QByteArray> queued;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::fromLatin1(kOrders[i]);
        QByteArray bytes = TestSupport::readFile(TestSupport::dataPath(QStringLiteral("posting/orders/") + id));
        if (i == count - 1 && options.contains('d')) {
            QJsonObject o = QJsonDocument::fromJson(bytes).object();
            o.insert(QStringLiteral("custEmail"), QString());
            bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
        }
        queued.insert(id, bytes);
        TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("post/") + id, bytes);
    }

    VelaOrder *order = s_order;
    bool result = false;
    QStringList results;
    {
        CloudComms comms(order);
        QObject::connect(&comms, &CloudComms::asyncResult, [&results](const QString &t) { results.append(t); });
        result = comms.sendOrders();
        results.append(comms.lastMessage());
    }
    s_peer->closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString how = QString::fromUtf8(options) + QStringLiteral(" -> ") + results.join(QStringLiteral(" | "));
    FUZZ_CHECK(s_peer->violation.isEmpty(), how + QStringLiteral(": ") + s_peer->violation);

    const bool noRecipient = options.contains('n');
    bool signedIn = false;
    bool anyMail = false;
    // A mail goes again only after an answer that could not be read: the
    // network layer then sends the request once more on a new connection,
    // as the next run would, since nobody can tell whether the service
    // took it. After an answer that was read, the mail is never made again.
    QMap<QPair<QString, int>, Verdict> lastMailAnswer;
    for (const Exchange &e : qAsConst(s_peer->exchanges)) {
        if (e.kind == Kind::SignIn && e.verdict != Verdict::Refused)
            signedIn = true;
        if (e.kind != Kind::BusinessMail && e.kind != Kind::CustomerMail)
            continue;
        anyMail = true;
        const QPair<QString, int> mail(e.order, int(e.kind));
        FUZZ_CHECK(!lastMailAnswer.contains(mail) || lastMailAnswer.value(mail) == Verdict::Unclear,
                   how + QStringLiteral(": mail %1 of %2 made again after a readable answer").arg(int(e.kind)).arg(e.order));
        lastMailAnswer.insert(mail, e.verdict);
    }
    FUZZ_CHECK(signedIn || !anyMail, how + QStringLiteral(": mail without a sign-in"));

    bool allPosted = true;
    for (auto it = queued.cbegin(); it != queued.cend(); ++it) {
        const QString &id = it.key();
        const QStringList holders = stateFoldersHolding(id);
        FUZZ_CHECK(holders.size() == 1, how + QStringLiteral(": %1 is in %2").arg(id, holders.join(QLatin1Char(','))));
        if (holders.first() == QLatin1String("posted")) {
            FUZZ_CHECK(signedIn, how + QStringLiteral(": %1 posted without a sign-in").arg(id));
            bool business = false, customer = false, copy = false;
            for (const Exchange &e : qAsConst(s_peer->exchanges)) {
                if (e.order != id)
                    continue;
                const bool required = e.kind == Kind::IntakeCopy || e.kind == Kind::CardPut || e.kind == Kind::BusinessMail
                                      || e.kind == Kind::CustomerMail || e.kind == Kind::CardGet;
                FUZZ_CHECK(!required || e.verdict != Verdict::Refused || e.kind == Kind::CardGet,
                           how + QStringLiteral(": %1 posted although request %2 was refused").arg(id).arg(int(e.kind)));
                business = business || e.kind == Kind::BusinessMail;
                customer = customer || e.kind == Kind::CustomerMail;
                copy = copy || e.kind == Kind::IntakeCopy || e.kind == Kind::CardPut;
            }
            FUZZ_CHECK(noRecipient || (business && customer), how + QStringLiteral(": %1 posted without its mails").arg(id));
            FUZZ_CHECK(!options.contains('s') || copy, how + QStringLiteral(": %1 posted without its tracking copy").arg(id));
        } else {
            allPosted = false;
            FUZZ_CHECK(holders.first() == QLatin1String("post"), how + QStringLiteral(": %1 went to %2").arg(id, holders.first()));
            const QByteArray now = TestSupport::readFile(Utils::ordersFolder + QStringLiteral("post/") + id);
            // Normalising the customer's address and the card copy write the
            // order file before any mail; otherwise it holds the order as
            // queued (the partner marking rewrites it in its own layout).
            const QJsonObject was = QJsonDocument::fromJson(it.value()).object();
            const QString email = was.value(QStringLiteral("custEmail")).toString();
            const bool rewritten = email != email.trimmed().toLower() || options.contains('c');
            if (!rewritten)
                FUZZ_CHECK(QJsonDocument::fromJson(now).object() == was,
                           how + QStringLiteral(": %1 changed in the send folder").arg(id));
            else
                FUZZ_CHECK(QJsonDocument::fromJson(now).object().value(QStringLiteral("orderID")).toString() == id,
                           how + QStringLiteral(": %1 damaged in the send folder").arg(id));
        }
    }
    FUZZ_CHECK(result == allPosted, how + QStringLiteral(": run result %1 with orders left").arg(result));
    if (!result)
        FUZZ_CHECK(!results.isEmpty() && !results.last().isEmpty() ? true
                   : std::any_of(results.cbegin(), results.cend(), [](const QString &t) { return !t.isEmpty(); }),
                   how + QStringLiteral(": a failed run without a reason"));

    for (const QString &text : qAsConst(results))
        checkHidden(text, input, QStringLiteral("result"));
    QStringList logged;
    {
        const QMutexLocker lock(&s_logLock);
        logged = *s_log;
    }
    for (const QString &line : qAsConst(logged))
        checkHidden(line, input, QStringLiteral("log line"));
    return 0;
}
