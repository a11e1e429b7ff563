#include "testsupport.h"

#include "appsettings.h"
#include "clock.h"
#include "qamazonconnection.h"
#include "secretmask.h"
#include "utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QUrlQuery>

Q_DECLARE_METATYPE(CloudRequest)

namespace {

// The key pair of the object store's documentation examples.
const QByteArray docKeyId("AKIAIOSFODNN7EXAMPLE");
const QByteArray docSecret("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");

QDateTime atEpoch(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

// The query items of a request in the order they were sent, still encoded.
QList<QPair<QByteArray, QByteArray>> rawQuery(const QNetworkRequest &request)
{
    QList<QPair<QByteArray, QByteArray>> items;
    const QByteArray query = request.url().query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &item : query.split('&')) {
        const int eq = item.indexOf('=');
        items.append({item.left(eq), eq < 0 ? QByteArray() : item.mid(eq + 1)});
    }
    return items;
}

QByteArray rawItem(const QNetworkRequest &request, const QByteArray &name)
{
    for (const auto &item : rawQuery(request)) {
        if (item.first == name)
            return item.second;
    }
    return QByteArray();
}

// A signature as the store decodes it from the query.
QByteArray decodedSignature(const QNetworkRequest &request)
{
    return QByteArray::fromPercentEncoding(rawItem(request, "Signature"));
}

// A request of an object (or, without a key, of a bucket or the service).
CloudRequest object(const QString &verb, const QString &bucket = QString(), const QString &key = QString())
{
    CloudRequest r;
    r.verb = verb;
    r.bucket = bucket;
    r.key = key;
    return r;
}

// A page of a listing below a prefix.
CloudRequest listing(const QString &bucket, const QString &prefix, const QString &delimiter,
                     const QString &token = QString())
{
    CloudRequest r = object(QStringLiteral("GET"), bucket);
    r.prefix = prefix;
    r.delimiter = delimiter;
    r.continuationToken = token;
    return r;
}

CloudRequest withHeaders(CloudRequest r, const QString &contentType, const QMap<QString, QString> &amzHeaders)
{
    r.contentType = contentType;
    r.amzHeaders = amzHeaders;
    return r;
}

struct SigningCase
{
    const char *name;
    qint64 expires;
    CloudRequest request;
};

QList<SigningCase> signingCases()
{
    return {
        {"documentation example", 1175139620, object("GET", "johnsmith", "photos/puppy.jpg")},
        {"head of an account archive", 1700000200, object("HEAD", "vela-accounts", "jo@example.com/VelaCfg.zip")},
        {"put with acl, tagging, type and metadata", 1700000300,
         withHeaders(object("PUT", "vela-accounts", "jo@example.com/rxd/240101-jo-1.vela"), "application/json",
                     {{"x-amz-acl", "public-read"},
                      {"x-amz-tagging", "owner=jo&kind=order"},
                      {"x-amz-meta-orderid", "240101-jo-1"}})},
        {"key with blanks, plus, at, percent and accents", 1700000400,
         object("GET", "vela-accounts", QStringLiteral("jo+test@example.com/Living Room/100% blinds \u00e9t\u00e9.txt"))},
        {"delete", 1700000500, object("DELETE", "vela-tracking", "a/b c")},
        {"listing page", 1700000600,
         listing("vela-accounts", "jo+test@example.com/uids/", "/", "1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM=")},
    };
}

} // namespace

class TestAmazonSigning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void documentationExample();
    void matchesBotocore_data();
    void matchesBotocore();
    void signatureEscaping();
    void queryItemsInOrder_data();
    void queryItemsInOrder();
    void headersByVerb_data();
    void headersByVerb();
    void canonicalResource_data();
    void canonicalResource();
    void requestBasics();
    void endpointFromSettings();
    void stripUrlFromError_data();
    void stripUrlFromError();
    void networkErrorText_data();
    void networkErrorText();
    void secretsMasked();

private:
    QJsonArray m_reference;
    FixedClock m_clock{atEpoch(1700000000)};
};

void TestAmazonSigning::initTestCase()
{
    Clock::install(&m_clock);

    QJsonArray cases;
    for (const SigningCase &c : signingCases()) {
        QJsonObject headers;
        if (!c.request.contentType.isEmpty())
            headers.insert(QStringLiteral("Content-Type"), c.request.contentType);
        for (auto it = c.request.amzHeaders.constBegin(); it != c.request.amzHeaders.constEnd(); ++it)
            headers.insert(it.key(), it.value());
        QJsonObject one{{QStringLiteral("method"), c.request.verb},
                        {QStringLiteral("bucket"), c.request.bucket},
                        {QStringLiteral("expires"), c.expires},
                        {QStringLiteral("headers"), headers}};
        if (!c.request.key.isEmpty())
            one.insert(QStringLiteral("key"), c.request.key);
        cases.append(one);
    }
    const QJsonObject input{{QStringLiteral("keyId"), QString::fromLatin1(docKeyId)},
                            {QStringLiteral("secret"), QString::fromLatin1(docSecret)},
                            {QStringLiteral("cases"), cases}};
    QByteArray out, err;
    const int rc = TestSupport::runPython(
        QString::fromUtf8(TestSupport::readFile(QStringLiteral(VELA_SOURCE_DIR "/tests/cloud/botocore_sign.py"))),
        {QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact))}, &out, 60000, &err);
    QVERIFY2(rc == 0, err.constData());
    m_reference = QJsonDocument::fromJson(out).array();
    QCOMPARE(m_reference.size(), cases.size());
}

void TestAmazonSigning::cleanup()
{
    m_clock.set(atEpoch(1700000000));
}

// The store's documentation signs GET /photos/puppy.jpg of bucket
// "johnsmith", valid until 1175139620, into exactly this address.
void TestAmazonSigning::documentationExample()
{
    m_clock.set(atEpoch(1175139620 - 200));
    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    const CloudRequest params = object("GET", "johnsmith", "photos/puppy.jpg");
    QCOMPARE(connection.stringToSign(params, 1175139620), QByteArray("GET\n\n\n1175139620\n/johnsmith/photos/puppy.jpg"));
    const QNetworkRequest request = connection.createRequest(params);
    QCOMPARE(request.url().toEncoded(),
             QByteArray("https://johnsmith.s3.amazonaws.com/photos/puppy.jpg?AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE"
                        "&Signature=NpgCjnDzrM%2BWFzoENXmpNDUsSn8=&Expires=1175139620"));
}

void TestAmazonSigning::matchesBotocore_data()
{
    QTest::addColumn<int>("index");
    const QList<SigningCase> cases = signingCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
}

// botocore's query-string signer is the reference for the string to sign,
// the signature and the encoded object path, case by case.
void TestAmazonSigning::matchesBotocore()
{
    QFETCH(int, index);
    const SigningCase c = signingCases().at(index);
    const QJsonObject reference = m_reference.at(index).toObject();

    m_clock.set(atEpoch(c.expires - 200));
    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    QCOMPARE(QString::fromUtf8(connection.stringToSign(c.request, c.expires)),
             reference.value("stringToSign").toString());

    const QNetworkRequest request = connection.createRequest(c.request);
    QCOMPARE(decodedSignature(request), reference.value("signature").toString().toLatin1());
    QCOMPARE(rawItem(request, "Expires"), QByteArray::number(c.expires));
    QCOMPARE(request.url().path(QUrl::FullyEncoded), reference.value("path").toString());
}

// The signature is Base64: "/" and "+" must reach the store encoded, or a
// "+" would be read as a blank and the request refused.
void TestAmazonSigning::signatureEscaping()
{
    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    const CloudRequest params = object("GET", "vela", "x");
    bool sawSlash = false, sawPlus = false;
    for (qint64 t = 1700000000; t < 1700000400 && !(sawSlash && sawPlus); ++t) {
        m_clock.set(atEpoch(t));
        const QNetworkRequest request = connection.createRequest(params);
        const QByteArray raw = rawItem(request, "Signature");
        const QByteArray plain = decodedSignature(request);
        QCOMPARE(plain.size(), 28);
        QVERIFY(!raw.contains('/') && !raw.contains('+'));
        QByteArray expected = plain;
        expected.replace('/', "%2F").replace('+', "%2B");
        QCOMPARE(raw, expected);
        sawSlash |= plain.contains('/');
        sawPlus |= plain.contains('+');
    }
    QVERIFY(sawSlash && sawPlus);
}

void TestAmazonSigning::queryItemsInOrder_data()
{
    QTest::addColumn<CloudRequest>("params");
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArrayList>("values");

    CloudRequest putWithPrefix = object("PUT", "b", "k");
    putWithPrefix.prefix = QStringLiteral("p");

    QTest::newRow("object") << object("GET", "b", "k") << QByteArrayList{"AWSAccessKeyId", "Signature", "Expires"}
                            << QByteArrayList{docKeyId, "*", "1700000200"};
    QTest::newRow("listing without prefix")
        << object("GET", "b") << QByteArrayList{"AWSAccessKeyId", "Signature", "Expires"}
        << QByteArrayList{docKeyId, "*", "1700000200"};
    QTest::newRow("first listing page")
        << listing("b", "jo+test@example.com/uids/", "/")
        << QByteArrayList{"AWSAccessKeyId", "Signature", "list-type", "prefix", "delimiter", "Expires"}
        << QByteArrayList{docKeyId, "*", "2", "jo%2Btest%40example.com%2Fuids%2F", "%2F", "1700000200"};
    QTest::newRow("later listing page")
        << listing("b", "a b/", "/", "1ueG+cxLP/Rx1T==")
        << QByteArrayList{"AWSAccessKeyId", "Signature", "list-type", "prefix", "delimiter", "continuation-token",
                          "Expires"}
        << QByteArrayList{docKeyId, "*", "2", "a%20b%2F", "%2F", "1ueG%2BcxLP%2FRx1T%3D%3D", "1700000200"};
    QTest::newRow("prefix without delimiter")
        << listing("b", "p", QString())
        << QByteArrayList{"AWSAccessKeyId", "Signature", "list-type", "prefix", "delimiter", "Expires"}
        << QByteArrayList{docKeyId, "*", "2", "p", "", "1700000200"};
    QTest::newRow("prefix ignored on put")
        << putWithPrefix << QByteArrayList{"AWSAccessKeyId", "Signature", "Expires"}
        << QByteArrayList{docKeyId, "*", "1700000200"};
}

void TestAmazonSigning::queryItemsInOrder()
{
    QFETCH(CloudRequest, params);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArrayList, values);

    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    const auto items = rawQuery(connection.createRequest(params));
    QCOMPARE(items.size(), names.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i].first, names[i]);
        if (values[i] != "*")
            QCOMPARE(items[i].second, values[i]);
    }
}

void TestAmazonSigning::headersByVerb_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QByteArrayList>("sent");

    QTest::newRow("GET") << "GET" << QByteArrayList{"If-Modified-Since", "If-None-Match"};
    QTest::newRow("PUT") << "PUT" << QByteArrayList{"Content-Type", "x-amz-acl", "x-amz-meta-note"};
    QTest::newRow("HEAD") << "HEAD" << QByteArrayList{};
    QTest::newRow("DELETE") << "DELETE" << QByteArrayList{};
}

// Conditions travel only on GET and amz headers and the content type only
// on PUT; every one of them is signed whatever the verb.
void TestAmazonSigning::headersByVerb()
{
    QFETCH(QString, verb);
    QFETCH(QByteArrayList, sent);

    CloudRequest params =
        withHeaders(object(verb, "b", "k"), "text/plain",
                    {{"x-amz-acl", "public-read"}, {"x-amz-meta-note", " spaced  value "}});
    params.ifNoneMatch = QStringLiteral("\"etag\"");
    params.ifModifiedSince = QStringLiteral("Mon, 01 Jul 2024 12:00:00 GMT");
    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    const QNetworkRequest request = connection.createRequest(params);
    QByteArrayList headers = request.rawHeaderList();
    std::sort(headers.begin(), headers.end());
    QCOMPARE(headers, sent);
    if (verb == QLatin1String("PUT")) {
        QCOMPARE(request.rawHeader("x-amz-meta-note"), QByteArray(" spaced  value "));
        QCOMPARE(request.rawHeader("Content-Type"), QByteArray("text/plain"));
    }
    if (verb == QLatin1String("GET")) {
        QCOMPARE(request.rawHeader("If-None-Match"), QByteArray("\"etag\""));
        QCOMPARE(request.rawHeader("If-Modified-Since"), QByteArray("Mon, 01 Jul 2024 12:00:00 GMT"));
    }

    QCOMPARE(connection.stringToSign(params, 1700000200),
             verb.toLatin1() + "\n\ntext/plain\n1700000200\nx-amz-acl:public-read\nx-amz-meta-note: spaced  value \n/b/k");
}

void TestAmazonSigning::canonicalResource_data()
{
    QTest::addColumn<CloudRequest>("params");
    QTest::addColumn<QByteArray>("resource");
    QTest::addColumn<QByteArray>("address");

    QTest::newRow("no bucket") << object("GET") << QByteArray("/") << QByteArray("https://s3.amazonaws.com/");
    QTest::newRow("bucket only") << object("GET", "vela") << QByteArray("/vela/")
                                 << QByteArray("https://vela.s3.amazonaws.com/");
    QTest::newRow("blanks") << object("GET", "vela", "a b/c d.txt") << QByteArray("/vela/a%20b/c%20d.txt")
                            << QByteArray("https://vela.s3.amazonaws.com/a%20b/c%20d.txt");
    QTest::newRow("reserved and percent")
        << object("GET", "vela", "jo+x@y.com/50%/a&b=c;d") << QByteArray("/vela/jo%2Bx%40y.com/50%25/a%26b%3Dc%3Bd")
        << QByteArray("https://vela.s3.amazonaws.com/jo%2Bx%40y.com/50%25/a%26b%3Dc%3Bd");
    QTest::newRow("unreserved kept") << object("GET", "vela", "A-z_0.9~/x") << QByteArray("/vela/A-z_0.9~/x")
                                     << QByteArray("https://vela.s3.amazonaws.com/A-z_0.9~/x");
    QTest::newRow("letters outside ASCII")
        << object("GET", "vela", QStringLiteral("caf\u00e9/\u00fcber")) << QByteArray("/vela/caf%C3%A9/%C3%BCber")
        << QByteArray("https://vela.s3.amazonaws.com/caf%C3%A9/%C3%BCber");
}

// The signed resource and the address carry the same bytes for the key.
void TestAmazonSigning::canonicalResource()
{
    QFETCH(CloudRequest, params);
    QFETCH(QByteArray, resource);
    QFETCH(QByteArray, address);

    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    const QByteArray toSign = connection.stringToSign(params, 1700000200);
    QCOMPARE(toSign.mid(toSign.lastIndexOf('\n') + 1), resource);
    const QByteArray url = connection.createRequest(params).url().toEncoded();
    QCOMPARE(url.left(url.indexOf('?')), address);
}

void TestAmazonSigning::requestBasics()
{
    QAmazonConnection connection("Vela", docKeyId, docSecret, QAmazonConnection::Endpoint());
    m_clock.set(QDateTime(QDate(2024, 7, 1), QTime(13, 0, 0, 999), Qt::LocalTime));
    const QNetworkRequest request = connection.createRequest(object("HEAD", "b", "k"));
    // Whole seconds of the instant, whatever the zone of the clock.
    QCOMPARE(rawItem(request, "Expires"),
             QByteArray::number(QDateTime(QDate(2024, 7, 1), QTime(13, 0), Qt::LocalTime).toSecsSinceEpoch() + 200));
    QCOMPARE(request.transferTimeout(), 5000);
    QCOMPARE(rawItem(request, "AWSAccessKeyId"), docKeyId);
}

void TestAmazonSigning::endpointFromSettings()
{
    AppSettings settings;
    Utils::settings = &settings;
    settings.setValue(QAmazonConnection::schemeSetting, "http");
    settings.setValue(QAmazonConnection::hostSetting, "store.example.test");
    settings.setValue(QAmazonConnection::portSetting, "9000");
    QAmazonConnection configured("Vela", docKeyId, docSecret);
    settings.remove(QAmazonConnection::schemeSetting);
    settings.remove(QAmazonConnection::hostSetting);
    settings.remove(QAmazonConnection::portSetting);
    QAmazonConnection defaults("Vela", docKeyId, docSecret);
    Utils::settings = nullptr;

    const CloudRequest params = object("GET", "vela", "k");
    QCOMPARE(configured.createRequest(params).url().toString(QUrl::RemoveQuery),
             QStringLiteral("http://vela.store.example.test:9000/k"));
    QCOMPARE(defaults.createRequest(params).url().toString(QUrl::RemoveQuery),
             QStringLiteral("https://vela.s3.amazonaws.com/k"));
}

void TestAmazonSigning::stripUrlFromError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no address") << "Host requires authentication" << "Host requires authentication";
    QTest::newRow("upper-case scheme is no address") << "See HTTPS://x" << "See HTTPS://x";
    QTest::newRow("address in the middle")
        << "Error transferring https://b.s3.amazonaws.com/k?AWSAccessKeyId=AKIAX&Signature=abc%2B - server replied: "
           "Forbidden"
        << "Error transferring  - server replied: Forbidden";
    QTest::newRow("address at the end") << "Host not found http://vela.s3.amazonaws.com/k" << "Host not found ";
    QTest::newRow("only an address") << "https://b/k?Signature=x" << "";
    QTest::newRow("address at the start") << "http://a/b failed" << " failed";
    // Reply texts quote the address decoded: a key with a blank must not
    // leave the signed query of the address behind.
    QTest::newRow("decoded address with blanks")
        << "Error transferring http://b.s3.amazonaws.com/jo@x.com/Living Room.zip?AWSAccessKeyId=AKIAX&Signature=S%2B"
           "&Expires=1700000200 - server replied: Forbidden"
        << "Error transferring   - server replied: Forbidden";
    // However many blanks the key holds, no word of the address is left.
    QTest::newRow("decoded address with two blanks")
        << "Error transferring http://b.s3.amazonaws.com/jo@x.com/Vela Cat_adj.zip Latest.zip?AWSAccessKeyId=AKIAX"
           "&Signature=S%2B&Expires=1700000200 - server replied: Not Found"
        << "Error transferring    - server replied: Not Found";
    QTest::newRow("unsigned address with a blank")
        << "Error transferring http://vela-content.s3.amazonaws.com/Acme Cat_adj.zip - server replied: Not Found"
        << "Error transferring   - server replied: Not Found";
}

void TestAmazonSigning::stripUrlFromError()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QAmazonConnection::stripUrlFromError(text), expected);
}

void TestAmazonSigning::networkErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString reply = QStringLiteral("Error transferring https://b.s3.amazonaws.com/k?AWSAccessKeyId=AKIAX"
                                         "&Signature=abc - server replied: Gateway");
    const QString noNet = QSslSocket::supportsSsl() ? QStringLiteral("Failed to connect: No internet connection?")
                                                    : QStringLiteral("Failed to connect: No SSL support?");
    QTest::newRow("no error") << 0 << reply << "";
    QTest::newRow("host not found") << 3 << reply << noNet;
    QTest::newRow("unclassified") << 99 << reply << noNet;
    QTest::newRow("cancelled or timed out") << 5 << reply << "Connection timeout. Bad Internet connection?";
    QTest::newRow("access denied")
        << 201 << reply
        << "Access denied. Check that your device time is correct. It must be within 2 mins of actual time, and "
           "account is correct";
    QTest::newRow("not permitted")
        << 202 << reply
        << "Connection not permitted. Check that your device time is correct. It must be within 2 mins of actual time";
    QTest::newRow("not found") << 203 << reply << "Failed to find your account or data in the cloud.";
    QTest::newRow("other keeps its text") << 401 << QStringLiteral("Internal server error")
                                          << "Internal server error";
    QTest::newRow("other loses the address") << 401 << reply << "Error transferring  - server replied: Gateway";
}

void TestAmazonSigning::networkErrorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QAmazonConnection::networkErrorText(code, text);
    QCOMPARE(text, expected);
}

// A key id or secret that turns up anywhere in an error text (a store's
// error body quotes the key id) never reaches the user.
void TestAmazonSigning::secretsMasked()
{
    const QByteArray keyId("AKIAMASKTEST000001");
    const QByteArray secret("mask/Test+Secret=0001");
    QAmazonConnection connection("Vela", keyId, secret, QAmazonConnection::Endpoint());
    const QString text = QStringLiteral("Denied for AKIAMASKTEST000001 using mask/Test+Secret=0001 or "
                                        "mask%2FTest%2BSecret%3D0001");
    const QString masked = QAmazonConnection::stripUrlFromError(text);
    QCOMPARE(masked, QStringLiteral("Denied for *** using *** or ***"));
    QCOMPARE(SecretMask::mask(QStringLiteral("see ftp://user:pw@host/x?Signature=abc&Expires=1")),
             QStringLiteral("see ftp://user:***@host/x?Signature=***&Expires=1"));
    QCOMPARE(SecretMask::mask(QStringLiteral("https://a%40b:p%3Aw%2F@host:21/x https://token@host/y")),
             QStringLiteral("https://a%40b:***@host:21/x https://***@host/y"));
}

VELA_TEST_MAIN(TestAmazonSigning)
#include "tst_amazonsigning.moc"
