// The object store's listing and error replies: any bytes as the body of
// the reply to a listing request, arriving as a success or as one of the
// failures the store or the network gives (the reason phrase taken from the
// body's first line), read the way the listing reads each page.
//
// Always: a failure says why in a non-empty text that shows neither the
// credentials nor the signed address; a page's keys and continuation token,
// written back as a listing page, read back the same.

#include "fuzzsupport.h"

#include "qamazonconnection.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>

namespace {

const QByteArray kKeyId = QByteArrayLiteral("AKIAFUZZKEYID0000001");
const QByteArray kSecret = QByteArrayLiteral("fuzz/Secret+Key=0123456789abcdefghijkl");

QAmazonConnection *s_connection = nullptr;
QNetworkRequest s_request;

// A finished reply that hands out given bytes, as the network layer's
// replies do once they are complete.
class ReplyFromBytes : public QNetworkReply
{
public:
    ReplyFromBytes(const QNetworkRequest &request, NetworkError code, const QString &text, int status,
                   const QByteArray &body)
        : m_body(body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (code != NoError)
            setError(code, text);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setFinished(true);
    }
    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_body.size() - m_read);
        if (n <= 0)
            return m_read >= m_body.size() ? -1 : 0;
        memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

struct Outcome
{
    QNetworkReply::NetworkError code;
    int status;
};

// What a listing reply can be: mostly pages, and the failures the store
// (by status) or the network give.
const Outcome kOutcomes[] = {
    {QNetworkReply::NoError, 200},
    {QNetworkReply::NoError, 200},
    {QNetworkReply::NoError, 200},
    {QNetworkReply::ContentAccessDenied, 403},
    {QNetworkReply::ContentNotFoundError, 404},
    {QNetworkReply::ContentOperationNotPermittedError, 405},
    {QNetworkReply::ProtocolInvalidOperationError, 400},
    {QNetworkReply::UnknownContentError, 409},
    {QNetworkReply::InternalServerError, 500},
    {QNetworkReply::ServiceUnavailableError, 503},
    {QNetworkReply::UnknownServerError, 599},
    {QNetworkReply::HostNotFoundError, 0},
    {QNetworkReply::OperationCanceledError, 0},
    {QNetworkReply::RemoteHostClosedError, 0},
    {QNetworkReply::SslHandshakeFailedError, 0},
};

// The text the network layer gives a failed reply: for a status from the
// store it names the address and quotes the store's reason phrase (outside
// input, taken from the body's first line here); the network's own
// failures have texts of their own.
QString errorText(const Outcome &o, const QByteArray &body)
{
    if (o.status) {
        const QString reason = QString::fromUtf8(body.left(body.indexOf('\n')).left(120));
        return QStringLiteral("Error transferring %1 - server replied: %2").arg(s_request.url().toString(), reason);
    }
    switch (o.code) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host %1 not found").arg(s_request.url().host());
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Operation canceled");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed");
    default:
        return QStringLiteral("SSL handshake failed");
    }
}

void checkShown(const QString &text, const QString &what)
{
    FUZZ_CHECK(!text.isEmpty(), what + QStringLiteral(": no reason given"));
    FUZZ_CHECK(!text.contains(QString::fromLatin1(kSecret)) && !text.contains(QString::fromLatin1(kKeyId)),
               what + QStringLiteral(": credentials shown: ") + text);
    FUZZ_CHECK(!text.contains(s_request.url().toString()) && !text.contains(QLatin1String(s_request.url().query().toLatin1())),
               what + QStringLiteral(": signed address shown: ") + text);
}

// A listing page with exactly these keys and, for a further page, the token.
QByteArray listingPage(const QStringList &keys, const QString *token)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ListBucketResult"));
    if (token)
        xml.writeTextElement(QStringLiteral("NextContinuationToken"), *token);
    for (const QString &key : keys) {
        xml.writeStartElement(QStringLiteral("Contents"));
        xml.writeTextElement(QStringLiteral("Key"), key);
        xml.writeEndElement();
    }
    xml.writeEmptyElement(QStringLiteral("Contents"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Text that an XML document can carry as it is: a carriage return would
// come back as a line feed, other control characters cannot be written.
bool writable(const QString &text)
{
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.isSurrogate()
            || c.unicode() >= 0xfffe)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    QAmazonConnection::Endpoint endpoint;
    endpoint.host = QByteArrayLiteral("store.example");
    s_connection = new QAmazonConnection(QByteArrayLiteral("Vela"), kKeyId, kSecret, endpoint);
    // The first page of a user's listing, as the account sync asks for it.
    CloudRequest request;
    request.verb = QStringLiteral("GET");
    request.bucket = QStringLiteral("vela-accounts");
    request.prefix = QStringLiteral("fuzz@example.com/");
    request.delimiter = QStringLiteral("/");
    s_request = s_connection->createRequest(request);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = FuzzSupport::bytes(data, size);
    uint pick = uint(size);
    for (size_t i = 0; i < size; i += 7)
        pick = pick * 31 + data[i];
    const Outcome outcome = kOutcomes[pick % (sizeof(kOutcomes) / sizeof(kOutcomes[0]))];
    const QString text = errorText(outcome, body);
    const QString how = QStringLiteral("error %1").arg(int(outcome.code));

    ReplyFromBytes reply(s_request, outcome.code, text, outcome.status, QByteArray(body.constData(), body.size()));
    s_connection->lastError.clear();
    s_connection->lastNetworkError = QNetworkReply::NoError;
    QStringList keys{QStringLiteral("earlier/page")};
    QString token = QStringLiteral("previous-token");
    bool more = true;
    const bool read = s_connection->readListingPage(reply, QStringLiteral("fuzz@example.com/"), keys, token, more);

    if (outcome.code != QNetworkReply::NoError || body.isEmpty()) {
        FUZZ_CHECK(!read && !more, how);
        FUZZ_CHECK(keys == QStringList{QStringLiteral("earlier/page")}, how + QStringLiteral(": keys from a failed page"));
        checkShown(s_connection->lastError, how);
        FUZZ_CHECK(s_connection->lastNetworkError == outcome.code, how);
        if (outcome.code != QNetworkReply::NoError) {
            QString shown = text;
            QAmazonConnection::networkErrorText(outcome.code, shown);
            checkShown(shown, how + QStringLiteral(" as shown"));
        }
        return 0;
    }

    FUZZ_CHECK(read, how);
    FUZZ_CHECK(keys.value(0) == QLatin1String("earlier/page"), how + QStringLiteral(": earlier keys lost"));
    keys.removeFirst();
    FUZZ_CHECK(more || token == QLatin1String("previous-token"), how + QStringLiteral(": token without a further page"));
    if (!std::all_of(keys.cbegin(), keys.cend(), writable) || (more && !writable(token)))
        return 0;

    const QByteArray rewritten = listingPage(keys, more ? &token : nullptr);
    ReplyFromBytes again(s_request, QNetworkReply::NoError, QString(), 200, rewritten);
    QStringList keysAgain;
    QString tokenAgain;
    bool moreAgain = false;
    FUZZ_CHECK(s_connection->readListingPage(again, QStringLiteral("fuzz@example.com/"), keysAgain, tokenAgain, moreAgain),
               how);
    FUZZ_CHECK(keysAgain == keys, how + QStringLiteral(": keys read back differ:\n") + QString::fromUtf8(rewritten));
    FUZZ_CHECK(moreAgain == more && (!more || tokenAgain == token), how + QStringLiteral(": token read back differs"));
    return 0;
}
