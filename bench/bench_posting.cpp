// Posts queued orders through the loopback peers the tests use (the mail
// service stand-in and the S3-compatible store for the sign-in), beside the
// same number of bare HTTP round trips to the same peers (the floor: two mail
// posts and one store read an order), with the syncs and the requests each
// posted order cost. The floor's mail posts are the last order's two mails
// as the peer received them, part by part, so the peer parses the same
// forms in both.
//
// Usage: bench_posting [--sizes=25,100,400] [--smoke]   (orders; needs node
// and the npm test peers that tools/setup.sh test installs, else it ends
// with code 2)
#include "appsettings.h"
#include "benchsupport.h"
#include "cloudcomms.h"
#include "qamazonconnection.h"
#include "simplecrypt.h"
#include "utils.h"
#include "velaorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QByteArray keyId("VELABENCH0001");
const QByteArray secret("bench/Secret+0001");
const QByteArray accountBucket("vela-acct-bench");
const QString account = QStringLiteral("bench@example.com");
const QString mailDomain = QStringLiteral("mg.bench.example");
const QByteArray mailCredential("bench-mail-credential");
constexpr quint64 scramblerKey = 0x1badb002cafef00dULL;

QByteArray encipher(const QByteArray &plain)
{
    SimpleCrypt crypt(scramblerKey);
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    return crypt.encryptToByteArray(plain);
}

// Starts a peer and waits, bounded, for the line that tells its port.
quint16 startPeer(QProcess &process, const QString &program, const QStringList &args, const QByteArray &marker)
{
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return 0;
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
        const int at = out.indexOf(marker);
        const int end = at < 0 ? -1 : out.indexOf('\n', at);
        if (end > at)
            return quint16(out.mid(at + marker.size(), end - at - marker.size()).trimmed().toUInt());
    }
    return 0;
}

void stopPeer(QProcess &process)
{
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool waitFor(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->readAll();
    reply->deleteLater();
    return ok;
}

// Requests the mail peer recorded since its last reset; it forgets them.
QJsonArray takeMailRequests(const QString &peerUrl)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(peerUrl + QStringLiteral("/_requests"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QJsonArray requests = QJsonDocument::fromJson(reply->readAll()).array();
    reply->deleteLater();
    QNetworkReply *reset = manager.post(QNetworkRequest(QUrl(peerUrl + QStringLiteral("/_reset"))), QByteArray());
    waitFor(reset);
    return requests;
}

// A recorded mail's form again: each part with its headers and bytes.
QHttpMultiPart *formOf(const QJsonObject &request)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const QJsonArray parts = request.value(QLatin1String("parts")).toArray();
    for (const QJsonValue &value : parts) {
        const QJsonObject recorded = value.toObject();
        QHttpPart part;
        part.setRawHeader("Content-Disposition", recorded.value(QLatin1String("disposition")).toString().toUtf8());
        const QJsonValue type = recorded.value(QLatin1String("contentType"));
        if (type.isString())
            part.setRawHeader("Content-Type", type.toString().toUtf8());
        part.setBody(QByteArray::fromBase64(recorded.value(QLatin1String("data")).toString().toLatin1()));
        form->append(part);
    }
    return form;
}

// Requests the store printed since this was last asked.
int takeStoreRequests(QProcess &store)
{
    QByteArray out;
    while (store.waitForReadyRead(100))
        out += store.readAllStandardOutput();
    out += store.readAllStandardOutput();
    return out.count("REQUEST ");
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::isolateHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vela");
    QCoreApplication::setApplicationName("Vela Mobile");
    const Bench::Options options = Bench::parseOptions(argc, argv, 1, {25, 100, 400}, {3, 6});
    Bench::quietMessages();

    const QString peers = QStringLiteral(VELA_SOURCE_DIR "/tests/peers");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFileInfo::exists(peers + "/node_modules/s3rver/package.json")) {
        std::fprintf(stderr, "node and the npm test peers are needed (bash tools/setup.sh test installs them)\n");
        return 2;
    }
    QTemporaryDir storeDir;
    QProcess store, mail;
    const quint16 storePort =
        startPeer(store, node,
                  {peers + "/s3peer.js", "--dir", storeDir.path(), "--bucket", QString::fromLatin1(accountBucket),
                   "--key-id", QString::fromLatin1(keyId), "--secret", QString::fromLatin1(secret), "--endpoint",
                   "vela.test", "--lifetime", "1800"},
                  "LISTENING ");
    const quint16 mailPort = startPeer(mail, QStringLiteral("/usr/bin/python3"),
                                       {peers + "/mailpeer.py", "--domain", mailDomain, "--credential",
                                        QString::fromLatin1(mailCredential), "--lifetime", "1800", "--until-stdin-closes"},
                                       "PORT ");
    if (!storePort || !mailPort) {
        std::fprintf(stderr, "a peer did not start\n");
        return 2;
    }
    // The store reads the bucket from the proxy form's host name; loopback
    // addresses (the mail peer) are reached directly.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), storePort));
    const QString mailPeer = QStringLiteral("http://127.0.0.1:%1").arg(mailPort);
    const QString mailUrl = QStringLiteral("%1/v3/%2/messages").arg(mailPeer, mailDomain);

    Utils::init();
    Utils::setPromotedPrefix(QStringLiteral("[P]"));
    Utils::setUnpromotedPrefix(QStringLiteral("[N]"));
    AppSettings *s = Utils::settings;
    s->setValue("cloudCredentials_s", QString::fromLatin1(encipher(keyId + ',' + secret + ',' + mailCredential).toHex()));
    s->setValue("scramblerKey_s", QString::number(scramblerKey, 16));
    s->setValue(QAmazonConnection::schemeSetting, QStringLiteral("http"));
    s->setValue(QAmazonConnection::hostSetting, QStringLiteral("s3.vela.test"));
    s->setValue("accountBucket_s", QString::fromLatin1(accountBucket));
    s->setValue("regem_s", account);
    s->setValue("userID_s", QStringLiteral("anna"));
    s->setValue("mgurl", mailUrl);
    s->setValue("mailDomain_s", mailDomain);
    s->setValue("busem_s", QStringLiteral("orders@blinds.example"));
    s->setValue("bus_s", QStringLiteral("Blinds Ltd"));
    s->setValue("fixMissingCodes", false);
    s->setValue("jcsv_b", true);
    s->sync();

    QAmazonConnection setup("bench", keyId, secret);
    const auto put = setup.putDataToFile(account + "/uids/anna", QString::fromLatin1(accountBucket),
                                         encipher("7:Anna Smith:x").toBase64(), false);
    if (!put || put->error() != QNetworkReply::NoError) {
        std::fprintf(stderr, "cannot put the user record\n");
        return 2;
    }

    // The templates of the document tests make the two documents.
    const QString data = QStringLiteral(VELA_SOURCE_DIR "/tests/data");
    QFile::copy(data + "/documents/quote.m", Utils::cfgFolder + "/quote.m");
    QFile::copy(data + "/worksheet/job.m", Utils::cfgFolder + "/job.m");
    QFile f(data + "/posting/orders/B-2");
    f.open(QIODevice::ReadOnly);
    QJsonObject order = QJsonDocument::fromJson(f.readAll()).object();

    QObject modelParent;
    VelaOrder velaOrder;
    velaOrder.createModels(nullptr, &modelParent);
    CloudComms comms(&velaOrder);

    for (int orders : options.sizes) {
        for (int i = 0; i < orders; ++i) {
            const QString id = QStringLiteral("Bench-%1-%2").arg(orders).arg(i, 4, 10, QLatin1Char('0'));
            order.insert("orderID", id);
            QFile out(Utils::ordersFolder + "post/" + id);
            out.open(QIODevice::WriteOnly);
            out.write(QJsonDocument(order).toJson(QJsonDocument::Compact));
        }
        takeMailRequests(mailPeer);
        takeStoreRequests(store);

        const long syncsBefore = Bench::syncCalls();
        QElapsedTimer t;
        t.start();
        const bool ok = comms.sendOrders();
        const qint64 postingNs = t.nsecsElapsed();
        const long syncs = Bench::syncCalls() - syncsBefore;
        const QJsonArray mails = takeMailRequests(mailPeer);
        const int requests = mails.size() + takeStoreRequests(store);
        const int left = QDir(Utils::ordersFolder + "post/").entryList(QDir::Files).size();
        if (!ok || left != 0 || mails.size() < 2) {
            std::fprintf(stderr, "posting failed: %s (%d left)\n", qPrintable(comms.lastMessage()), left);
            return 1;
        }

        // The floor: what each order needs from the peers at the least, two
        // mail posts, plus one object-store read, each a bare request. Each
        // mail post has a manager (and so a connection) of its own, as the
        // mail client does.
        t.restart();
        for (int i = 0; i < orders; ++i) {
            for (int m = mails.size() - 2; m < mails.size(); ++m) {
                QNetworkAccessManager manager;
                QHttpMultiPart *form = formOf(mails.at(m).toObject());
                QNetworkRequest request{QUrl(mailUrl)};
                request.setRawHeader("Authorization", "Basic " + mailCredential.toBase64());
                QNetworkReply *reply = manager.post(request, form);
                form->setParent(reply);
                if (!waitFor(reply)) {
                    std::fprintf(stderr, "bare mail post failed\n");
                    return 1;
                }
            }
        }
        for (int i = 0; i < orders; ++i) {
            const auto reply = setup.getReply(accountBucket, (account + "/uids/anna").toUtf8());
            if (!reply || reply->error() != QNetworkReply::NoError) {
                std::fprintf(stderr, "bare store read failed\n");
                return 1;
            }
        }
        const qint64 floorNs = t.nsecsElapsed();
        takeMailRequests(mailPeer);
        takeStoreRequests(store);

        Bench::printFigure(QStringLiteral("posting, per order"), orders, postingNs / 1e6 / orders,
                           floorNs / 1e6 / orders, QStringLiteral("the 2 mails again + 1 store read"));
        Bench::printCount(QStringLiteral("syncs per posted order"), orders, double(syncs) / orders,
                          QStringLiteral("syncs"));
        Bench::printCount(QStringLiteral("requests per posted order"), orders, double(requests) / orders,
                          QStringLiteral("requests (sign-in included)"));
    }

    stopPeer(mail);
    stopPeer(store);
    return 0;
}
