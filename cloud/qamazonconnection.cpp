/*
 * Talks to an S3-style object store with requests signed in their query string, and makes each
 * call block until its reply has finished. An operation fills a CloudRequest, createRequest signs
 * it and turns it into a network request, and a send helper passes the reply to waitFor, which
 * spins a local event loop. Results come back as shared replies, key lists or booleans, with
 * lastError holding the text of some failures. The endpoint and the keys are shared by all
 * requests of a connection. Error texts quote signed addresses, so they are stripped and masked
 * before being kept.
 */
#include "qamazonconnection.h"

#include "clock.h"
#include "hmacsha.h"
#include "secretmask.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSslSocket>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>

const QString QAmazonConnection::schemeSetting = QStringLiteral("cloudEndpointScheme_s");
const QString QAmazonConnection::hostSetting = QStringLiteral("cloudEndpointHost_s");
const QString QAmazonConnection::portSetting = QStringLiteral("cloudEndpointPort_i");

namespace {

// Encodes the reserved characters too, so a "/", "&" or "+" inside a prefix or token cannot be
// taken for part of the query's own syntax.
QByteArray queryValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// Fills only the address of the request; content type, signed headers and conditions stay empty
// for the caller to add before createRequest signs it.
CloudRequest objectRequest(const QString &verb, const QString &bucket, const QString &key)
{
    CloudRequest request;
    request.verb = verb;
    request.bucket = bucket;
    request.key = key;
    return request;
}

} // namespace

QAmazonConnection::Endpoint QAmazonConnection::Endpoint::fromSettings()
{
    // A default Endpoint supplies the fallback for each setting that is absent.
    Endpoint e;
    e.scheme = Settings::nameValue(schemeSetting, e.scheme).toLower();
    e.host = Settings::nameValue(hostSetting, QString::fromUtf8(e.host)).toUtf8();
    // A missing port reads as -1 and, like anything outside 1 to 65535, leaves the default in
    // place.
    const int port = Settings::intValue(portSetting, -1);
    if (port > 0 && port <= 65535)
        e.port = port;
    return e;
}

// Settings are read once, at construction; a later change reaches this connection only through
// setEndpoint.
QAmazonConnection::QAmazonConnection(const QByteArray &name, const QByteArray &keyId, const QByteArray &secretKey,
                                     QObject *parent)
    : QAmazonConnection(name, keyId, secretKey, Endpoint::fromSettings(), parent)
{
}

QAmazonConnection::QAmazonConnection(const QByteArray &name, const QByteArray &keyId, const QByteArray &secretKey,
                                     const Endpoint &endpoint, QObject *parent)
    : QCloudConnection(parent)
    , manager(new QNetworkAccessManager(this))
    , name(name)
    , keyId(keyId)
    , secretKey(secretKey)
{
    // Both are registered before the first request can fail, because the error texts below rely on
    // SecretMask::mask to hide them.
    SecretMask::addSecret(keyId);
    SecretMask::addSecret(secretKey);
    setEndpoint(endpoint);
}

QAmazonConnection::~QAmazonConnection() = default;

QAmazonConnection::Endpoint QAmazonConnection::endpoint() const
{
    Endpoint e;
    e.scheme = scheme;
    e.host = host;
    e.port = port;
    return e;
}

// Takes effect with the next createRequest; a request already built keeps the address it was
// given.
void QAmazonConnection::setEndpoint(const Endpoint &endpoint)
{
    scheme = endpoint.scheme;
    host = endpoint.host;
    port = endpoint.port;
}

// ---- signing ---------------------------------------------------------------

QByteArray QAmazonConnection::encodeKey(const QString &key)
{
    // Slashes stay as they are because they separate the parts of the path: "a b/c" becomes
    // "a%20b/c". The address, the signed text and the copy source all use this one encoding, and
    // the signature fails if they differ.
    return QUrl::toPercentEncoding(key, QByteArrayLiteral("/"));
}

QByteArray QAmazonConnection::headerValue(const QString &value)
{
    const bool plain = std::all_of(value.cbegin(), value.cend(),
                                   [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    if (plain)
        return value.toLatin1();
    // Latin-1 would turn every letter beyond it into "?", and the store
    // signs the UTF-8 of what it read, so either way the name or the
    // signature broke. An encoded word holds at most 75 characters: 45 bytes
    // of UTF-8 at most per word, never cutting a character in two.
    QByteArray out;
    // UTF-8 bytes waiting for the current word. They are encoded when the next character would not
    // fit, and once more after the loop for the rest.
    QByteArray chunk;
    auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        // Readers of encoded words ignore the blank between two adjacent ones, so the split adds
        // nothing to the decoded text.
        if (!out.isEmpty())
            out += ' ';
        // 45 bytes become 60 Base64 characters, and the 12 around them make 72, within the limit
        // of 75.
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < value.size(); ++i) {
        // A surrogate pair is taken as one character, since either half alone has no valid UTF-8
        // form. The step at the end of the loop then skips the second half.
        const int n = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray bytes = value.mid(i, n).toUtf8();
        // The check comes before the append: of 16 characters of three bytes each, 15 fill the
        // first word exactly and the last starts a second.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

qint64 QAmazonConnection::expiryTime()
{
    // Whole seconds since the epoch, by this device's clock. If that clock is behind by more than
    // the lifetime, the request has expired before it is sent.
    return Clock::nowUtc().toMSecsSinceEpoch() / 1000 + signatureLifetimeSecs;
}

// The store rebuilds this text from what it receives, so the order, the line breaks and the empty
// lines are all part of the signature. A GET of "a b" in bucket "shop" expiring at 1700000000
// gives "GET", two empty lines, "1700000000" and "/shop/a%20b". Listing parameters and GET
// conditions are not covered by it.
QByteArray QAmazonConnection::stringToSign(const CloudRequest &request, qint64 expires) const
{
    QByteArray s = request.verb.toLatin1() + '\n';
    s += '\n'; // no content MD5
    s += request.contentType.toLatin1() + '\n';
    s += QByteArray::number(expires) + '\n';
    // The map iterates in name order, which the signature requires, and the values go through the
    // same headerValue as the ones sent.
    for (auto it = request.amzHeaders.constBegin(); it != request.amzHeaders.constEnd(); ++it)
        s += it.key().toLatin1() + ':' + headerValue(it.value()) + '\n';
    if (!request.bucket.isEmpty())
        s += '/' + request.bucket.toUtf8() + '/' + encodeKey(request.key);
    else
        s += '/';
    return s;
}

QByteArray QAmazonConnection::signature(const QByteArray &stringToSign) const
{
    // False selects SHA-1. Base64 can contain "/" and "+", and a plain "+" in a query may be read
    // as a blank, so both are escaped here and the result must not be encoded again.
    QByteArray sig = HmacSHA::hmac(false, stringToSign, secretKey);
    sig.replace('/', "%2F");
    sig.replace('+', "%2B");
    return sig;
}

// The bucket goes in front of the host, as in "shop.host:8080"; a port of zero or less is left
// out, so the scheme's own applies.
QByteArray QAmazonConnection::authority(const QString &bucket) const
{
    QByteArray a;
    if (!bucket.isEmpty())
        a = bucket.toUtf8() + '.';
    a += host;
    if (port > 0)
        a += ':' + QByteArray::number(port);
    return a;
}

QNetworkRequest QAmazonConnection::createRequest(const CloudRequest &request)
{
    // Read once and used for both the signed text and the Expires parameter; a second reading
    // could fall in the next second and the signature would not match.
    const qint64 expires = expiryTime();
    const bool get = request.verb == QLatin1String("GET");

    QByteArray address = scheme.toLatin1() + "://" + authority(request.bucket) + '/';
    if (!request.bucket.isEmpty())
        address += encodeKey(request.key);

    QByteArray query = "AWSAccessKeyId=" + queryValue(QString::fromLatin1(keyId));
    query += "&Signature=" + signature(stringToSign(request, expires));
    // Without a prefix none of the listing parameters are sent, not even a token, so paging
    // depends on one being set.
    if (get && !request.prefix.isEmpty()) {
        query += "&list-type=2";
        query += "&prefix=" + queryValue(request.prefix);
        query += "&delimiter=" + queryValue(request.delimiter);
        if (!request.continuationToken.isEmpty())
            query += "&continuation-token=" + queryValue(request.continuationToken);
    }
    query += "&Expires=" + QByteArray::number(expires);

    QNetworkRequest network(QUrl(QString::fromLatin1(address + '?' + query), QUrl::TolerantMode));
    // A transfer that stalls this long is aborted by Qt and ends as OperationCanceledError, which
    // networkErrorText words as a timeout.
    network.setTransferTimeout(transferTimeoutMs);

    // stringToSign covers these headers whatever the verb, but they are sent only here, so
    // amzHeaders should be filled for a PUT alone.
    if (request.verb == QLatin1String("PUT")) {
        for (auto it = request.amzHeaders.constBegin(); it != request.amzHeaders.constEnd(); ++it)
            network.setRawHeader(it.key().toLatin1(), headerValue(it.value()));
        if (!request.contentType.isEmpty())
            network.setRawHeader("Content-Type", request.contentType.toLatin1());
    } else if (get) {
        if (!request.ifNoneMatch.isEmpty())
            network.setRawHeader("If-None-Match", request.ifNoneMatch.toLatin1());
        if (!request.ifModifiedSince.isEmpty())
            network.setRawHeader("If-Modified-Since", request.ifModifiedSince.toLatin1());
    }
    return network;
}

// ---- blocking sends --------------------------------------------------------

QSharedPointer<QNetworkReply> QAmazonConnection::waitFor(QNetworkReply *reply)
{
    if (!reply)
        return {};
    // The caller may keep the reply longer than this connection lives.
    reply->setParent(nullptr);
    // From here the shared pointer is the only owner, and the reply is deleted when the last copy
    // goes.
    QSharedPointer<QNetworkReply> shared(reply);
    // A reply that has already finished will not signal again, so entering the loop for it would
    // wait for ever. While the loop runs, other events of this thread are handled too, and slots
    // may call into this connection before the wait ends.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return shared;
}

QSharedPointer<QNetworkReply> QAmazonConnection::sendGet(const QNetworkRequest &request)
{
    // Clears the previous call's error. A failed transfer is not recorded here: the caller has to
    // look at the reply's own error.
    lastError.clear();
    return waitFor(manager->get(request));
}

QSharedPointer<QNetworkReply> QAmazonConnection::sendPut(const QNetworkRequest &request, const QByteArray &data)
{
    lastError.clear();
    return waitFor(manager->put(request, data));
}

QSharedPointer<QNetworkReply> QAmazonConnection::sendHead(const QNetworkRequest &request)
{
    lastError.clear();
    return waitFor(manager->head(request));
}

// ---- operations ------------------------------------------------------------

void QAmazonConnection::failedWith(const char *operation, const std::exception *e)
{
    // Without an exception object there is no text to keep, so lastError is left as it was and
    // only the log tells of the failure.
    if (!e) {
        qCritical().noquote() << operation << "unknown error";
        return;
    }
    lastError = SecretMask::mask(QString::fromLocal8Bit(e->what()));
    qCritical().noquote() << operation << lastError;
}

// Gives the reply and not a verdict: the caller reads existence from its error or status, and must
// first check for null, which remains if no request was completed.
QSharedPointer<QNetworkReply> QAmazonConnection::cloudObjectExists(const QByteArray &bucket, const QByteArray &filename)
{
    QSharedPointer<QNetworkReply> reply;
    guarded(Q_FUNC_INFO, [&] {
        reply = sendHead(
            createRequest(objectRequest(QStringLiteral("HEAD"), QString::fromUtf8(bucket), QString::fromUtf8(filename))));
    });
    return reply;
}

QSharedPointer<QNetworkReply> QAmazonConnection::getReply(const QByteArray &bucket, const QByteArray &filename)
{
    return getReply(bucket, filename, nullptr);
}

QSharedPointer<QNetworkReply> QAmazonConnection::getReply(const QByteArray &bucket, const QByteArray &filename,
                                                          QVariant *condition)
{
    QSharedPointer<QNetworkReply> reply;
    guarded(Q_FUNC_INFO, [&] {
        CloudRequest request =
            objectRequest(QStringLiteral("GET"), QString::fromUtf8(bucket), QString::fromUtf8(filename));
        if (condition && !condition->isNull()) {
            // The type decides the header: a byte array is an entity tag, a date-time is formatted
            // as an HTTP date, and other text is taken as a date already formatted. The first two
            // also convert to a string, so they have to be tested before the general case.
            if (condition->type() == QVariant::ByteArray) {
                request.ifNoneMatch = QString::fromLatin1(condition->toByteArray());
            } else if (condition->type() == QVariant::DateTime) {
                const QDateTime utc = condition->toDateTime().toUTC();
                // HTTP dates use English names and GMT, hence the C locale and the conversion to
                // UTC: "Fri, 01 Mar 2024 08:00:00 GMT". The device's language must not show
                // through.
                request.ifModifiedSince = QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
            } else if (condition->canConvert<QString>()) {
                request.ifModifiedSince = QString::fromLatin1(condition->toString().toLatin1());
            }
        }
        reply = sendGet(createRequest(request));
    });
    return reply;
}

QSharedPointer<QNetworkReply> QAmazonConnection::getReplyIfModified(const QByteArray &bucket,
                                                                    const QByteArray &filename,
                                                                    const QByteArray &date)
{
    QSharedPointer<QNetworkReply> reply;
    guarded(Q_FUNC_INFO, [&] {
        CloudRequest request =
            objectRequest(QStringLiteral("GET"), QString::fromUtf8(bucket), QString::fromUtf8(filename));
        // Sent as given, so it must already be an HTTP date; an empty one makes this a plain GET.
        request.ifModifiedSince = QString::fromLatin1(date);
        reply = sendGet(createRequest(request));
    });
    return reply;
}

QSharedPointer<QNetworkReply> QAmazonConnection::putDataToFile(const QString &filename, const QString &bucket,
                                                               const QByteArray &data, bool publicRead,
                                                               const QString *tagging,
                                                               const QList<QPair<QString, QString>> *headers)
{
    QSharedPointer<QNetworkReply> reply;
    guarded(Q_FUNC_INFO, [&] {
        CloudRequest request = objectRequest(QStringLiteral("PUT"), bucket, filename);
        // Access and tagging go in before the callers' headers, so a pair of the same name in that
        // list replaces them.
        if (publicRead)
            request.amzHeaders.insert(QStringLiteral("x-amz-acl"), QStringLiteral("public-read"));
        if (tagging)
            request.amzHeaders.insert(QStringLiteral("x-amz-tagging"), *tagging);
        // The callers' content type and metadata; a later pair replaces an
        // earlier one of the same name, and other names are not sent.
        for (const auto &header : headers ? *headers : QList<QPair<QString, QString>>()) {
            // Names are compared with their case, so "content-type" is dropped and the type stays
            // empty.
            if (header.first == QLatin1String("Content-Type"))
                request.contentType = header.second;
            else if (header.first.startsWith(QLatin1String("x-amz-")))
                request.amzHeaders.insert(header.first, header.second);
        }
        reply = sendPut(createRequest(request), data);
    });
    return reply;
}

bool QAmazonConnection::parseDirListing(const QByteArray &body, QStringList &keys, QString &token) const
{
    // A listing without objects has no such element and ends here without being parsed.
    if (!body.contains("Contents"))
        return false;
    bool more = false;
    bool collecting = false;
    QXmlStreamReader xml(body);
    // An XML error ends the loop as well; keys read up to that point stay in the list.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef element = xml.name();
        // After the first Contents only Key elements are looked at, so a continuation token is
        // picked up only if it stands in front of the objects.
        if (collecting) {
            if (element == QLatin1String("Key"))
                keys.append(xml.readElementText());
        } else if (element.compare(QLatin1String("NextContinuationToken"), Qt::CaseInsensitive) == 0) {
            token = xml.readElementText();
            more = true;
        } else if (element.compare(QLatin1String("Contents"), Qt::CaseInsensitive) == 0) {
            collecting = true;
        }
    }
    return more;
}

// False means the page could not be read and stops the listing, with the reason in lastError; true
// with more unset is the ordinary last page. Keys are added to those of earlier pages.
bool QAmazonConnection::readListingPage(QNetworkReply &reply, const QString &prefix, QStringList &keys, QString &token,
                                        bool &more)
{
    more = false;
    if (reply.error() != QNetworkReply::NoError) {
        lastError = stripUrlFromError(reply.errorString());
        lastNetworkError = reply.error();
        return false;
    }
    const QByteArray body = reply.readAll();
    if (body.isEmpty()) {
        qDebug().noquote() << "getCloudDirContents empty message" << prefix;
        lastError = QStringLiteral("No data received");
        return false;
    }
    more = parseDirListing(body, keys, token);
    return true;
}

// After a failure the keys of the pages already read are still returned, so a caller that needs
// the complete list must check lastError as well.
QStringList QAmazonConnection::getCloudDirContents(const QString &bucket, const QString &prefix)
{
    QStringList keys;
    guarded(Q_FUNC_INFO, [&] {
        CloudRequest request;
        request.verb = QStringLiteral("GET");
        request.bucket = bucket;
        if (!prefix.isEmpty()) {
            // With this delimiter the store lists one level only: prefix "a/" yields "a/x" but not
            // "a/b/y".
            request.delimiter = QStringLiteral("/");
            request.prefix = prefix;
        }
        bool more = true;
        while (more) {
            // Built anew for every page, so each request carries the current token and a fresh
            // expiry.
            const QSharedPointer<QNetworkReply> reply = sendGet(createRequest(request));
            if (!reply) {
                lastError = QStringLiteral("No data received");
                break;
            }
            // Tokens only travel with a prefix, so without one there is no
            // next page to ask for; and a page that names the token it came
            // with would be fetched for ever.
            const QString previous = request.continuationToken;
            bool further = false;
            // Writes the new token straight into the request, which is why the old one was copied
            // first.
            if (!readListingPage(*reply, prefix, keys, request.continuationToken, further))
                break;
            more = further && !prefix.isEmpty() && request.continuationToken != previous;
        }
    });
    return keys;
}

// A copy within the store is a PUT of the target whose source is the
// signed header x-amz-copy-source.
bool QAmazonConnection::copyObject(const QString &source, const QString &destination, const QString &bucket)
{
    bool copied = false;
    guarded(Q_FUNC_INFO, [&] {
        CloudRequest request = objectRequest(QStringLiteral("PUT"), bucket, destination);
        // Source and target share one bucket. Encoding the key leaves it plain ASCII, so
        // headerValue passes it on unchanged.
        request.amzHeaders.insert(QStringLiteral("x-amz-copy-source"),
                                  QString::fromLatin1('/' + bucket.toUtf8() + '/' + encodeKey(source)));
        const QSharedPointer<QNetworkReply> reply = sendPut(createRequest(request), QByteArray());
        if (!reply || reply->error() != QNetworkReply::NoError) {
            lastError = reply ? stripUrlFromError(reply->errorString()) : QStringLiteral("No reply");
            // A failed reply is announced by cloudError and a good one by finished, each before
            // the method returns.
            emit cloudError();
            return;
        }
        emit finished();
        copied = true;
    });
    return copied;
}

bool QAmazonConnection::remove(const QString &filename, const QString &bucket)
{
    // The delete goes to the manager directly and not through a send helper, so the old error is
    // cleared here. Unlike copyObject, success emits no signal.
    lastError.clear();
    bool removed = false;
    guarded(Q_FUNC_INFO, [&] {
        const QSharedPointer<QNetworkReply> reply =
            waitFor(manager->deleteResource(createRequest(objectRequest(QStringLiteral("DELETE"), bucket, filename))));
        if (reply && reply->error() == QNetworkReply::NoError) {
            removed = true;
            return;
        }
        lastError = reply ? stripUrlFromError(reply->errorString()) : QStringLiteral("No reply");
        emit cloudError();
    });
    return removed;
}

// ---- error texts -----------------------------------------------------------

QString QAmazonConnection::stripUrlFromError(const QString &text)
{
    const int start = text.indexOf(QLatin1String("http"));
    if (start < 0)
        return SecretMask::mask(text);
    // The network layer quotes addresses decoded, so a key with blanks shows
    // as several words. A reply's text says where the address ends; every
    // word of it goes, not only the first.
    static const QRegularExpression word(QStringLiteral("\\S+"));
    const int replied = text.indexOf(QLatin1String(" - server replied"), start);
    QString stripped;
    if (replied >= 0) {
        QString address = text.mid(start, replied - start);
        address.remove(word);
        stripped = text.left(start) + address + text.mid(replied);
    } else {
        // With no such marker the cut runs to the first blank, or to the end of the text if there
        // is none.
        const int blank = text.indexOf(QLatin1Char(' '), start);
        stripped = blank < 0 ? text.left(start) : text.left(start) + text.mid(blank);
    }
    // Elsewhere a key with blanks leaves the signed query behind the first
    // blank; that goes too.
    static const QRegularExpression signedTail(QStringLiteral("\\S*\\?AWSAccessKeyId=\\S*"));
    stripped.remove(signedTail);
    return SecretMask::mask(stripped);
}

bool QAmazonConnection::isSuccessStatus(int status)
{
    // Zero passes as well, the number an absent status converts to. 206 is refused because it
    // stands for only part of the object, and a 304 is no success either.
    return status == 0 || (status >= 200 && status <= 299 && status != 206);
}

// The text is both input and output: the known codes replace it, while the default keeps the
// reply's own words, so the caller must put those in first.
void QAmazonConnection::networkErrorText(int code, QString &text)
{
    switch (code) {
    case QNetworkReply::NoError:
        text.clear();
        break;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        text = QSslSocket::supportsSsl() ? QStringLiteral("Failed to connect: No internet connection?")
                                         : QStringLiteral("Failed to connect: No SSL support?");
        break;
    case QNetworkReply::OperationCanceledError:
        text = QStringLiteral("Connection timeout. Bad Internet connection?");
        break;
    // The advice about the clock follows from expiryTime: the expiry is computed from the device's
    // time, and the store refuses a request it considers expired.
    case QNetworkReply::ContentAccessDenied:
        text = QStringLiteral("Access denied. Check that your device time is correct. It must be within 2 mins of "
                              "actual time, and account is correct");
        break;
    case QNetworkReply::ContentOperationNotPermittedError:
        text = QStringLiteral("Connection not permitted. Check that your device time is correct. It must be within "
                              "2 mins of actual time");
        break;
    case QNetworkReply::ContentNotFoundError:
        text = QStringLiteral("Failed to find your account or data in the cloud.");
        break;
    default:
        // The reply's own text names the signed address.
        text = stripUrlFromError(text);
        break;
    }
}
