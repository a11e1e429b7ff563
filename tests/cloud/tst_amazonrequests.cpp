/*
 * Drives a QAmazonConnection against a child process that answers from a prepared script, then
 * compares the recorded requests with the expected method, path, query, headers and signature. A
 * test first hands its answers to startPeer(), which also makes the peer the proxy of the whole
 * process, then calls the connection, and last reads m_peer.requests(). The free functions build
 * the answers and take recorded requests apart; signedAs() works out the signature anew from the
 * shared secret. Peer, proxy and connection outlive a single call, so cleanup() drops them after a
 * test, passed or failed.
 */
#include "testsupport.h"

#include "clock.h"
#include "hmacsha.h"
#include "loopbackpeer.h"
#include "qamazonconnection.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

// Requests as they reach the wire, recorded by a scripted loopback server
// (tests/peers/rawhttp.py) that plays the object store's answers. Listing is
// covered here rather than against the S3-compatible test store because that
// store checks a bucket listing's signature against "/bucket" where the real
// service, and this client, sign "/bucket/".

namespace {

// Also a marker: listingFailureKeepsKeys() lets the peer echo this id in an error body and checks
// that it stays out of lastError.
const QByteArray keyId("AKIAVELAREQUESTS0001");
const QByteArray secret("requests/Secret+Key=0001");
// The name is also written out in listingPage() and in the expected hosts and signed resources
// below, so changing it means changing those strings too.
const QByteArray bucket("vela-accounts");

// Builds one step of the peer's script. The steps are used up in request order, so the position in
// the array passed to startPeer() decides which request gets this answer.
QJsonObject answer(int status, const QString &body = QString(), const QJsonObject &headers = QJsonObject())
{
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("headers"), headers}};
}

// Builds a listing page whose token can stand on either side of the Contents elements, because its
// place matters to the client. A tokenBefore also sets IsTruncated to true, while tokenAfter
// leaves it false. For example, keys a and b with tokenBefore "more" give KeyCount 2, IsTruncated
// true and the token ahead of the first key.
QString listingPage(const QStringList &keys, const QString &tokenBefore = QString(),
                    const QString &tokenAfter = QString())
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                                 "<Name>vela-accounts</Name><Prefix>p</Prefix>");
    if (!tokenBefore.isEmpty())
        xml += QStringLiteral("<NextContinuationToken>%1</NextContinuationToken>").arg(tokenBefore);
    xml += QStringLiteral("<KeyCount>%1</KeyCount><IsTruncated>%2</IsTruncated>")
               .arg(keys.size())
               .arg(tokenBefore.isEmpty() ? "false" : "true");
    // Keys are escaped for XML, so "dora & eve" travels as "dora &amp; eve" and the client has to
    // turn it back. Tokens are inserted as they are and must not contain markup characters.
    for (const QString &key : keys)
        xml += QStringLiteral("<Contents><Key>%1</Key><Size>3</Size><StorageClass>STANDARD</StorageClass></Contents>")
                   .arg(key.toHtmlEscaped());
    if (!tokenAfter.isEmpty())
        xml += QStringLiteral("<NextContinuationToken>%1</NextContinuationToken>").arg(tokenAfter);
    return xml + QStringLiteral("</ListBucketResult>");
}

// Finds the first header of that name, ignoring case. A header that was not sent gives a null
// string, which compares equal to an empty one, so a test can expect QString() for "not sent".
QString headerValue(const QJsonObject &request, const QString &name)
{
    // The peer records headers as an array of name and value pairs rather than an object, so a
    // header sent twice stays visible.
    for (const QJsonValue &h : request.value("headers").toArray()) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.at(1).toString();
    }
    return QString();
}

// Repeated names are kept, which lets putHeaders() count how often one was sent. Names are lowered
// here, so compare them with lower-case text.
QStringList headerNames(const QJsonObject &request)
{
    QStringList names;
    for (const QJsonValue &h : request.value("headers").toArray())
        names.append(h.toArray().at(0).toString().toLower());
    return names;
}

// "GET http://host/path?query HTTP/1.1" split into its address parts.
struct RequestLine
{
    // All four are the bytes as sent, still percent-encoded. The path keeps its leading slash and
    // the query has lost its question mark.
    QByteArray method, host, path, query;
};

RequestLine splitLine(const QJsonObject &request)
{
    const QByteArray line = request.value("requestline").toString().toLatin1();
    RequestLine r;
    const QList<QByteArray> parts = line.split(' ');
    r.method = parts.value(0);
    QByteArray target = parts.value(1);
    const int scheme = target.indexOf("://");
    target = target.mid(scheme + 3);
    const int slash = target.indexOf('/');
    r.host = target.left(slash);
    target = target.mid(slash);
    const int q = target.indexOf('?');
    r.path = target.left(q);
    r.query = q < 0 ? QByteArray() : target.mid(q + 1);
    return r;
}

// Returns the value without decoding it, so tests can check the escaping itself. The "=" added to
// the name keeps "prefix" from matching a longer name that begins the same way. A missing item and
// an empty value both give an empty result; hasQueryItem() tells them apart.
QByteArray queryItem(const QByteArray &query, const QByteArray &name)
{
    for (const QByteArray &item : query.split('&')) {
        if (item.startsWith(name + '='))
            return item.mid(name.size() + 1);
    }
    return QByteArray();
}

// Counts an item as present even with an empty value or without "=", so a test that expects
// absence also catches a parameter sent empty.
bool hasQueryItem(const QByteArray &query, const QByteArray &name)
{
    for (const QByteArray &item : query.split('&')) {
        if (item == name || item.startsWith(name + '='))
            return true;
    }
    return false;
}

// The signature a request line carries, checked against the bytes that
// should have been signed for it.
bool signedAs(const QJsonObject &request, const QByteArray &headPart, const QByteArray &resource)
{
    const RequestLine line = splitLine(request);
    // The client picks the expiry time, so it is read back from the request rather than predicted.
    const QByteArray expires = queryItem(line.query, "Expires");
    // The headPart argument holds the method, checksum and content type lines, each with its
    // newline. For a plain GET of key k the text is "GET", two empty lines, the expiry digits and
    // "/vela-accounts/k". Amazon header lines, where sent, are passed in front of the resource.
    const QByteArray toSign = headPart + expires + '\n' + resource;
    const QByteArray expected = HmacSHA::hmac(false, toSign, secret);
    // The signature is escaped for the query, so it is decoded before it is compared with the
    // computed one.
    const QByteArray sent = QByteArray::fromPercentEncoding(queryItem(line.query, "Signature"));
    if (sent != expected)
        qWarning() << "signature of" << line.path << "does not match" << toSign;
    return sent == expected;
}

} // namespace

// The peer's port is known only once it runs, so startPeer() comes before the first request in a
// test. QtTest runs initTestCase() once before the tests, cleanup() after every test function and
// data row, and a "_data" slot ahead of the test it feeds.
class TestAmazonRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void listingFollowsPages();
    void listingWithoutPrefixReadsOnePage();
    void listingPageEnds_data();
    void listingPageEnds();
    void listingFailureKeepsKeys();
    void keyBytesOnTheWire_data();
    void keyBytesOnTheWire();
    void conditionalGet_data();
    void conditionalGet();
    void putHeaders();
    void headAndDeleteCarryNoHeaders();
    void deleteFailure();
    void copyObject();
    void stalledTransferTimesOut();
    void replyOutlivesConnection();

private:
    bool startPeer(const QJsonArray &answers);
    QAmazonConnection *connection();

    // Holds script.json, which every startPeer() overwrites. Declared first so that it is
    // destroyed last, after the connection and the peer.
    QTemporaryDir m_dir;
    LoopbackPeer m_peer;
    QScopedPointer<QAmazonConnection> m_connection;
};

void TestAmazonRequests::initTestCase()
{
    // QtTest skips the test functions when initTestCase() fails, so no test runs without a folder
    // for the script.
    QVERIFY(m_dir.isValid());
}

void TestAmazonRequests::cleanup()
{
    // The connection goes first, while its peer is still there. The proxy setting belongs to the
    // process and would otherwise point the next test at a port nobody listens on.
    m_connection.reset();
    m_peer.stop();
    LoopbackPeer::clearProxy();
    Clock::install(nullptr);
}

bool TestAmazonRequests::startPeer(const QJsonArray &answers)
{
    // Starting again within a test is allowed: the peer stops its former process and forgets the
    // recorded requests. On failure the proxy is left as it was.
    if (!m_peer.startScripted(m_dir.filePath(QStringLiteral("script.json")), answers))
        return false;
    // Repeated for each start, because a new process may listen on another port.
    m_peer.useAsProxy();
    return true;
}

// Created on first use and kept until cleanup(), so lastError and lastNetworkError can be read
// after the call that set them. The pointer stays owned by m_connection; don't keep it past a
// reset.
QAmazonConnection *TestAmazonRequests::connection()
{
    if (!m_connection) {
        QAmazonConnection::Endpoint endpoint;
        // Plain http makes Qt send the full address to the proxy. With https it would ask for a
        // CONNECT tunnel, and the peer could not read the request.
        endpoint.scheme = QStringLiteral("http");
        endpoint.host = "s3.vela.test";
        m_connection.reset(new QAmazonConnection("Vela", keyId, secret, endpoint));
    }
    return m_connection.data();
}

void TestAmazonRequests::listingFollowsPages()
{
    const QString prefix = QStringLiteral("jo+test@example.com/uids/");
    // Two pages announce a token ahead of their keys and the third has none, which ends the
    // listing. The first token contains characters that change meaning in a query unless escaped.
    QVERIFY(startPeer({answer(200, listingPage({prefix + "anna", prefix + "bob"}, "page+2/of=3")),
                       answer(200, listingPage({prefix + "carl"}, "page3")),
                       answer(200, listingPage({prefix + "dora & eve"}))}));

    const QStringList keys = connection()->getCloudDirContents(QString::fromLatin1(bucket), prefix);
    QCOMPARE(keys, QStringList({prefix + "anna", prefix + "bob", prefix + "carl", prefix + "dora & eve"}));
    QVERIFY(connection()->lastError.isEmpty());

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 3);
    // The token expected in request i comes from page i - 1: none at first, then "page+2/of=3"
    // with "+" as %2B, "/" as %2F and "=" as %3D.
    const QList<QByteArray> tokens{QByteArray(), "page%2B2%2Fof%3D3", "page3"};
    for (int i = 0; i < 3; ++i) {
        const RequestLine line = splitLine(requests[i]);
        QCOMPARE(line.method, QByteArray("GET"));
        QCOMPARE(line.host, QByteArray("vela-accounts.s3.vela.test"));
        QCOMPARE(line.path, QByteArray("/"));
        QCOMPARE(queryItem(line.query, "list-type"), QByteArray("2"));
        // A "+" in the account e-mail read as a blank would list nothing.
        QCOMPARE(queryItem(line.query, "prefix"), QByteArray("jo%2Btest%40example.com%2Fuids%2F"));
        QCOMPARE(queryItem(line.query, "delimiter"), QByteArray("%2F"));
        // The comparison of values below cannot tell a missing token from an empty one, so the
        // first request is checked for absence here.
        QCOMPARE(hasQueryItem(line.query, "continuation-token"), i > 0);
        QCOMPARE(queryItem(line.query, "continuation-token"), tokens[i]);
        // The signed resource is the bucket with a closing slash. Prefix, delimiter and token are
        // sent but are not part of the signed text.
        QVERIFY(signedAs(requests[i], "GET\n\n\n", "/vela-accounts/"));
    }
}

void TestAmazonRequests::listingWithoutPrefixReadsOnePage()
{
    // The first page offers a token and a second page is ready, so a client that followed the
    // token would return "c" as well and make two requests.
    QVERIFY(startPeer({answer(200, listingPage({"a", "b"}, "more")), answer(200, listingPage({"c"}))}));
    const QStringList keys = connection()->getCloudDirContents(QString::fromLatin1(bucket), QString());
    QCOMPARE(keys, QStringList({"a", "b"}));

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    const RequestLine line = splitLine(requests[0]);
    for (const QByteArray name : {"list-type", "prefix", "delimiter", "continuation-token"})
        QVERIFY2(!hasQueryItem(line.query, name), name.constData());
}

// Each row is a page that must end the listing, although two of the three carry a continuation
// token.
void TestAmazonRequests::listingPageEnds_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("no Contents despite a token")
        << "<ListBucketResult><NextContinuationToken>t</NextContinuationToken><KeyCount>0</KeyCount></ListBucketResult>"
        << QStringList();
    QTest::newRow("token after the first Contents") << listingPage({"p/a", "p/b"}, QString(), "late") << QStringList{"p/a", "p/b"};
    // A Key ahead of the first Contents is ignored, and so is the Prefix under CommonPrefixes.
    // Once a Contents has been seen, a Key outside it counts too, hence "after" in the result.
    QTest::newRow("keys only under Contents and after it")
        << "<ListBucketResult><Key>before</Key><Contents><Key>p/a</Key></Contents><CommonPrefixes><Prefix>p/d/</Prefix>"
           "</CommonPrefixes><Key>after</Key></ListBucketResult>"
        << QStringList{"p/a", "after"};
}

void TestAmazonRequests::listingPageEnds()
{
    QFETCH(QString, page);
    QFETCH(QStringList, keys);
    // The spare second answer makes a wrong follow-up request visible, as the key "never" and as a
    // second recorded request.
    QVERIFY(startPeer({answer(200, page), answer(200, listingPage({"never"}))}));
    QCOMPARE(connection()->getCloudDirContents(QString::fromLatin1(bucket), QStringLiteral("p/")), keys);
    QCOMPARE(m_peer.requests().size(), 1);
}

void TestAmazonRequests::listingFailureKeepsKeys()
{
    // The third page is a success with an empty body. The listing keeps the keys of the first two
    // pages and reports the lack of data in lastError, while lastNetworkError stays NoError.
    QVERIFY(startPeer({answer(200, listingPage({"p/a"}, "t2")), answer(200, listingPage({"p/b"}, "t3")),
                       answer(200, QString())}));
    QCOMPARE(connection()->getCloudDirContents(QString::fromLatin1(bucket), QStringLiteral("p/")),
             QStringList({"p/a", "p/b"}));
    QCOMPARE(connection()->lastError, QStringLiteral("No data received"));
    QCOMPARE(connection()->lastNetworkError, int(QNetworkReply::NoError));
    m_peer.stop();

    // The same connection is used again, so lastError still holds the text of the first half until
    // the next listing; the network error checked below belongs to the second one.
    QVERIFY(startPeer({answer(200, listingPage({"p/a"}, "t2")),
                       answer(403, "<Error><Code>AccessDenied</Code><AWSAccessKeyId>" + QString::fromLatin1(keyId) +
                                       "</AWSAccessKeyId></Error>")}));
    QCOMPARE(connection()->getCloudDirContents(QString::fromLatin1(bucket), QStringLiteral("p/")),
             QStringList({"p/a"}));
    QCOMPARE(connection()->lastNetworkError, int(QNetworkReply::ContentAccessDenied));
    const QString error = connection()->lastError;
    QVERIFY2(!error.isEmpty(), "a failed page leaves a reason");
    // The error text must not carry the request address, its signature or the key id, even though
    // the store's answer contains the id.
    for (const QString &secretPart : {QStringLiteral("http"), QStringLiteral("Signature"), QString::fromLatin1(keyId),
                                      QStringLiteral("vela.test")})
        QVERIFY2(!error.contains(secretPart), qPrintable(error));
}

// The expected path is the key's UTF-8 bytes percent-encoded, with "/" kept as separator. A
// percent sign is itself escaped, so "100%.txt" becomes "100%25.txt".
void TestAmazonRequests::keyBytesOnTheWire_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("blanks") << "jo@example.com/Living Room.zip" << QByteArray("/jo%40example.com/Living%20Room.zip");
    QTest::newRow("plus and percent") << "a+b/100%.txt" << QByteArray("/a%2Bb/100%25.txt");
    // One letter becomes two escaped bytes: U+00E9 is C3 A9 and U+00C5 is C3 85 in UTF-8.
    QTest::newRow("letters outside ASCII") << QStringLiteral("r\u00e9sum\u00e9/\u00c5se") << QByteArray("/r%C3%A9sum%C3%A9/%C3%85se");
    // Left unescaped, "?" would start the query and "#" would cut off the rest of the key.
    QTest::newRow("query characters") << "x?y#z&w=v" << QByteArray("/x%3Fy%23z%26w%3Dv");
}

// What the store receives as the path is exactly what was signed.
void TestAmazonRequests::keyBytesOnTheWire()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, path);
    QVERIFY(startPeer({answer(200, "data")}));
    // The reply is read straight away without an event loop here, so getReply() has to return it
    // finished.
    const auto reply = connection()->getReply(bucket, key.toUtf8());
    QVERIFY(reply);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("data"));

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(splitLine(requests[0]).path, path);
    QVERIFY(signedAs(requests[0], "GET\n\n\n", "/vela-accounts" + path));
}

// The form column picks the call to make, and the last two columns hold the expected headers,
// where empty means not sent. The type inside the variant decides: a byte array goes out as
// If-None-Match, a date-time or a string as If-Modified-Since.
void TestAmazonRequests::conditionalGet_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QVariant>("condition");
    QTest::addColumn<QString>("noneMatch");
    QTest::addColumn<QString>("modifiedSince");

    // conditionalGet() compares with the bare numbers 0 and 1, so keep the values in step with it.
    enum { Variant = 0, NullPointer = 1, DateText = 2 };
    QTest::newRow("no condition") << int(NullPointer) << QVariant() << QString() << QString();
    QTest::newRow("null variant") << int(Variant) << QVariant() << QString() << QString();
    QTest::newRow("entity tag") << int(Variant) << QVariant(QByteArray("\"5d41402abc4b2a76b9719d911017c592\""))
                                << "\"5d41402abc4b2a76b9719d911017c592\"" << QString();
    // Summer time in London: 13:00 local is 12:00 GMT.
    QTest::newRow("local date-time") << int(Variant)
                                     << QVariant(QDateTime(QDate(2024, 7, 1), QTime(13, 0, 5), Qt::LocalTime))
                                     << QString() << "Mon, 01 Jul 2024 12:00:05 GMT";
    // This row does not depend on the local time zone. It also checks the padding: day 9 and
    // 8:07:06 are written as "09" and "08:07:06".
    QTest::newRow("utc date-time") << int(Variant) << QVariant(QDateTime(QDate(2024, 1, 9), QTime(8, 7, 6), Qt::UTC))
                                   << QString() << "Tue, 09 Jan 2024 08:07:06 GMT";
    QTest::newRow("date text") << int(Variant) << QVariant(QStringLiteral("Wed, 21 Oct 2015 07:28:00 GMT")) << QString()
                               << "Wed, 21 Oct 2015 07:28:00 GMT";
    QTest::newRow("ready-made date") << int(DateText) << QVariant(QByteArray("Wed, 21 Oct 2015 07:28:00 GMT"))
                                     << QString() << "Wed, 21 Oct 2015 07:28:00 GMT";
    // An empty date must leave the header out rather than send it without a value.
    QTest::newRow("empty ready-made date") << int(DateText) << QVariant(QByteArray()) << QString() << QString();
}

void TestAmazonRequests::conditionalGet()
{
    QFETCH(int, form);
    QFETCH(QVariant, condition);
    QFETCH(QString, noneMatch);
    QFETCH(QString, modifiedSince);

    QVERIFY(startPeer({answer(304)}));
    QSharedPointer<QNetworkReply> reply;
    if (form == 0)
        reply = connection()->getReply(bucket, "jo@example.com/VelaCfg.zip", &condition);
    else if (form == 1)
        reply = connection()->getReply(bucket, "jo@example.com/VelaCfg.zip", nullptr);
    else
        reply = connection()->getReplyIfModified(bucket, "jo@example.com/VelaCfg.zip", condition.toByteArray());
    QVERIFY(reply);
    // The status is checked rather than the error, as a 304 is an expected outcome that callers
    // have to recognise.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 304);

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(headerValue(requests[0], "If-None-Match"), noneMatch);
    QCOMPARE(headerValue(requests[0], "If-Modified-Since"), modifiedSince);
    // The condition headers are not signed, so the same text holds for every row.
    QVERIFY(signedAs(requests[0], "GET\n\n\n", "/vela-accounts/jo%40example.com/VelaCfg.zip"));
}

void TestAmazonRequests::putHeaders()
{
    QVERIFY(startPeer({answer(200)}));
    const QString tagging = QStringLiteral("owner=jo&kind=order");
    // The order id is given twice on purpose: the later value must replace the earlier one, on the
    // wire and in the signed text alike.
    const QList<QPair<QString, QString>> headers{{"Content-Type", "text/plain"},
                                                 {"x-amz-meta-orderid", "first"},
                                                 {"x-amz-meta-staff", "12"},
                                                 {"x-amz-meta-orderid", "240101-jo-1"}};
    // The true argument is the access flag that shows up as x-amz-acl "public-read" below.
    const auto reply = connection()->putDataToFile("jo@example.com/rxd/240101-jo-1.vela", QString::fromLatin1(bucket),
                                                   "{\"a\":1}", true, &tagging, &headers);
    QVERIFY(reply);
    QCOMPARE(reply->error(), QNetworkReply::NoError);

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    const QJsonObject &r = requests[0];
    QCOMPARE(splitLine(r).method, QByteArray("PUT"));
    QCOMPARE(r.value("body").toString(), QStringLiteral("{\"a\":1}"));
    QCOMPARE(headerValue(r, "Content-Type"), QStringLiteral("text/plain"));
    QCOMPARE(headerValue(r, "x-amz-acl"), QStringLiteral("public-read"));
    QCOMPARE(headerValue(r, "x-amz-tagging"), tagging);
    QCOMPARE(headerValue(r, "x-amz-meta-orderid"), QStringLiteral("240101-jo-1"));
    // headerValue() sees the first match only, so a second header of the same name would go
    // unnoticed without this count.
    QCOMPARE(headerNames(r).count("x-amz-meta-orderid"), 1);
    // The amz lines follow Expires in map order, before the resource.
    QVERIFY(signedAs(r, "PUT\n\ntext/plain\n",
                     "x-amz-acl:public-read\nx-amz-meta-orderid:240101-jo-1\nx-amz-meta-staff:12\n"
                     "x-amz-tagging:owner=jo&kind=order\n/vela-accounts/jo%40example.com/rxd/240101-jo-1.vela"));

    // Without access flag, tagging or extra headers nothing amz is sent.
    m_peer.clearRequests();
    // The script's single answer went to the first PUT, so this call is judged by the request it
    // sent and not by the reply's error.
    QVERIFY(connection()->putDataToFile("k", QString::fromLatin1(bucket), "x", false));
    const QList<QJsonObject> plain = m_peer.requests();
    QCOMPARE(plain.size(), 1);
    for (const QString &name : headerNames(plain[0]))
        QVERIFY2(!name.startsWith("x-amz-") && name != "content-type", qPrintable(name));
    QVERIFY(signedAs(plain[0], "PUT\n\n\n", "/vela-accounts/k"));
}

void TestAmazonRequests::headAndDeleteCarryNoHeaders()
{
    QVERIFY(startPeer({answer(200, QString(), {{"ETag", "\"abc\""}, {"Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT"}}),
                       answer(204)}));
    const auto head = connection()->cloudObjectExists(bucket, "jo@example.com/loc.ini");
    QVERIFY(head);
    QCOMPARE(head->error(), QNetworkReply::NoError);
    QCOMPARE(head->rawHeader("ETag"), QByteArray("\"abc\""));

    // Created after the HEAD request, so it counts errors of the removal alone.
    QSignalSpy errors(connection(), &QCloudConnection::cloudError);
    QVERIFY(connection()->remove("jo@example.com/old file", QString::fromLatin1(bucket)));
    QCOMPARE(errors.count(), 0);

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(splitLine(requests[0]).method, QByteArray("HEAD"));
    QCOMPARE(splitLine(requests[1]).method, QByteArray("DELETE"));
    QCOMPARE(splitLine(requests[1]).path, QByteArray("/jo%40example.com/old%20file"));
    for (const QJsonObject &r : requests) {
        for (const QString &name : headerNames(r))
            QVERIFY2(!name.startsWith("x-amz-") && !name.startsWith("if-") && name != "content-type", qPrintable(name));
    }
    QVERIFY(signedAs(requests[0], "HEAD\n\n\n", "/vela-accounts/jo%40example.com/loc.ini"));
    QVERIFY(signedAs(requests[1], "DELETE\n\n\n", "/vela-accounts/jo%40example.com/old%20file"));
}

void TestAmazonRequests::deleteFailure()
{
    // A refused removal must show in three ways: a false result, exactly one cloudError signal and
    // an error text free of the address.
    QVERIFY(startPeer({answer(500, "<Error><Code>InternalError</Code></Error>")}));
    QSignalSpy errors(connection(), &QCloudConnection::cloudError);
    QVERIFY(!connection()->remove("k", QString::fromLatin1(bucket)));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!connection()->lastError.isEmpty());
    QVERIFY2(!connection()->lastError.contains("http") && !connection()->lastError.contains("Signature"),
             qPrintable(connection()->lastError));
}

void TestAmazonRequests::copyObject()
{
    QVERIFY(startPeer({answer(200, "<CopyObjectResult/>"), answer(500, "<Error/>")}));
    // Both spies exist before the first copy because the signals are counted right after the call
    // returns, without waiting.
    QSignalSpy done(connection(), &QCloudConnection::finished);
    QSignalSpy errors(connection(), &QCloudConnection::cloudError);

    QVERIFY(connection()->copyObject("jo@example.com/xfer/anna/order 1", "jo@example.com/a/order 1",
                                     QString::fromLatin1(bucket)));
    QCOMPARE(done.count(), 1);
    QCOMPARE(errors.count(), 0);

    QVERIFY(!connection()->copyObject("a", "b", QString::fromLatin1(bucket)));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!connection()->lastError.contains("http"));

    const QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 2);
    const RequestLine line = splitLine(requests[0]);
    QCOMPARE(line.method, QByteArray("PUT"));
    QCOMPARE(line.path, QByteArray("/jo%40example.com/a/order%201"));
    // The body is empty because the store makes the copy itself, reading the source named in
    // x-amz-copy-source.
    QCOMPARE(requests[0].value("body").toString(), QString());
    // The source is the bucket and the percent-encoded key. The same bytes go into the header and
    // the signed text, or the signatures would differ.
    const QString source = QStringLiteral("/vela-accounts/jo%40example.com/xfer/anna/order%201");
    QCOMPARE(headerValue(requests[0], "x-amz-copy-source"), source);
    QVERIFY(signedAs(requests[0], "PUT\n\n\n",
                     "x-amz-copy-source:" + source.toLatin1() + "\n/vela-accounts/jo%40example.com/a/order%201"));
}

// A store that accepts the request and then sends nothing is given up after
// the transfer timeout, not waited for.
void TestAmazonRequests::stalledTransferTimesOut()
{
    QVERIFY(startPeer({QJsonObject{{QStringLiteral("stall"), 9}}}));
    QElapsedTimer timer;
    timer.start();
    // The call blocks until the transfer is given up, so the time around it is the timeout itself.
    const auto reply = connection()->getReply(bucket, "jo@example.com/V3VelaData.zip");
    const qint64 elapsed = timer.elapsed();
    QVERIFY(reply);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    // The lower bound rules out an early failure such as a refused connection, the upper one a
    // wait without a limit.
    QVERIFY2(elapsed >= 4500 && elapsed < 8000, qPrintable(QString::number(elapsed)));
    QString text = reply->errorString();
    // Replaces the text passed in, so Qt's own message for a cancelled operation becomes one meant
    // for the user.
    QAmazonConnection::networkErrorText(reply->error(), text);
    QCOMPARE(text, QStringLiteral("Connection timeout. Bad Internet connection?"));
}

// Callers keep replies in shared pointers; the connection of a finished job
// object may be gone before the last of them is read.
void TestAmazonRequests::replyOutlivesConnection()
{
    QVERIFY(startPeer({answer(200, "kept")}));
    QSharedPointer<QNetworkReply> reply = connection()->getReply(bucket, "k");
    QVERIFY(reply);
    // A reply still owned by the connection, or by an object that dies with it, would be deleted
    // here and the reads below would touch freed memory.
    m_connection.reset();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("kept"));
    // QPointer turns null when its object is destroyed. The check after the reset therefore shows
    // that the last shared pointer deletes the reply at once, not later through the event loop.
    QPointer<QNetworkReply> watch(reply.data());
    reply.reset();
    QVERIFY(watch.isNull());
}

VELA_TEST_MAIN(TestAmazonRequests)
#include "tst_amazonrequests.moc"
