#include "testsupport.h"

#include "clock.h"
#include "loopbackpeer.h"
#include "qamazonconnection.h"
#include "typednames.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

// The client against a real S3-compatible store (s3rver from the npm
// registry, run by tests/peers/s3peer.js on loopback), which checks every
// query-string signature and its expiry against its own key pair. Bucket
// listing is covered in tst_amazonrequests instead: this store signs a
// listing as "/bucket" where the real service signs "/bucket/".

namespace {

const QByteArray keyId("VELAS3RVERTEST0001");
const QByteArray secret("s3rver/Test+Secret=0001");
const QByteArray bucket("vela-test");

QAmazonConnection::Endpoint testEndpoint()
{
    QAmazonConnection::Endpoint endpoint;
    endpoint.scheme = QStringLiteral("http");
    endpoint.host = "s3.vela.test";
    return endpoint;
}

int status(const QSharedPointer<QNetworkReply> &reply)
{
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : -1;
}

QString userText(const QSharedPointer<QNetworkReply> &reply)
{
    QString text = reply->errorString();
    QAmazonConnection::networkErrorText(reply->error(), text);
    return text;
}

bool free_of_secrets(const QString &text)
{
    return !text.contains(QLatin1String("http")) && !text.contains(QLatin1String("Signature")) &&
        !text.contains(QLatin1String("AWSAccessKeyId")) && !text.contains(QLatin1String("Expires=")) &&
        !text.contains(QString::fromLatin1(keyId)) && !text.contains(QString::fromLatin1(secret));
}

} // namespace

class TestAmazonS3rver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void putThenGet_data();
    void putThenGet();
    void putWithTaggingAndHeaders();
    void metadataOutsideAscii_data();
    void metadataOutsideAscii();
    void conditionalGet();
    void copyObject();
    void removeObject();
    void expiredRequest();
    void wrongCredentials();

private:
    QTemporaryDir m_store;
    LoopbackPeer m_peer;
    QScopedPointer<QAmazonConnection> m_connection;
    FixedClock m_clock{QDateTime()};
};

void TestAmazonS3rver::initTestCase()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!node.isEmpty(), "node is needed for the object-store test peer");
    QVERIFY2(QFileInfo::exists(QStringLiteral(VELA_PEERS_DIR "/node_modules/s3rver/package.json")),
             "the test peers are not installed: run npm ci in tests/peers (tools/setup.sh test does)");
    QVERIFY(m_store.isValid());
    QVERIFY(m_peer.start(node, {QStringLiteral(VELA_PEERS_DIR "/s3peer.js"), QStringLiteral("--dir"), m_store.path(),
                                QStringLiteral("--bucket"), QString::fromLatin1(bucket), QStringLiteral("--key-id"),
                                QString::fromLatin1(keyId), QStringLiteral("--secret"), QString::fromLatin1(secret),
                                QStringLiteral("--endpoint"), QStringLiteral("vela.test"), QStringLiteral("--lifetime"),
                                QStringLiteral("200")}));
    m_peer.useAsProxy();
    m_connection.reset(new QAmazonConnection("Vela", keyId, secret, testEndpoint()));
}

void TestAmazonS3rver::cleanupTestCase()
{
    m_connection.reset();
    m_peer.stop();
    LoopbackPeer::clearProxy();
}

void TestAmazonS3rver::cleanup()
{
    Clock::install(nullptr);
}

void TestAmazonS3rver::putThenGet_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("account archive") << "jo@example.com/VelaCfg.zip" << QByteArray("PK\x05\x06" + QByteArray(18, '\0'));
    QTest::newRow("blanks") << "jo@example.com/Living Room/order 1.vela" << QByteArray("{\"orderID\":\"1\"}");
    QTest::newRow("plus in the account") << "jo+shop@example.com/uids/anna" << QByteArray("record");
    QTest::newRow("percent") << "jo@example.com/50% off.txt" << QByteArray("half");
    QTest::newRow("letters outside ASCII") << QStringLiteral("jo@example.com/caf\u00e9/\u00fcber.ini")
                                           << QByteArray("[a]\nb=1\n");
    QTest::newRow("empty body") << "jo@example.com/mod/cards1" << QByteArray();
}

void TestAmazonS3rver::putThenGet()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, body);

    const auto put = m_connection->putDataToFile(key, QString::fromLatin1(bucket), body, false);
    QVERIFY(put);
    QCOMPARE(put->error(), QNetworkReply::NoError);
    QCOMPARE(status(put), 200);

    const auto head = m_connection->cloudObjectExists(bucket, key.toUtf8());
    QVERIFY(head);
    QCOMPARE(head->error(), QNetworkReply::NoError);
    QCOMPARE(head->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(body.size()));

    const auto get = m_connection->getReply(bucket, key.toUtf8());
    QVERIFY(get);
    QCOMPARE(get->error(), QNetworkReply::NoError);
    QCOMPARE(get->readAll(), body);
}

void TestAmazonS3rver::putWithTaggingAndHeaders()
{
    m_peer.clearRequests();
    const QString key = QStringLiteral("jo@example.com/rxd/240101-jo-1.vela");
    const QString tagging = QStringLiteral("owner=jo&kind=order");
    const QList<QPair<QString, QString>> headers{{"Content-Type", "application/json"},
                                                 {"x-amz-meta-orderid", "240101-jo-1"},
                                                 {"x-amz-meta-staff", "12"}};
    const auto put = m_connection->putDataToFile(key, QString::fromLatin1(bucket), "{\"a\":1}", true, &tagging, &headers);
    QVERIFY(put);
    QCOMPARE(put->error(), QNetworkReply::NoError);

    // The store signs what it received: tagging and the access flag arrived
    // and were signed as sent.
    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    const QJsonObject received = requests[0].value("headers").toObject();
    QCOMPARE(received.value("x-amz-tagging").toString(), tagging);
    QCOMPARE(received.value("x-amz-acl").toString(), QStringLiteral("public-read"));

    const auto head = m_connection->cloudObjectExists(bucket, key.toUtf8());
    QVERIFY(head);
    QCOMPARE(head->error(), QNetworkReply::NoError);
    QCOMPARE(head->rawHeader("Content-Type"), QByteArray("application/json"));
    QCOMPARE(head->rawHeader("x-amz-meta-orderid"), QByteArray("240101-jo-1"));
    QCOMPARE(head->rawHeader("x-amz-meta-staff"), QByteArray("12"));
}

void TestAmazonS3rver::metadataOutsideAscii_data()
{
    TypedNames::addRows("name");
    QTest::newRow("longer than one encoded word")
        << QString(30, QChar(0x0141)) + QStringLiteral(" \U0001F600 ") + QString(30, QChar(0x00fc));
}

// A name in metadata is signed as it is sent, the store takes it, and the
// value it keeps and serves back reads as the name in the standard decoder
// of encoded words (Python's email.header).
void TestAmazonS3rver::metadataOutsideAscii()
{
    QFETCH(QString, name);
    const QString key = QStringLiteral("jo@example.com/kv/1/240101-jo-1_ws.html");
    const QList<QPair<QString, QString>> headers{{"Content-Type", "text/html"}, {"x-amz-meta-customer", name}};
    const auto put = m_connection->putDataToFile(key, QString::fromLatin1(bucket), "<p/>", false, nullptr, &headers);
    QVERIFY(put);
    QVERIFY2(put->error() == QNetworkReply::NoError, put->readAll().constData());

    const auto head = m_connection->cloudObjectExists(bucket, key.toUtf8());
    QVERIFY(head);
    QCOMPARE(head->error(), QNetworkReply::NoError);
    const QByteArray served = head->rawHeader("x-amz-meta-customer");
    for (const char c : served)
        QVERIFY2(uchar(c) >= 0x20 && uchar(c) < 0x7f, served.constData());
    QByteArray decoded, err;
    QCOMPARE(TestSupport::runPython(QStringLiteral("import sys\nfrom email.header import decode_header, make_header\n"
                                                   "v = str(make_header(decode_header(sys.argv[1])))\n"
                                                   "sys.stdout.buffer.write(v.encode('utf-8'))"),
                                    {QString::fromLatin1(served)}, &decoded, 60000, &err),
             0);
    QCOMPARE(QString::fromUtf8(decoded), name);
}

void TestAmazonS3rver::conditionalGet()
{
    const QByteArray key("jo@example.com/V3VelaData.zip");
    QVERIFY(m_connection->putDataToFile(QString::fromLatin1(key), QString::fromLatin1(bucket), "catalogue data", false));

    const auto first = m_connection->getReply(bucket, key);
    QVERIFY(first);
    QCOMPARE(status(first), 200);
    const QByteArray etag = first->rawHeader("ETag");
    QVERIFY(!etag.isEmpty());
    const QDateTime modified = first->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    QVERIFY(modified.isValid());

    QVariant sameTag(etag);
    QCOMPARE(status(m_connection->getReply(bucket, key, &sameTag)), 304);
    QVariant otherTag(QByteArray("\"0123456789abcdef0123456789abcdef\""));
    const auto changed = m_connection->getReply(bucket, key, &otherTag);
    QCOMPARE(status(changed), 200);
    QCOMPARE(changed->readAll(), QByteArray("catalogue data"));

    // A date-time in local time is compared as the same instant.
    QVariant later(modified.addSecs(60).toLocalTime());
    QCOMPARE(status(m_connection->getReply(bucket, key, &later)), 304);
    QVariant earlier(modified.addSecs(-3600).toLocalTime());
    QCOMPARE(status(m_connection->getReply(bucket, key, &earlier)), 200);

    const QByteArray laterText =
        QLocale::c().toString(modified.toUTC().addSecs(60), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    QCOMPARE(status(m_connection->getReplyIfModified(bucket, key, laterText)), 304);
    QCOMPARE(status(m_connection->getReplyIfModified(bucket, key, QByteArray())), 200);
}

void TestAmazonS3rver::copyObject()
{
    // This store undoes only part of the encoding of the copy source (not
    // "%40" or "%2B"), unlike the real service, so the source here has blanks
    // and accents but no "@"; the "@" form on the wire is checked against the
    // scripted server in tst_amazonrequests.
    const QString source = QStringLiteral("shop/xfer/anna/240101-jo-1 caf\u00e9 copy");
    const QString target = QStringLiteral("jo@example.com/a/240101-jo-1 copy");
    QVERIFY(m_connection->putDataToFile(source, QString::fromLatin1(bucket), "transferred order", false));

    QSignalSpy done(m_connection.data(), &QCloudConnection::finished);
    QSignalSpy errors(m_connection.data(), &QCloudConnection::cloudError);
    QVERIFY2(m_connection->copyObject(source, target, QString::fromLatin1(bucket)), qPrintable(m_connection->lastError));
    QCOMPARE(done.count(), 1);
    QCOMPARE(errors.count(), 0);
    const auto copy = m_connection->getReply(bucket, target.toUtf8());
    QCOMPARE(copy->error(), QNetworkReply::NoError);
    QCOMPARE(copy->readAll(), QByteArray("transferred order"));

    QVERIFY(!m_connection->copyObject(QStringLiteral("jo@example.com/missing"), target, QString::fromLatin1(bucket)));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!m_connection->lastError.isEmpty());
    QVERIFY2(free_of_secrets(m_connection->lastError), qPrintable(m_connection->lastError));
}

void TestAmazonS3rver::removeObject()
{
    const QString key = QStringLiteral("jo@example.com/bkup/anna/logs.zip");
    QVERIFY(m_connection->putDataToFile(key, QString::fromLatin1(bucket), "logs", false));
    QSignalSpy errors(m_connection.data(), &QCloudConnection::cloudError);
    QVERIFY(m_connection->remove(key, QString::fromLatin1(bucket)));
    QCOMPARE(errors.count(), 0);
    QVERIFY(m_connection->lastError.isEmpty());

    const auto head = m_connection->cloudObjectExists(bucket, key.toUtf8());
    QCOMPARE(head->error(), QNetworkReply::ContentNotFoundError);
    const auto get = m_connection->getReply(bucket, key.toUtf8());
    QCOMPARE(get->error(), QNetworkReply::ContentNotFoundError);
    QCOMPARE(userText(get), QStringLiteral("Failed to find your account or data in the cloud."));

    const QByteArray stillThere("jo@example.com/bkup/anna/backup.zip");
    QVERIFY(m_connection->putDataToFile(QString::fromLatin1(stillThere), QString::fromLatin1(bucket), "b", false));
    QVERIFY(!m_connection->remove(QString::fromLatin1(stillThere), QStringLiteral("no-such-bucket")));
    QCOMPARE(errors.count(), 1);
    QVERIFY2(free_of_secrets(m_connection->lastError), qPrintable(m_connection->lastError));
    QCOMPARE(m_connection->getReply(bucket, stillThere)->error(), QNetworkReply::NoError);
}

// A signed request is valid for 200 s; a device clock that far behind makes
// the store refuse it, which the user text puts down to the device time.
void TestAmazonS3rver::expiredRequest()
{
    const QByteArray key("jo@example.com/loc.ini");
    QVERIFY(m_connection->putDataToFile(QString::fromLatin1(key), QString::fromLatin1(bucket), "[loc]", false));

    m_clock.set(QDateTime::currentDateTimeUtc().addSecs(-150));
    Clock::install(&m_clock);
    QCOMPARE(m_connection->getReply(bucket, key)->error(), QNetworkReply::NoError);

    m_clock.set(QDateTime::currentDateTimeUtc().addSecs(-260));
    const auto expired = m_connection->getReply(bucket, key);
    QCOMPARE(expired->error(), QNetworkReply::ContentAccessDenied);
    QCOMPARE(status(expired), 403);
    QVERIFY(expired->readAll().contains("Request has expired"));
    QVERIFY2(free_of_secrets(QAmazonConnection::stripUrlFromError(expired->errorString())),
             qPrintable(expired->errorString()));
    QCOMPARE(userText(expired), QStringLiteral("Access denied. Check that your device time is correct. It must be "
                                               "within 2 mins of actual time, and account is correct"));
}

void TestAmazonS3rver::wrongCredentials()
{
    const QByteArray key("jo@example.com/tags.ini");
    QVERIFY(m_connection->putDataToFile(QString::fromLatin1(key), QString::fromLatin1(bucket), "[tags]", false));

    QAmazonConnection wrongSecret("Vela", keyId, "not the secret", testEndpoint());
    const auto refused = wrongSecret.getReply(bucket, key);
    QCOMPARE(refused->error(), QNetworkReply::ContentAccessDenied);
    QVERIFY(refused->readAll().contains("SignatureDoesNotMatch"));

    QAmazonConnection unknownKey("Vela", "AKIAUNKNOWNKEY000001", secret, testEndpoint());
    const auto unknown = unknownKey.putDataToFile(QStringLiteral("jo@example.com/x"), QString::fromLatin1(bucket), "x", false);
    QCOMPARE(unknown->error(), QNetworkReply::ContentAccessDenied);
    QVERIFY(unknown->readAll().contains("InvalidAccessKeyId"));
    QCOMPARE(m_connection->getReply(bucket, "jo@example.com/x")->error(), QNetworkReply::ContentNotFoundError);
}

VELA_TEST_MAIN(TestAmazonS3rver)
#include "tst_amazons3rver.moc"
