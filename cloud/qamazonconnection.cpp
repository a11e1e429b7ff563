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

#include <exception>

const QString QAmazonConnection::schemeSetting = QStringLiteral("cloudEndpointScheme_s");
const QString QAmazonConnection::hostSetting = QStringLiteral("cloudEndpointHost_s");
const QString QAmazonConnection::portSetting = QStringLiteral("cloudEndpointPort_i");

namespace {

const QString verbKey = QStringLiteral("verb");
const QString bucketKey = QStringLiteral("bucket");
const QString filenameKey = QStringLiteral("filename");
const QString prefixKey = QStringLiteral("prefix");
const QString delimiterKey = QStringLiteral("delimiter");
const QString tokenKey = QStringLiteral("continuation-token");
const QString noneMatchKey = QStringLiteral("If-None-Match");
const QString modifiedSinceKey = QStringLiteral("ifModifiedSince");
const QString contentTypeKey = QStringLiteral("Content-Type");
const QString amzPrefix = QStringLiteral("x-amz-");

QByteArray queryValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

void logException(const char *operation, const std::exception *e)
{
    if (e)
        qCritical().noquote() << operation << SecretMask::mask(QString::fromLocal8Bit(e->what()));
    else
        qCritical().noquote() << operation << "unknown error";
}

} // namespace

QAmazonConnection::Endpoint QAmazonConnection::Endpoint::fromSettings()
{
    Endpoint e;
    e.scheme = Settings::nameValue(schemeSetting, e.scheme).toLower();
    e.host = Settings::nameValue(hostSetting, QString::fromUtf8(e.host)).toUtf8();
    const int port = Settings::intValue(portSetting, -1);
    if (port > 0 && port <= 65535)
        e.port = port;
    return e;
}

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

void QAmazonConnection::setEndpoint(const Endpoint &endpoint)
{
    scheme = endpoint.scheme;
    host = endpoint.host;
    port = endpoint.port;
}

// ---- signing ---------------------------------------------------------------

QByteArray QAmazonConnection::encodeKey(const QString &key)
{
    return QUrl::toPercentEncoding(key, QByteArrayLiteral("/"));
}

qint64 QAmazonConnection::expiryTime()
{
    return Clock::nowUtc().toMSecsSinceEpoch() / 1000 + signatureLifetimeSecs;
}

QByteArray QAmazonConnection::stringToSign(const QMap<QString, QString> &params, qint64 expires) const
{
    QByteArray s = params.value(verbKey).toLatin1() + '\n';
    s += '\n'; // no content MD5
    if (params.contains(contentTypeKey))
        s += params.value(contentTypeKey).toLatin1();
    s += '\n';
    s += QByteArray::number(expires) + '\n';
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (it.key().startsWith(amzPrefix))
            s += it.key().toLatin1() + ':' + it.value().toLatin1() + '\n';
    }
    if (params.contains(bucketKey)) {
        s += '/' + params.value(bucketKey).toUtf8() + '/';
        if (params.contains(filenameKey))
            s += encodeKey(params.value(filenameKey));
    } else {
        s += '/';
    }
    return s;
}

QByteArray QAmazonConnection::signature(const QByteArray &stringToSign) const
{
    QByteArray sig = HmacSHA::hmac(false, stringToSign, secretKey);
    sig.replace('/', "%2F");
    sig.replace('+', "%2B");
    return sig;
}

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

QNetworkRequest QAmazonConnection::createRequest(const QMap<QString, QString> &params)
{
    const qint64 expires = expiryTime();
    const QString verb = params.value(verbKey);
    const bool hasBucket = params.contains(bucketKey);

    QByteArray address = scheme.toLatin1() + "://";
    if (hasBucket) {
        address += authority(params.value(bucketKey)) + '/';
        if (params.contains(filenameKey))
            address += encodeKey(params.value(filenameKey));
    } else {
        address += authority(QString()) + '/';
    }

    QByteArray query = "AWSAccessKeyId=" + queryValue(QString::fromLatin1(keyId));
    query += "&Signature=" + signature(stringToSign(params, expires));
    if (verb == QLatin1String("GET") && params.contains(prefixKey)) {
        query += "&list-type=2";
        query += "&prefix=" + queryValue(params.value(prefixKey));
        query += "&delimiter=" + queryValue(params.value(delimiterKey));
        if (params.contains(tokenKey))
            query += "&continuation-token=" + queryValue(params.value(tokenKey));
    }
    query += "&Expires=" + QByteArray::number(expires);

    QNetworkRequest request(QUrl(QString::fromLatin1(address + '?' + query), QUrl::TolerantMode));
    request.setTransferTimeout(transferTimeoutMs);

    if (verb == QLatin1String("PUT")) {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            if (it.key().startsWith(amzPrefix))
                request.setRawHeader(it.key().toLatin1(), it.value().toLatin1());
        }
        if (params.contains(contentTypeKey))
            request.setRawHeader("Content-Type", params.value(contentTypeKey).toLatin1());
    } else if (verb == QLatin1String("GET")) {
        if (params.contains(noneMatchKey))
            request.setRawHeader("If-None-Match", params.value(noneMatchKey).toLatin1());
        if (params.contains(modifiedSinceKey))
            request.setRawHeader("If-Modified-Since", params.value(modifiedSinceKey).toLatin1());
    }
    return request;
}

// ---- blocking sends --------------------------------------------------------

QSharedPointer<QNetworkReply> QAmazonConnection::waitFor(QNetworkReply *reply)
{
    if (!reply)
        return {};
    // The caller may keep the reply longer than this connection lives.
    reply->setParent(nullptr);
    QSharedPointer<QNetworkReply> shared(reply);
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return shared;
}

QSharedPointer<QNetworkReply> QAmazonConnection::sendGet(const QNetworkRequest &request)
{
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

QSharedPointer<QNetworkReply> QAmazonConnection::cloudObjectExists(const QByteArray &bucket, const QByteArray &filename)
{
    try {
        QMap<QString, QString> params;
        params.insert(verbKey, QStringLiteral("HEAD"));
        params.insert(bucketKey, QString::fromUtf8(bucket));
        params.insert(filenameKey, QString::fromUtf8(filename));
        return sendHead(createRequest(params));
    } catch (const std::exception &e) {
        logException("QAmazonConnection::cloudObjectExists(QByteArray,QByteArray)", &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::cloudObjectExists(QByteArray,QByteArray)", nullptr);
    }
    return {};
}

QSharedPointer<QNetworkReply> QAmazonConnection::getReply(const QByteArray &bucket, const QByteArray &filename)
{
    return getReply(bucket, filename, nullptr);
}

QSharedPointer<QNetworkReply> QAmazonConnection::getReply(const QByteArray &bucket, const QByteArray &filename,
                                                          QVariant *condition)
{
    try {
        QMap<QString, QString> params;
        params.insert(verbKey, QStringLiteral("GET"));
        params.insert(bucketKey, QString::fromUtf8(bucket));
        params.insert(filenameKey, QString::fromUtf8(filename));
        if (condition && !condition->isNull()) {
            if (condition->type() == QVariant::ByteArray) {
                params.insert(noneMatchKey, QString::fromLatin1(condition->toByteArray()));
            } else if (condition->type() == QVariant::DateTime) {
                const QDateTime utc = condition->toDateTime().toUTC();
                params.insert(modifiedSinceKey,
                              QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")));
            } else if (condition->canConvert<QString>()) {
                params.insert(modifiedSinceKey, QString::fromLatin1(condition->toString().toLatin1()));
            }
        }
        return sendGet(createRequest(params));
    } catch (const std::exception &e) {
        logException("QAmazonConnection::getReply(QByteArray,QByteArray,QVariant*)", &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::getReply(QByteArray,QByteArray,QVariant*)", nullptr);
    }
    return {};
}

QSharedPointer<QNetworkReply> QAmazonConnection::getReplyIfModified(const QByteArray &bucket,
                                                                    const QByteArray &filename,
                                                                    const QByteArray &date)
{
    try {
        QMap<QString, QString> params;
        params.insert(verbKey, QStringLiteral("GET"));
        params.insert(bucketKey, QString::fromUtf8(bucket));
        params.insert(filenameKey, QString::fromUtf8(filename));
        if (!date.isEmpty())
            params.insert(modifiedSinceKey, QString::fromLatin1(date));
        return sendGet(createRequest(params));
    } catch (const std::exception &e) {
        logException("QAmazonConnection::getReplyIfModified(QByteArray,QByteArray,QByteArray)", &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::getReplyIfModified(QByteArray,QByteArray,QByteArray)", nullptr);
    }
    return {};
}

QSharedPointer<QNetworkReply> QAmazonConnection::putDataToFile(const QString &filename, const QString &bucket,
                                                               const QByteArray &data, bool publicRead,
                                                               const QString *tagging,
                                                               const QList<QPair<QString, QString>> *headers)
{
    try {
        QMap<QString, QString> params;
        params.insert(verbKey, QStringLiteral("PUT"));
        params.insert(filenameKey, filename);
        params.insert(bucketKey, bucket);
        if (publicRead)
            params.insert(QStringLiteral("x-amz-acl"), QStringLiteral("public-read"));
        if (tagging)
            params.insert(QStringLiteral("x-amz-tagging"), *tagging);
        if (headers) {
            for (const auto &header : *headers)
                params.insert(header.first, header.second);
        }
        return sendPut(createRequest(params), data);
    } catch (const std::exception &e) {
        logException("QAmazonConnection::putDataToFile(QString,QString,QByteArray,bool,const QString*,"
                     "const QList<QPair<QString,QString>>*)",
                     &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::putDataToFile(QString,QString,QByteArray,bool,const QString*,"
                     "const QList<QPair<QString,QString>>*)",
                     nullptr);
    }
    return {};
}

bool QAmazonConnection::parseDirListing(const QByteArray &body, QStringList &keys, QString &token) const
{
    if (!body.contains("Contents"))
        return false;
    bool more = false;
    bool collecting = false;
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef element = xml.name();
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

QStringList QAmazonConnection::getCloudDirContents(const QString &bucket, const QString &prefix)
{
    QStringList keys;
    try {
        QMap<QString, QString> params;
        params.insert(verbKey, QStringLiteral("GET"));
        params.insert(bucketKey, bucket);
        if (!prefix.isEmpty()) {
            params.insert(delimiterKey, QStringLiteral("/"));
            params.insert(prefixKey, prefix);
        }
        QString token;
        bool more = true;
        while (more) {
            if (!token.isEmpty())
                params.insert(tokenKey, token);
            const QSharedPointer<QNetworkReply> reply = sendGet(createRequest(params));
            if (!reply) {
                lastError = QStringLiteral("No data received");
                break;
            }
            // Tokens only travel with a prefix, so without one there is no
            // next page to ask for; and a page that names the token it came
            // with would be fetched for ever.
            const QString previous = token;
            bool further = false;
            if (!readListingPage(*reply, prefix, keys, token, further))
                break;
            more = further && !prefix.isEmpty() && token != previous;
        }
    } catch (const std::exception &e) {
        logException("QAmazonConnection::getCloudDirContents(QString,QString)", &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::getCloudDirContents(QString,QString)", nullptr);
    }
    return keys;
}

bool QAmazonConnection::copyObject(const QString &source, const QString &destination, const QString &bucket)
{
    try {
        const qint64 expires = expiryTime();
        const QByteArray copySource = '/' + bucket.toUtf8() + '/' + encodeKey(source);
        const QByteArray target = encodeKey(destination);

        QByteArray toSign = "PUT\n\n\n" + QByteArray::number(expires) + '\n';
        toSign += "x-amz-copy-source:" + copySource + '\n';
        toSign += '/' + bucket.toUtf8() + '/' + target;

        QByteArray address = scheme.toLatin1() + "://" + authority(bucket) + '/' + target;
        address += "?AWSAccessKeyId=" + queryValue(QString::fromLatin1(keyId));
        address += "&Signature=" + signature(toSign);
        address += "&Expires=" + QByteArray::number(expires);

        QNetworkRequest request(QUrl(QString::fromLatin1(address), QUrl::TolerantMode));
        request.setTransferTimeout(transferTimeoutMs);
        request.setRawHeader("x-amz-copy-source", copySource);

        const QSharedPointer<QNetworkReply> reply = sendPut(request, QByteArray());
        if (!reply || reply->error() != QNetworkReply::NoError) {
            lastError = reply ? stripUrlFromError(reply->errorString()) : QStringLiteral("No reply");
            emit cloudError();
            return false;
        }
        emit finished();
        return true;
    } catch (const std::exception &e) {
        logException("QAmazonConnection::copyObject(QString,QString,QString)", &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::copyObject(QString,QString,QString)", nullptr);
    }
    return false;
}

bool QAmazonConnection::remove(const QString &filename, const QString &bucket)
{
    lastError.clear();
    try {
        QMap<QString, QString> params;
        params.insert(verbKey, QStringLiteral("DELETE"));
        params.insert(filenameKey, filename);
        params.insert(bucketKey, bucket);
        const QSharedPointer<QNetworkReply> reply = waitFor(manager->deleteResource(createRequest(params)));
        if (reply && reply->error() == QNetworkReply::NoError)
            return true;
        lastError = reply ? stripUrlFromError(reply->errorString()) : QStringLiteral("No reply");
        emit cloudError();
        return false;
    } catch (const std::exception &e) {
        logException("QAmazonConnection::remove(QString,QString)", &e);
        lastError = SecretMask::mask(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logException("QAmazonConnection::remove(QString,QString)", nullptr);
    }
    return false;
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
        const int blank = text.indexOf(QLatin1Char(' '), start);
        stripped = blank < 0 ? text.left(start) : text.left(start) + text.mid(blank);
    }
    // Elsewhere a key with blanks leaves the signed query behind the first
    // blank; that goes too.
    static const QRegularExpression signedTail(QStringLiteral("\\S*\\?AWSAccessKeyId=\\S*"));
    stripped.remove(signedTail);
    return SecretMask::mask(stripped);
}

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
