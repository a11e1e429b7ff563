/*
 * Sends the local product database to the account bucket and turns the outcome into a flag, a log
 * line and an error text. The constructor prepares the credentials, the account and the connection
 * that syncDB later relies on. From there the file goes through copyLocalToCloud, and checkReply
 * judges the store's answer. The modified flag is cleared only when that chain returns true, so a
 * failed upload stays due.
 */
#include "dcloudcomms.h"

#include "appsettings.h"
#include "cloudcomms.h"
#include "productdb.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QFile>
#include <QMetaEnum>

namespace {

// The product database goes under the user's place and is kept for a year.
const QString uploadTag = QStringLiteral("365day");

} // namespace

DCloudComms::DCloudComms(QObject *parent)
    : QObject(parent)
{
    if (!Utils::settings)
        return;
    // The enciphered credential blob is configuration, hexadecimal text;
    // allweddi, when set, holds the enciphered bytes themselves.
    QByteArray blob = QByteArray::fromHex(Settings::cloudCredentials().trimmed().toLatin1());
    if (Utils::settings->contains(QStringLiteral("allweddi")))
        blob = Utils::settings->value(QStringLiteral("allweddi")).toByteArray();
    // Leaving here keeps m_connection null, which is the state syncDB tests before it uploads.
    if (!CloudComms::decipherCredentials(blob, m_keyId, m_secretKey, m_mailCredential))
        return;
    m_account = Settings::accountEmail();
    // As a child of this object the connection is deleted with it, so the destructor has nothing
    // to release.
    m_connection = new QAmazonConnection(QByteArrayLiteral("Vela"), m_keyId, m_secretKey, this);
    m_bucket = CloudComms::bucket(CloudComms::AccountBucket);
}

DCloudComms::~DCloudComms() = default;

void DCloudComms::sync(int selection)
{
    Q_UNUSED(selection)
}

void DCloudComms::syncDB()
{
    if (!Settings::productDbModified())
        return;
    if (!m_connection) {
        qCritical() << "Failed to upload products db";
        return;
    }
    // The parameter is a pointer to a non-const QString, so the constant is copied first.
    QString tag = uploadTag;
    const QString key = CloudComms::productDbKey(m_account, Settings::userId());
    if (copyLocalToCloud(m_connection, ProductDb::filePath(), key, false, &tag)) {
        Settings::set_productDbModified(false);
        Settings::sync();
        qInfo() << "Uploaded product db";
    } else {
        // dbmod stays set, so the next good data check tries again.
        qCritical() << "Failed to upload products db";
    }
}

bool DCloudComms::copyLocalToCloud(QAmazonConnection *connection, const QString &localPath, const QString &key,
                                   bool publicRead, QString *tagging)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Failed to read file: " << localPath << file.errorString();
        return false;
    }
    const QByteArray body = file.readAll();
    file.close();
    if (body.isEmpty()) {
        // An empty database holds no products; nothing to share.
        qDebug().noquote() << " Not uploading zero length file" << localPath;
        if (!file.remove())
            qDebug().noquote() << " failed to remove zero length file" << file.errorString();
        // True means nothing is left to send, so syncDB clears the flag even if the removal
        // failed.
        return true;
    }
    if (!connection)
        return false;
    const auto reply =
        connection->putDataToFile(key, QString::fromUtf8(m_bucket), body, publicRead, tagging);
    // Without a reply there is nothing for checkReply to read, so the reason comes from the
    // connection.
    if (!reply) {
        m_lastError = connection->lastError;
        return false;
    }
    if (reply->error() == QNetworkReply::NoError)
        return checkReply(reply.data(), false);
    // Called for its log line and m_lastError; the network error makes it return before needData
    // matters.
    checkReply(reply.data(), true);
    return false;
}

bool DCloudComms::checkReply(QNetworkReply *reply, bool needData)
{
    if (!reply)
        return false;
    if (reply->error() != QNetworkReply::NoError) {
        qCritical().noquote() << "replyError"
                              << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        // The reply's own text names the signed address.
        m_lastError = QAmazonConnection::stripUrlFromError(reply->errorString());
        // Runs after the stripping, so codes it does not know keep the stripped text.
        QAmazonConnection::networkErrorText(reply->error(), m_lastError);
        return false;
    }
    // A missing status attribute converts to 0. A reply with status 307 and no network error is
    // turned down here.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!QAmazonConnection::isSuccessStatus(status)) {
        m_lastError = QStringLiteral("Unexpected answer from the cloud (status %1)").arg(status);
        return false;
    }
    // Counts unread bytes, so the check has to come before the body is read.
    if (needData && reply->bytesAvailable() <= 0) {
        m_lastError = QStringLiteral("Cloud data found but 0 bytes");
        return false;
    }
    return true;
}
