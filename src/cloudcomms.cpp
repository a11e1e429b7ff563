#include "cloudcomms.h"

#include "appsettings.h"
#include "qamazonconnection.h"
#include "secretmask.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslSocket>

namespace {

// Settings of the cloud access.
const QString netCheckKey = QStringLiteral("netCheckEndpoint_s");
const QString netCheckDefault = QStringLiteral("https://www.google.com/");

constexpr int transferTimeoutMs = 5000;

QString errorName(QNetworkReply::NetworkError code)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
}

} // namespace

CloudComms::CloudComms(VelaOrder *order)
    : QObject(nullptr)
    , m_order(order)
{
    connect(this, &CloudComms::orderPosted, this, &CloudComms::_postNextOrder, Qt::QueuedConnection);
    if (!loadCredentials())
        return;
    m_account = Settings::accountEmail();
    ensureConnection();
    checkForDataUpdates();
}

CloudComms::~CloudComms()
{
    if (m_connection)
        m_connection->deleteLater();
    m_connection = nullptr;
}

bool CloudComms::decipherCredentials(const QByteArray &blob, QByteArray &keyId, QByteArray &secretKey,
                                     QByteArray &mailCredential, QString *failure)
{
    QByteArray plain;
    if (!Utils::readEncData(blob, plain, failure))
        return false;
    const QList<QByteArray> fields = plain.split(',');
    keyId = fields.value(0);
    secretKey = fields.value(1);
    mailCredential = fields.value(2);
    for (const QByteArray &secret : fields)
        SecretMask::addSecret(secret);
    plain.fill('\0');
    return true;
}

bool CloudComms::loadCredentials()
{
    const QByteArray blob = QByteArray::fromHex(Settings::cloudCredentials().trimmed().toLatin1());
    if (!decipherCredentials(blob, m_keyId, m_secretKey, m_mailCredential, &m_lastMessage))
        return false;
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    return true;
}

AppSettings *CloudComms::settingsStore() const
{
    return m_settings ? m_settings : Utils::settings;
}

bool CloudComms::ensureConnection()
{
    if (m_connection)
        return true;
    if (m_keyId.isEmpty() && m_secretKey.isEmpty() && !loadCredentials())
        return false;
    // A child moves with this object when a version-check worker is moved
    // to its thread, so the connection is always used on its own thread.
    m_connection = new QAmazonConnection(QByteArrayLiteral("Vela"), m_keyId, m_secretKey, this);
    return true;
}

bool CloudComms::readEncData(QByteArray &in, QByteArray &out)
{
    return Utils::readEncData(in, out, &m_lastMessage);
}

bool CloudComms::replyError(QNetworkReply *reply, bool needData)
{
    if (!reply)
        return false;
    const QNetworkReply::NetworkError code = reply->error();
    if (code != QNetworkReply::NoError) {
        switch (code) {
        case QNetworkReply::RemoteHostClosedError:
            m_lastMessage = QStringLiteral("Connection unexpectedly closed by remote host.");
            break;
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::UnknownNetworkError:
            m_lastMessage = QSslSocket::supportsSsl()
                ? QStringLiteral("Failed to connect: Do you have an internet connection?")
                : QStringLiteral("Failed to connect: No SSL support?");
            break;
        case QNetworkReply::OperationCanceledError:
            m_lastMessage = QStringLiteral("Connection timeout. Bad Internet connection?");
            break;
        case QNetworkReply::ContentAccessDenied:
            m_lastMessage = QStringLiteral("Access denied. Check that your device time is correct. It must be within "
                                           "2 mins of actual time, and account is correct");
            break;
        case QNetworkReply::ContentOperationNotPermittedError:
            m_lastMessage = QStringLiteral("Connection not permitted. Check that your device time is correct. It "
                                           "must be within 2 mins of actual time");
            break;
        case QNetworkReply::ContentNotFoundError:
            m_lastMessage = QStringLiteral("Failed to find your account or data in the cloud.");
            break;
        default:
            m_lastMessage = QAmazonConnection::stripUrlFromError(reply->errorString())
                + QStringLiteral(", (%1)").arg(int(code));
            break;
        }
        if (Settings::debug(settingsStore())) {
            // The reply's own text names the signed address; only what is
            // left without it may be shown.
            m_lastMessage = QStringLiteral("replyError %1 %2")
                                .arg(int(code))
                                .arg(QAmazonConnection::stripUrlFromError(reply->errorString()));
        }
        return false;
    }
    // A "not modified" reaches here only when nobody asked for it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!QAmazonConnection::isSuccessStatus(status)) {
        m_lastMessage = QStringLiteral("Unexpected answer from the cloud (status %1)").arg(status);
        return false;
    }
    if (reply->bytesAvailable() > 0 || !needData)
        return true;
    m_lastMessage = QStringLiteral("Cloud data found but 0 bytes");
    return false;
}

bool CloudComms::checkInternet()
{
    const QString address = Settings::stringValue(netCheckKey, netCheckDefault);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = manager.head(request);
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    if (!reply->isFinished())
        wait.exec();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << "checkInternet" << errorName(reply->error())
                          << QAmazonConnection::stripUrlFromError(reply->errorString());
        m_lastMessage = QStringLiteral("No internet connection?");
        return false;
    }
    return true;
}

// ---- job queue -----------------------------------------------------------

void CloudComms::asyncRegisterUser(bool newID)
{
    m_newID = newID;
    enqueueJob(SignInJob);
}

void CloudComms::asyncGetTransfers()
{
    enqueueJob(TransfersJob);
}

void CloudComms::versionCheck()
{
    enqueueJob(VersionCheckJob);
}

void CloudComms::stopPosting()
{
    m_stopPosting = true;
    // Only a loop that is running can be stopped; a request with none
    // running must not cancel the next jobs the user asks for.
    if (m_loopRunning)
        m_stopJobs = true;
}

void CloudComms::enqueueJob(int code)
{
    // The universal-settings download holds the mutex across network waits,
    // in which a timer may queue a job on this same thread: the job is
    // added even without the lock rather than lost or waited for.
    const bool locked = m_mutex.tryLock(500);
    if (!m_jobQueue.contains(code))
        m_jobQueue.append(code);
    if (locked)
        m_mutex.unlock();
    loop();
}

void CloudComms::loop()
{
    // A loop further down the stack (a job waiting in a nested event loop)
    // owns the queue and picks the new job up.
    if (m_loopRunning)
        return;
    m_loopRunning = true;
    while (!m_jobQueue.isEmpty()) {
        if (m_stopJobs) {
            m_stopJobs = false;
            m_jobQueue.clear();
            break;
        }
        const int code = m_jobQueue.takeFirst();
        if (code == NoJob)
            continue;
        // The version check that follows a data check reports nothing of
        // its own in lastMessage, so the data check's result stays readable.
        if (code != VersionCheckJob)
            m_lastMessage.clear();
        if (!runJob(code))
            break;
    }
    m_stopJobs = false;
    m_loopRunning = false;
}

bool CloudComms::runJob(int code)
{
    switch (code) {
    case DataCheckJob:
        dataCheckJob();
        return true;
    case SignInJob: {
        const bool ok = registerUser();
        emit asyncResult(m_lastMessage);
        return ok;
    }
    case TransfersJob:
        getTransfers();
        return true;
    case VersionCheckJob:
        startVersionCheck();
        return true;
    default:
        return true;
    }
}
