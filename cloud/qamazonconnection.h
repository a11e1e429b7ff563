#pragma once

#include "qcloudconnection.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <exception>

class QNetworkAccessManager;

// The Amazon S3 REST client: query-string authentication with signature
// version 2, virtual-host addressing, one request at a time.
//
// Object keys are percent-encoded once per path segment (RFC 3986, keeping
// the unreserved characters and "/"), and exactly those bytes go both into
// the request path and into the signed resource, so keys with blanks, "@",
// "+", "%" or letters outside ASCII sign as the store checks them.
class QAmazonConnection : public QCloudConnection
{
    Q_OBJECT
public:
    // Where the store is. Deployments and tests point the client elsewhere
    // through the settings; the default is the store's public endpoint.
    struct Endpoint
    {
        QString scheme = QStringLiteral("https");
        QByteArray host = QByteArrayLiteral("s3.amazonaws.com");
        int port = -1; // the scheme's own port

        // From the settings cloudEndpointScheme_s, cloudEndpointHost_s and
        // cloudEndpointPort_i; an empty or missing setting keeps the default.
        static Endpoint fromSettings();
    };
    static const QString schemeSetting;
    static const QString hostSetting;
    static const QString portSetting;

    // name is the owner's label for the connection; it is not sent.
    QAmazonConnection(const QByteArray &name, const QByteArray &keyId, const QByteArray &secretKey,
                      QObject *parent = nullptr);
    QAmazonConnection(const QByteArray &name, const QByteArray &keyId, const QByteArray &secretKey,
                      const Endpoint &endpoint, QObject *parent = nullptr);
    ~QAmazonConnection() override;

    Endpoint endpoint() const;
    void setEndpoint(const Endpoint &endpoint);

    QSharedPointer<QNetworkReply> cloudObjectExists(const QByteArray &bucket, const QByteArray &filename);
    // Every key under prefix, all pages; the keys collected so far also
    // after a failure (then lastError, and lastNetworkError for a network
    // error, tell why).
    QStringList getCloudDirContents(const QString &bucket, const QString &prefix);
    // One page of a listing, from the reply to its request: true with the
    // page's keys appended and `more` telling whether it names a further
    // page (its token in `token`); a failed or empty reply gives false with
    // lastError (and, for a network error, lastNetworkError) set. `prefix`
    // is the listing's, for the log.
    bool readListingPage(QNetworkReply &reply, const QString &prefix, QStringList &keys, QString &token, bool &more);
    QSharedPointer<QNetworkReply> getReply(const QByteArray &bucket, const QByteArray &filename);
    // Conditional when condition holds a value: a byte array is an entity
    // tag (If-None-Match), a date-time or a text a modification date
    // (If-Modified-Since).
    QSharedPointer<QNetworkReply> getReply(const QByteArray &bucket, const QByteArray &filename,
                                           QVariant *condition);
    QSharedPointer<QNetworkReply> getReplyIfModified(const QByteArray &bucket, const QByteArray &filename,
                                                     const QByteArray &date);
    QSharedPointer<QNetworkReply> putDataToFile(const QString &filename, const QString &bucket,
                                                const QByteArray &data, bool publicRead,
                                                const QString *tagging = nullptr,
                                                const QList<QPair<QString, QString>> *headers = nullptr);
    bool copyObject(const QString &source, const QString &destination, const QString &bucket);
    bool remove(const QString &filename, const QString &bucket);

    QSharedPointer<QNetworkReply> sendGet(const QNetworkRequest &request) override;
    QSharedPointer<QNetworkReply> sendPut(const QNetworkRequest &request, const QByteArray &data) override;
    QSharedPointer<QNetworkReply> sendHead(const QNetworkRequest &request) override;
    QNetworkRequest createRequest(const CloudRequest &request) override;

    // The bytes that are signed for a request and an expiry time.
    QByteArray stringToSign(const CloudRequest &request, qint64 expires) const;

    // An object key as it goes into the address and the signed resource.
    static QByteArray encodeKey(const QString &key);

    // An "x-amz-" header value as it is sent and signed: a header carries
    // only plain ASCII, so a value with anything else (a customer's name in
    // metadata) goes as RFC 2047 encoded words, which the store decodes.
    static QByteArray headerValue(const QString &value);

    // The text without the address it names (from the first "http" to the
    // next blank), and without any credential.
    static QString stripUrlFromError(const QString &text);
    // Replaces text (the reply's own error text) by the user message for
    // the known network error codes; clears it for no error.
    static void networkErrorText(int code, QString &text);
    // Whether an HTTP status (0: none) is a peer taking the request and
    // answering it whole. The network layer reports statuses from 400 on as
    // errors only; a redirect (the store's PermanentRedirect for a bucket
    // in another region), an interim answer or a partial content stored,
    // sent or carried nothing, whatever its body holds.
    static bool isSuccessStatus(int status);

    // How long a request may go without any data flowing.
    static constexpr int transferTimeoutMs = 5000;
    // How long a signed request stays valid.
    static constexpr int signatureLifetimeSecs = 200;

    QString lastError;
    int lastNetworkError = QNetworkReply::NoError;

private:
    // Runs one operation. An exception thrown while its request is built or
    // sent ends there: it is logged with the operation (Q_FUNC_INFO) and its
    // text becomes lastError, so none leaves the client.
    template <typename Operation>
    void guarded(const char *operation, Operation &&run)
    {
        try {
            run();
        } catch (const std::exception &e) {
            failedWith(operation, &e);
        } catch (...) {
            failedWith(operation, nullptr);
        }
    }
    void failedWith(const char *operation, const std::exception *e);

    QSharedPointer<QNetworkReply> waitFor(QNetworkReply *reply);
    QByteArray signature(const QByteArray &stringToSign) const;
    QByteArray authority(const QString &bucket) const;
    static qint64 expiryTime();
    bool parseDirListing(const QByteArray &body, QStringList &keys, QString &token) const;

    QNetworkAccessManager *manager = nullptr;
    QByteArray host;
    QByteArray name;
    QByteArray keyId;
    QByteArray secretKey;
    QString scheme;
    int port = -1;
};
