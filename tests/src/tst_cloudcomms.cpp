/*
 * Checks the cloud layer against a reply server on loopback and a scripted job loop, with no
 * outside service involved. One group of tests checks pure results: object keys, bucket names and
 * deciphered records. Another sends real HTTP requests to the peer process and looks at the
 * verdict and the message left behind. The queue tests replace the jobs with a script and queue
 * more work from a nested event loop, while the last ones run the real jobs and create the object
 * from QML. All of them share Utils::settings, cleared before each test and data row, and a single
 * peer started before the first test.
 */
#include "testsupport.h"
#include "../cloud/loopbackpeer.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "qamazonconnection.h"
#include "simplecrypt.h"
#include "utils.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <functional>

namespace {

// Scrambles the test blobs and, written as hex text into scramblerKey_s, is also the key that
// CloudComms deciphers them with. Both sides must come from this constant, or the good rows fail
// their integrity check.
constexpr quint64 testKey = 0x0c2ad4a4acb9f023ULL;

// Builds a value for cloudCredentials_s: the text is scrambled with a hash inside the envelope,
// then turned into hex because the setting is a string. The hash is what lets a wrong key be told
// from a right one.
QString blobFor(const QByteArray &plain, quint64 key = testKey)
{
    SimpleCrypt crypt(key);
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
    return QString::fromLatin1(crypt.encryptToByteArray(plain).toHex());
}

// A port on loopback that nobody listens on.
quint16 closedPort()
{
    // No port is given to listen(), so the system picks a free one. Closing the server before
    // returning is what makes a later connection be refused instead of accepted.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The job loop with its jobs replaced by a script, so the queue's own rules
// (order, no duplicates, nesting, stop, early exit) are seen directly.
class ScriptedComms : public CloudComms
{
public:
    using CloudComms::enqueueJob;
    // Job codes in the order they were started, including a job that went on to fail.
    QList<int> ran;
    // The message as each job found it, index for index with `ran`.
    QStringList messageAtStart;
    // Stands in for the work of a job; its result becomes runJob's result. Left empty, each job
    // succeeds at once.
    std::function<bool(ScriptedComms *, int)> script;
    void setMessage(const QString &text) { m_lastMessage = text; }

protected:
    // Records the code and the message before calling the script, so a script sees its own job
    // already in `ran` and may change the message without altering what was recorded for it.
    bool runJob(int code) override
    {
        ran.append(code);
        messageAtStart.append(m_lastMessage);
        return script ? script(this, code) : true;
    }
};

// The object's own connection, as the cloud operations use it.
class ConnectedComms : public CloudComms
{
public:
    using CloudComms::ensureConnection;
    // Null until ensureConnection() has succeeded.
    QAmazonConnection *connection() const { return m_connection; }
};

// Runs a nested event loop until `work` has run from a timer, as a job
// waiting on the network does while the page queues more work.
void whileWaiting(const std::function<void()> &work)
{
    // Returns only after the nested loop has ended, so references captured by `work` stay valid
    // while it runs. Everything `work` queues arrives while the calling job is still unfinished.
    QEventLoop nested;
    // A zero timer fires only once the loop below is running, which is what puts the work inside
    // the wait. With `nested` as its context the callback cannot outlive the loop object.
    QTimer::singleShot(0, &nested, [&]() {
        work();
        nested.quit();
    });
    // Ends the wait after 5 s if the work has not ended it, so that a failure shows up in the
    // checks and not as a hang.
    QTimer::singleShot(5000, &nested, &QEventLoop::quit);
    nested.exec();
}

} // namespace

// Settings decide much of what CloudComms does, so a test writes them first and mostly creates its
// object afterwards: the constructor already tries the credentials and leaves a message when they
// do not decipher.
class TestCloudComms : public QObject
{
    Q_OBJECT

    LoopbackPeer m_peer;
    // Loopback port of the peer, valid from initTestCase on and the same for the whole run.
    quint16 m_port = 0;

    QUrl peerUrl(const QString &path) const
    {
        // A signed store address carries its key id and signature in the
        // query: neither may survive into any text.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2?AWSAccessKeyId=AKIDLEAKED&Signature=c2lnbmF0dXJl%2B&Expires=9")
                        .arg(m_port)
                        .arg(path));
    }

    // Removes the keys instead of writing empty values, so that a test starting without them sees
    // the built-in defaults. A test that writes a further cloud setting needs its key in this
    // list, or the value reaches the tests after it.
    void clearCloudSettings()
    {
        for (const char *key : {"cloudCredentials_s", "scramblerKey_s", "regem_s", "userID_s", "debug", "AcctError",
                                "netCheckEndpoint_s", "accountBucket_s", "contentBucket_s", "trackingBucket_s",
                                "wsbucket_s", "installerBucket_s", "edi_bucket", "kvaccount_s"})
            Utils::settings->remove(QString::fromLatin1(key));
        // These names are taken from QAmazonConnection's own constants. Left behind, they would
        // send a later test's requests to the wrong scheme, host or port.
        for (const QString &key : {QAmazonConnection::schemeSetting, QAmazonConnection::hostSetting,
                                   QAmazonConnection::portSetting})
            Utils::settings->remove(key);
    }

    // Requests the peer has seen since the last call.
    QList<QJsonObject> peerRequests()
    {
        return m_peer.takeRequests();
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        // A failed check here makes Qt Test skip all the tests, so none of them runs with m_port
        // still 0.
        QVERIFY(m_peer.start(QStringLiteral(VELA_PYTHON),
                             {QStringLiteral(VELA_PEERS_DIR "/replypeer.py"), QStringLiteral("--lifetime"),
                              QStringLiteral("280"), QStringLiteral("--until-stdin-closes")},
                             10000));
        m_port = m_peer.port();
    }

    void cleanupTestCase() { m_peer.stop(); }

    // Qt Test calls this before each data row as well as before each plain test, so rows do not
    // inherit settings from one another.
    void init() { clearCloudSettings(); }

    // ---- object keys and buckets ------------------------------------------

    void objectKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Mixed case on purpose: the rows show which keys keep the account as typed and which
        // lower it. A store compares keys byte for byte, so a change of case would name another
        // object.
        const QString a = QStringLiteral("Shop@Example.com");
        QTest::newRow("settings archive") << CloudComms::archiveKey(a, QStringLiteral("VelaCfg")) << "Shop@Example.com/VelaCfg.zip";
        QTest::newRow("catalogue archive") << CloudComms::archiveKey(a, QStringLiteral("V3VelaData")) << "Shop@Example.com/V3VelaData.zip";
        QTest::newRow("adjustments") << CloudComms::archiveKey(a, QStringLiteral("Acme_adj")) << "Shop@Example.com/Acme_adj.zip";
        QTest::newRow("loc.ini") << CloudComms::accountFileKey(a, QStringLiteral("loc.ini")) << "Shop@Example.com/loc.ini";
        QTest::newRow("edi_access.ini") << CloudComms::accountFileKey(a, QStringLiteral("edi_access.ini")) << "Shop@Example.com/edi_access.ini";
        QTest::newRow("tags.ini") << CloudComms::accountFileKey(a, QStringLiteral("tags.ini")) << "Shop@Example.com/tags.ini";
        QTest::newRow("product db") << CloudComms::productDbKey(a, QStringLiteral("jo")) << "Shop@Example.com/db/jo.db3";
        // The two parts differ here: the account keeps its case while the user "JoB" becomes
        // "job".
        QTest::newRow("user record") << CloudComms::userRecordKey(a, QStringLiteral("JoB")) << "Shop@Example.com/uids/job";
        // The listing prefix lowers the account, although the record key in the row above keeps
        // it.
        QTest::newRow("user list") << CloudComms::userListPrefix(a) << "shop@example.com/uids/";
        QTest::newRow("order backup") << CloudComms::orderBackupKey(a, QStringLiteral("jo")) << "Shop@Example.com/bkup/jo/backup.zip";
        QTest::newRow("log backup") << CloudComms::logBackupKey(a, QStringLiteral("jo")) << "Shop@Example.com/bkup/jo/logs.zip";
        QTest::newRow("transfer folder") << CloudComms::transferPrefix(a, QStringLiteral("Jo")) << "shop@example.com/xfer/jo/";
        // Account and user are lowered, but the order id keeps its capital: "Jo" becomes "jo" and
        // "A-7" stays.
        QTest::newRow("transfer") << CloudComms::transferKey(a, QStringLiteral("Jo"), QStringLiteral("A-7"))
                                  << "shop@example.com/xfer/jo/A-7";
        QTest::newRow("received archive") << CloudComms::receivedTransferArchiveKey(a, QStringLiteral("A-7"))
                                          << "shop@example.com/a/A-7";
        QTest::newRow("change marker") << CloudComms::changeMarkerKey(a, QStringLiteral("orders")) << "Shop@Example.com/mod/orders";
        QTest::newRow("intake") << CloudComms::intakeKey(QStringLiteral("track"), QStringLiteral("A-7")) << "track/rxd/A-7.vela";
        QTest::newRow("version file") << CloudComms::versionFileKey() << "vchk.ini";
        QTest::newRow("partner suppliers") << CloudComms::partnerSuppliersKey() << "EDI/partner_suppliers.ini";
        QTest::newRow("supplier catalogue") << CloudComms::catalogueArchiveKey(QStringLiteral("Acme")) << "EDI/Acme.zip";
        QTest::newRow("advertisements") << CloudComms::advertisementArchiveKey() << "ads/ad_data.zip";
        QTest::newRow("card") << CloudComms::trackingCardKey(QStringLiteral("track"), QStringLiteral("A-7")) << "track/cards/1/A-7";
        QTest::newRow("card marker") << CloudComms::trackingCardMarkerKey(QStringLiteral("track")) << "track/mod/cards1";
        QTest::newRow("service settings") << CloudComms::trackingSettingsKey(QStringLiteral("track")) << "track/st/settings.ini";
        // The account stands twice at the start of an event key, followed by the event number and
        // the id.
        QTest::newRow("event") << CloudComms::trackingEventKey(a, 12, QStringLiteral("kv9"))
                               << "Shop@Example.com/Shop@Example.com/evt/12/kv9";
        QTest::newRow("worksheet copy") << CloudComms::worksheetCopyKey(a, QStringLiteral("kv9"), QStringLiteral("A-7"))
                                        << "Shop@Example.com/kv/kv9/A-7_ws.html";
        QTest::newRow("installer") << CloudComms::installerKey() << "velamobile/VelaMobile-install.exe";
        // Filled in one pass: a "%2" inside the account is not a place marker.
        QTest::newRow("percent in account") << CloudComms::worksheetCopyKey(QStringLiteral("a%2b"), QStringLiteral("kv"), QStringLiteral("o"))
                                            << "a%2b/kv/kv/o_ws.html";
    }

    void objectKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(key, expected);
    }

    void bucketsComeFromSettings()
    {
        // With the settings cleared by init(), this is the built-in name.
        QCOMPARE(CloudComms::bucket(CloudComms::AccountBucket), QByteArray("vela-accounts"));
        QCOMPARE(CloudComms::ediBucket(), CloudComms::bucket(CloudComms::ContentBucket));
        // Without kvaccount_s the account passed in is handed back unchanged.
        QCOMPARE(CloudComms::trackingAccount(QStringLiteral("shop@x.com")), QStringLiteral("shop@x.com"));

        // Each bucket gets a name of its own, so that two settings read for each other's bucket
        // would show in the comparisons below.
        Utils::settings->setValue(QStringLiteral("accountBucket_s"), QStringLiteral("test-acct"));
        Utils::settings->setValue(QStringLiteral("contentBucket_s"), QStringLiteral("test-content"));
        Utils::settings->setValue(QStringLiteral("trackingBucket_s"), QStringLiteral("test-track"));
        Utils::settings->setValue(QStringLiteral("wsbucket_s"), QStringLiteral("test-ws"));
        Utils::settings->setValue(QStringLiteral("installerBucket_s"), QStringLiteral("test-inst"));
        Utils::settings->setValue(QStringLiteral("kvaccount_s"), QStringLiteral("kv@x.com"));
        QCOMPARE(CloudComms::bucket(CloudComms::AccountBucket), QByteArray("test-acct"));
        QCOMPARE(CloudComms::bucket(CloudComms::ContentBucket), QByteArray("test-content"));
        QCOMPARE(CloudComms::bucket(CloudComms::TrackingBucket), QByteArray("test-track"));
        QCOMPARE(CloudComms::bucket(CloudComms::WorksheetBucket), QByteArray("test-ws"));
        QCOMPARE(CloudComms::bucket(CloudComms::InstallerBucket), QByteArray("test-inst"));
        // The supplier catalogues follow the content bucket unless named apart.
        QCOMPARE(CloudComms::ediBucket(), QByteArray("test-content"));
        Utils::settings->setValue(QStringLiteral("edi_bucket"), QStringLiteral("test-edi"));
        QCOMPARE(CloudComms::ediBucket(), QByteArray("test-edi"));
        // Once kvaccount_s is set it wins over the argument.
        QCOMPARE(CloudComms::trackingAccount(QStringLiteral("shop@x.com")), QStringLiteral("kv@x.com"));
        // The cloud access settings are never taken from an account file.
        for (const char *key : {"cloudCredentials_s", "scramblerKey_s", "netCheckEndpoint_s", "accountBucket_s",
                                "contentBucket_s", "trackingBucket_s", "installerBucket_s"})
            QVERIFY2(Utils::isDeviceLocalKey(QString::fromLatin1(key)), key);
    }

    // ---- credentials --------------------------------------------------------

    void credentials_data()
    {
        // The number in the message tells the cases apart: 1 when no key could be read, 0 when
        // there is a key but no blob, 2 when the blob is not an envelope, 3 when its hash does not
        // match after deciphering.
        QTest::addColumn<QString>("keySetting");
        QTest::addColumn<QString>("blob");
        QTest::addColumn<QString>("message");
        // Three fields separated by commas. The first two are the key id and the signing secret,
        // as connectionSignsWithConfiguredCredentials shows.
        const QString good = blobFor("AKIDTEST,secretTEST,api:key-test");
        QTest::newRow("nothing configured") << QString() << QString() << "Security file decrypt failure: 1";
        QTest::newRow("key without blob") << QString::number(testKey, 16) << QString() << "Security file decrypt failure: 0";
        QTest::newRow("not an envelope") << QString::number(testKey, 16) << QStringLiteral("ffeeddcc")
                                         << "Security file decrypt failure: 2";
        QTest::newRow("other key") << QStringLiteral("1234567890abcdef") << good << "Security file decrypt failure: 3";
        // Text that is not hex counts as no key at all, hence the same 1 as with nothing
        // configured, even though the blob is good.
        QTest::newRow("unreadable key") << QStringLiteral("not-hex") << good << "Security file decrypt failure: 1";
        QTest::newRow("good") << QString::number(testKey, 16) << good << QString();
        // toUpper() applies to the digits only, so the setting reads "0x" followed by capitals.
        // Both the prefix and the capitals must be accepted.
        QTest::newRow("good, key with 0x") << QStringLiteral("0x") + QString::number(testKey, 16).toUpper() << good
                                           << QString();
    }

    void credentials()
    {
        QFETCH(QString, keySetting);
        QFETCH(QString, blob);
        QFETCH(QString, message);
        // Written before the object exists, because the message is read straight after
        // construction without any operation in between.
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), keySetting);
        Utils::settings->setValue(QStringLiteral("cloudCredentials_s"), blob);
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
        CloudComms comms;
        QCOMPARE(comms.lastMessage(), message);
    }

    // The deciphered fields reach the store in their roles: the key id in
    // the query, the secret only as the signing key (the signature is
    // recomputed here with Python's hmac). Credentials configured after
    // start-up are used by the next operation.
    void connectionSignsWithConfiguredCredentials()
    {
        // Plain http matters here: a proxy is then sent the whole address in the request line,
        // while https would open a tunnel and hide it from the peer.
        Utils::settings->setValue(QAmazonConnection::schemeSetting, QStringLiteral("http"));
        Utils::settings->setValue(QAmazonConnection::hostSetting, QStringLiteral("s3.test.example"));
        Utils::settings->setValue(QStringLiteral("accountBucket_s"), QStringLiteral("test-acct"));
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
        // Created while no credentials are configured. The same object is used again after they
        // are written, which shows that they are read anew and not only in the constructor.
        ConnectedComms comms;
        QVERIFY(!comms.ensureConnection());
        QVERIFY(!comms.connection());
        QCOMPARE(comms.lastMessage(), QStringLiteral("Security file decrypt failure: 1"));

        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QString::number(testKey, 16));
        Utils::settings->setValue(QStringLiteral("cloudCredentials_s"), blobFor("AKIDTEST,secretTEST,api:key-test"));
        QVERIFY(comms.ensureConnection());
        QVERIFY(comms.connection());

        // Empties the peer's list, so that the single request counted below is the one made here.
        peerRequests();
        // With the peer as proxy, the host name is not looked up and the request for
        // s3.test.example lands on loopback.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port));
        const QSharedPointer<QNetworkReply> reply = comms.connection()->getReply(
            CloudComms::bucket(CloudComms::AccountBucket),
            CloudComms::archiveKey(QStringLiteral("shop@example.com"), QStringLiteral("VelaCfg")).toUtf8());
        // Taken back before the first check that could leave the function, since the application
        // proxy would otherwise stay in force for the tests that follow.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        QVERIFY(reply);
        QVERIFY(!comms.replyError(reply.data(), true));
        // The peer has no such object and its answer is judged as a missing one; what matters in
        // this test is the request it recorded.
        QCOMPARE(comms.lastMessage(), QStringLiteral("Failed to find your account or data in the cloud."));

        const QList<QJsonObject> requests = peerRequests();
        QCOMPARE(requests.size(), 1);
        QByteArray out;
        // The text signed is GET, two empty lines, the expiry and "/bucket/path", with the bucket
        // cut from the first label of the host: test-acct.s3.test.example gives test-acct. The
        // path goes in as sent, still percent-encoded, while parse_qsl has already decoded the
        // signature it is compared with.
        QCOMPARE(TestSupport::runPython(
                     QStringLiteral("import base64, hashlib, hmac, sys, urllib.parse\n"
                                    "u = urllib.parse.urlsplit(sys.argv[1])\n"
                                    "q = dict(urllib.parse.parse_qsl(u.query))\n"
                                    "sts = 'GET\\n\\n\\n%s\\n/%s%s' % (q['Expires'], u.hostname.split('.')[0], u.path)\n"
                                    "sig = base64.b64encode(hmac.new(sys.argv[2].encode(), sts.encode(), hashlib.sha1).digest()).decode()\n"
                                    "print(q['AWSAccessKeyId'], sig == q['Signature'], u.hostname, u.path)\n"),
                     {requests.at(0).value(QLatin1String("path")).toString(), QStringLiteral("secretTEST")}, &out),
                 0);
        // The bucket travels in the host name and not in the path, and the "@" of the account is
        // sent as %40.
        QCOMPARE(out.trimmed(), QByteArray("AKIDTEST True test-acct.s3.test.example /shop%40example.com/VelaCfg.zip"));
    }

    void readEncData()
    {
        // The key must be configured before the object is made; the cloud credentials are not
        // needed to decipher a record.
        Utils::settings->setValue(QStringLiteral("scramblerKey_s"), QString::number(testKey, 16));
        CloudComms comms;
        SimpleCrypt crypt(testKey);
        crypt.setIntegrityCheck(SimpleCrypt::IntegrityHash);
        QByteArray in = crypt.encryptToByteArray("7:Jo Bloggs:x");
        QByteArray out;
        QVERIFY(comms.readEncData(in, out));
        QCOMPARE(out, QByteArray("7:Jo Bloggs:x"));

        // A record scrambled with only a checksum still deciphers: the
        // envelope says which check it carries.
        SimpleCrypt plainCheck(testKey);
        in = plainCheck.encryptToByteArray("8:Al");
        QVERIFY(comms.readEncData(in, out));
        QCOMPARE(out, QByteArray("8:Al"));

        in = crypt.encryptToByteArray("7:Jo");
        // Flips one bit in the last byte. The envelope's head is untouched, so the record is still
        // recognised and fails only at the hash, which gives 3 and not 2.
        in[in.size() - 1] = char(in.at(in.size() - 1) ^ 0x20);
        QVERIFY(!comms.readEncData(in, out));
        // `out` held "8:Al" from the call before: a failed call empties it, so a caller cannot
        // take an older record for the new one.
        QVERIFY(out.isEmpty());
        QCOMPARE(comms.lastMessage(), QStringLiteral("Security file decrypt failure: 3"));
    }

    // ---- judging replies ----------------------------------------------------

    void replyError_data()
    {
        // Two values are markers and not data: the path "refused" makes replyError() use a closed
        // port, and the message "(unchanged)" stands for whatever the object said before the call.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("needData");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        const QString unchanged = QStringLiteral("(unchanged)");
        QTest::newRow("403") << "/status/403" << true << false << false
                             << "Access denied. Check that your device time is correct. It must be within 2 mins of "
                                "actual time, and account is correct";
        QTest::newRow("405") << "/status/405" << true << false << false
                             << "Connection not permitted. Check that your device time is correct. It must be within "
                                "2 mins of actual time";
        QTest::newRow("404") << "/status/404" << true << false << false
                             << "Failed to find your account or data in the cloud.";
        // The 401 is Qt's own error number for an internal server error, not an HTTP status. The
        // two spaces after "transferring" are where Qt's text names the address, which has been
        // taken out.
        QTest::newRow("500") << "/status/500" << true << false << false
                             << "Error transferring  - server replied: Internal Server Error, (401)";
        QTest::newRow("closed unanswered") << "/close" << true << false << false
                                           << "Connection unexpectedly closed by remote host.";
        // Nothing answers here, so there is no status to judge; the 1 is Qt's number for a refused
        // connection.
        QTest::newRow("refused") << "refused" << true << false << false << "Connection refused, (1)";
        // With debug on, Qt's error number and text replace the advice about the device time. 201
        // is Qt's number for denied access, and the address is missing from this text too.
        QTest::newRow("debug 403") << "/status/403" << true << true << false
                                   << "replyError 201 Error transferring  - server replied: Forbidden";
        QTest::newRow("debug 500") << "/status/500" << true << true << false
                                   << "replyError 401 Error transferring  - server replied: Internal Server Error";
        // A successful status is not enough when the caller needs data: zero bytes count as a
        // failure. The next row is the same reply to a caller that needs none, and it passes.
        QTest::newRow("empty, data needed") << "/empty" << true << false << false << "Cloud data found but 0 bytes";
        QTest::newRow("empty, no data needed") << "/empty" << false << false << true << unchanged;
        QTest::newRow("data") << "/status/200" << true << false << true << unchanged;
        // Below 400 the network layer sees no error, yet none of these
        // carries the object or stored it.
        QTest::newRow("redirect") << "/status/301" << false << false << false
                                  << "Unexpected answer from the cloud (status 301)";
        QTest::newRow("temporary redirect") << "/status/307" << false << false << false
                                            << "Unexpected answer from the cloud (status 307)";
        QTest::newRow("not modified") << "/status/304" << false << false << false
                                      << "Unexpected answer from the cloud (status 304)";
        // A part of an object is refused although it is a 2xx status, since the caller would take
        // it for the whole.
        QTest::newRow("partial content") << "/status/206" << true << false << false
                                         << "Unexpected answer from the cloud (status 206)";
        // 201 is accepted along with 200, so the rule is neither "exactly 200" nor "any 2xx".
        QTest::newRow("created") << "/status/201" << false << false << true << unchanged;
    }

    void replyError()
    {
        QFETCH(QString, path);
        QFETCH(bool, needData);
        QFETCH(bool, debug);
        QFETCH(bool, result);
        QFETCH(QString, message);
        Utils::settings->setValue(QStringLiteral("debug"), debug);
        CloudComms comms;
        // Not empty: without credentials the constructor has already left its decrypt message.
        // Comparing with this text shows that a good reply leaves the message alone.
        const QString before = comms.lastMessage();

        QUrl url = peerUrl(path);
        if (path == QLatin1String("refused"))
            url.setPort(closedPort());
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        // Shorter than the 7 s wait below, so a silent peer ends as a finished reply with an error
        // and not as a failed wait.
        request.setTransferTimeout(5000);
        QScopedPointer<QNetworkReply> reply(manager.get(request));
        // Attached after the request is sent, which loses nothing: the reply finishes from the
        // event loop, and that runs only inside wait().
        QSignalSpy finished(reply.data(), &QNetworkReply::finished);
        QVERIFY(finished.wait(7000));

        QCOMPARE(comms.replyError(reply.data(), needData), result);
        QCOMPARE(comms.lastMessage(), message == QLatin1String("(unchanged)") ? before : message);
        // Checked for each row, because error texts from the network layer can carry the full
        // address with its query.
        QVERIFY(!comms.lastMessage().contains(QLatin1String("AKIDLEAKED")));
        QVERIFY(!comms.lastMessage().contains(QLatin1String("Signature")));
    }

    void replyErrorWithoutReply()
    {
        CloudComms comms;
        const QString before = comms.lastMessage();
        // A null reply counts as a failure even when no data is needed, and leaves the message as
        // it was.
        QVERIFY(!comms.replyError(nullptr, false));
        QCOMPARE(comms.lastMessage(), before);
    }

    // A store that stops sending is given up after 5 s of silence.
    void replyErrorStalled()
    {
        CloudComms comms;
        QNetworkAccessManager manager;
        QNetworkRequest request(peerUrl(QStringLiteral("/stall")));
        request.setTransferTimeout(5000);
        QElapsedTimer clock;
        clock.start();
        QScopedPointer<QNetworkReply> reply(manager.get(request));
        QSignalSpy finished(reply.data(), &QNetworkReply::finished);
        // Three seconds more than the transfer timeout, so the timeout and not this wait ends the
        // request.
        QVERIFY(finished.wait(8000));
        // Shows that the reply ended through the silence and not through a quick failure. The
        // bound lies under 5000 ms because a timer may fire slightly early.
        QVERIFY(clock.elapsed() >= 4500);
        QVERIFY(!comms.replyError(reply.data(), true));
        QCOMPARE(comms.lastMessage(), QStringLiteral("Connection timeout. Bad Internet connection?"));
    }

    // ---- internet check -----------------------------------------------------

    void checkInternet_data()
    {
        // Being online takes a good answer, not merely a connection: the row with status 500
        // reaches a server and still counts as offline.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("online");
        QTest::newRow("answers HEAD") << "/head-only" << true;
        QTest::newRow("server error") << "/status/500" << false;
        QTest::newRow("nobody listening") << "refused" << false;
    }

    void checkInternet()
    {
        QFETCH(QString, path);
        QFETCH(bool, online);
        QUrl url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
        if (path == QLatin1String("refused"))
            url.setPort(closedPort());
        Utils::settings->setValue(QStringLiteral("netCheckEndpoint_s"), url.toString());
        CloudComms comms;
        const QString before = comms.lastMessage();
        QCOMPARE(comms.checkInternet(), online);
        // A successful check leaves the earlier message standing; only a failure writes its own.
        QCOMPARE(comms.lastMessage(), online ? before : QStringLiteral("No internet connection?"));
    }

    // ---- job queue ----------------------------------------------------------

    // Jobs queued while one waits in a nested event loop run after it, in
    // the loop already running; the call that queued them returns at once;
    // a code already waiting is not added twice.
    void jobsRunOneAfterAnother()
    {
        ScriptedComms comms;
        QList<int> ranWhenQueued;
        // While job 3 waits, the codes 6, 4, 6, 7, 4 are queued. The second 6 and the second 4
        // find their code already waiting and are dropped, leaving 6, 4, 7.
        comms.script = [&](ScriptedComms *self, int code) {
            if (code == CloudComms::DataCheckJob) {
                whileWaiting([&]() {
                    self->enqueueJob(CloudComms::TransfersJob);
                    self->enqueueJob(CloudComms::SignInJob);
                    self->enqueueJob(CloudComms::TransfersJob);
                    self->enqueueJob(CloudComms::VersionCheckJob);
                    self->enqueueJob(CloudComms::SignInJob);
                    // Copied inside the wait: had one of the calls above run its job on the spot,
                    // more than the data check would be listed.
                    ranWhenQueued = self->ran;
                });
            }
            return true;
        };
        // The outermost call runs the loop itself and returns once the queue is empty, so the
        // results can be compared without waiting.
        comms.enqueueJob(CloudComms::DataCheckJob);
        QCOMPARE(ranWhenQueued, QList<int>{CloudComms::DataCheckJob});
        QCOMPARE(comms.ran, (QList<int>{3, 6, 4, 7}));

        // The loop is free again: a new job runs straight away.
        comms.enqueueJob(CloudComms::TransfersJob);
        // Code 6 ran before and runs again: only codes still waiting count as duplicates.
        QCOMPARE(comms.ran, (QList<int>{3, 6, 4, 7, 6}));
        // Code 0 is skipped without running anything.
        comms.enqueueJob(CloudComms::NoJob);
        QCOMPARE(comms.ran.size(), 5);
    }

    void stopDiscardsWaitingJobs()
    {
        ScriptedComms comms;
        // The stop comes from inside the running job. That job still finishes, but 6 and 7, queued
        // just before the stop, are thrown away.
        comms.script = [&](ScriptedComms *self, int code) {
            if (code == CloudComms::DataCheckJob) {
                whileWaiting([&]() {
                    self->enqueueJob(CloudComms::TransfersJob);
                    self->enqueueJob(CloudComms::VersionCheckJob);
                    self->stopPosting();
                });
            }
            return true;
        };
        comms.enqueueJob(CloudComms::DataCheckJob);
        QCOMPARE(comms.ran, QList<int>{CloudComms::DataCheckJob});

        // The stop was used up by the loop it stopped.
        comms.enqueueJob(CloudComms::TransfersJob);
        // Only 6 is added. Had the stop merely postponed the waiting jobs, 7 would have run here
        // as well.
        QCOMPARE(comms.ran, (QList<int>{3, 6}));

        // A stop while no loop runs (posting's stop button) cancels no later job.
        comms.stopPosting();
        comms.enqueueJob(CloudComms::VersionCheckJob);
        QCOMPARE(comms.ran, (QList<int>{3, 6, 7}));
    }

    // A failed sign-in ends the loop at once; the jobs behind it wait for
    // the next request and then run before it.
    void failedSignInLeavesJobsQueued()
    {
        ScriptedComms comms;
        comms.script = [&](ScriptedComms *self, int code) {
            // runJob() has already recorded this job, so a size of 1 means the very first one:
            // only that sign-in fails.
            if (code == CloudComms::SignInJob && self->ran.size() == 1) {
                whileWaiting([&]() {
                    self->enqueueJob(CloudComms::TransfersJob);
                    self->enqueueJob(CloudComms::VersionCheckJob);
                });
                return false;
            }
            return true;
        };
        comms.enqueueJob(CloudComms::SignInJob);
        QCOMPARE(comms.ran, QList<int>{CloudComms::SignInJob});
        comms.enqueueJob(CloudComms::DataCheckJob);
        // 6 and 7 were left over and go ahead of the newly queued 3. The failed sign-in itself is
        // not tried again.
        QCOMPARE(comms.ran, (QList<int>{4, 6, 7, 3}));
    }

    // Every job starts with an empty message, except the version check that
    // follows a data check: the data check's text stays readable.
    void messageClearedBeforeEachJob()
    {
        ScriptedComms comms;
        comms.setMessage(QStringLiteral("old"));
        // Each of the two jobs sets a text and then queues a follower during its wait, so the
        // follower starts in the same loop right behind it. Only the pair 3 then 7 keeps the text;
        // the pair 6 then 4 does not.
        comms.script = [&](ScriptedComms *self, int code) {
            if (code == CloudComms::DataCheckJob) {
                self->setMessage(QStringLiteral("No new data available."));
                whileWaiting([&]() { self->enqueueJob(CloudComms::VersionCheckJob); });
            }
            if (code == CloudComms::TransfersJob) {
                self->setMessage(QStringLiteral("transfers"));
                whileWaiting([&]() { self->enqueueJob(CloudComms::SignInJob); });
            }
            return true;
        };
        comms.enqueueJob(CloudComms::DataCheckJob);
        comms.enqueueJob(CloudComms::TransfersJob);
        QCOMPARE(comms.ran, (QList<int>{3, 7, 6, 4}));
        // In order: 3 starts empty because "old" was cleared, 7 still reads the data check's text,
        // 6 starts empty, and 4 does not see "transfers".
        QCOMPARE(comms.messageAtStart,
                 (QStringList{QString(), QStringLiteral("No new data available."), QString(), QString()}));
        QCOMPARE(comms.lastMessage(), QString());
    }

    // The real jobs: a sign-in without account values fails before any
    // request and says what is missing.
    void signInJobWithoutValues()
    {
        CloudComms comms;
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        // Despite its name the call has finished the job when it returns, since the result is
        // counted with no event loop in between.
        comms.asyncRegisterUser(true);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toString(),
                 QStringLiteral("You must enter values for your Vela Account email and your User ID"));
        QCOMPARE(comms.lastMessage(), results.at(0).at(0).toString());
        // The failure is also kept in the settings, beyond the life of this object; init() removes
        // it before the next test.
        QVERIFY(Utils::settings->boolValue(QStringLiteral("AcctError")));
    }

    void dataCheckRequest_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("queued");
        QTest::newRow("no account") << QString() << QStringLiteral("jo") << "Your Vela account has not been set" << false;
        QTest::newRow("no user") << QStringLiteral("shop@x.com") << QString() << "User ID is empty" << false;
        // With both values present the request passes the checks and is queued, then fails on the
        // missing credentials. That message shows it got further than the other rows.
        QTest::newRow("both") << QStringLiteral("shop@x.com") << QStringLiteral("jo") << "Security file decrypt failure: 1"
                              << true;
    }

    void dataCheckRequest()
    {
        QFETCH(QString, account);
        QFETCH(QString, user);
        QFETCH(QString, message);
        QFETCH(bool, queued);
        Utils::settings->setValue(QStringLiteral("regem_s"), account);
        Utils::settings->setValue(QStringLiteral("userID_s"), user);
        CloudComms comms;
        // Both spies must exist before the call, because asyncResult is emitted while
        // asyncCheckForData() is still running.
        QSignalSpy results(&comms, &CloudComms::asyncResult);
        QSignalSpy version(&comms, &CloudComms::versionCheckResultReady);
        comms.asyncCheckForData();
        QCOMPARE(comms.lastMessage(), message);
        // A refused request only sets the message; no result signal is sent for it.
        QCOMPARE(results.size(), queued ? 1 : 0);
        if (queued) {
            // The version check follows the data check on its worker.
            QVERIFY(version.wait(5000));
            QCOMPARE(comms.getVersionCheckResult(), QVariantList{false});
            // The version check has run by now and has not wiped the data check's message.
            QCOMPARE(comms.lastMessage(), message);
        } else {
            // Nothing may arrive, so this row has to sit out the full 300 ms.
            QVERIFY(!version.wait(300));
        }
    }

    void versionCheckHandsResultBack()
    {
        CloudComms comms;
        // An empty list means that no check has finished yet, which differs from the list holding
        // false that a finished check gives here.
        QVERIFY(comms.getVersionCheckResult().isEmpty());
        QSignalSpy version(&comms, &CloudComms::versionCheckResultReady);
        comms.versionCheck();
        // The result comes from a worker, so it can be read only after the signal, and the signal
        // needs this event loop to be delivered.
        QVERIFY(version.wait(5000));
        QCOMPARE(comms.getVersionCheckResult(), QVariantList{false});
        // A second check runs: the first worker's job left the queue.
        comms.versionCheck();
        QVERIFY(version.wait(5000));
        // The spy counts over both checks, so 2 means one signal for each.
        QCOMPARE(version.size(), 2);
    }

    // ---- QML --------------------------------------------------------------

    void createdFromQml()
    {
        qmlRegisterType<CloudComms>("VelaOrder", 1, 0, "CloudComms");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The property calls lastMessage() while the object is being created, so the method must
        // be callable from QML and the constructor must already have set its text.
        component.setData("import QtQml 2.15\nimport VelaOrder 1.0\n"
                          "CloudComms { property string message: lastMessage() }",
                          QUrl());
        // The caller owns what create() returns. Declared after the engine and the component, the
        // object is destroyed before them.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<CloudComms *>(object.data()));
        // The same text a C++ caller finds after construction without credentials.
        QCOMPARE(object->property("message").toString(), QStringLiteral("Security file decrypt failure: 1"));
    }
};

VELA_TEST_MAIN(TestCloudComms)
#include "tst_cloudcomms.moc"
