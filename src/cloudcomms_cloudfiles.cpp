/*
 * Fetches objects from the store into memory or into a local file, and uploads local files, all
 * through a QAmazonConnection. A null connection falls back to the shared m_connection once
 * ensureConnection() has succeeded, and a null bucket means the account bucket.
 * copyFileFromCloud() builds on getCloudDataIfModified(): the object is first held whole in memory
 * and then saved through AtomicFile. The conditional download answers 0 for new data and 304 for
 * an unchanged copy, while uploads answer with a bool.
 */
#include "cloudcomms.h"

#include "atomicfile.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QFile>

// Single files between the object store and the data folder, used by the
// account data sync and the other cloud operations.

namespace {

// Only a null pointer selects the default; an empty name is passed on as it is.
QByteArray bucketOrAccount(const QByteArray *bucket)
{
    return bucket ? *bucket : CloudComms::bucket(CloudComms::AccountBucket);
}

} // namespace

bool CloudComms::askedIfChanged(const QNetworkReply &reply)
{
    // "Not modified" answers only a request that named the copy it has.
    const QNetworkRequest request = reply.request();
    return request.hasRawHeader("If-Modified-Since") || request.hasRawHeader("If-None-Match");
}

// The key is relative to the account: with account "abc", the key "st/a.ini" asks for
// "abc/st/a.ini". A reply that is not null may still carry an error, which the caller has to
// check.
QSharedPointer<QNetworkReply> CloudComms::getCloudReply(QAmazonConnection *connection, const QString &key,
                                                        const QByteArray &ifModifiedSince, QByteArray *bucket)
{
    if (!connection) {
        if (!ensureConnection())
            return {};
        connection = m_connection;
    }
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    const QString objectKey = m_account + QLatin1Char('/') + key;
    auto reply = connection->getReplyIfModified(bucketOrAccount(bucket), objectKey.toUtf8(), ifModifiedSince);
    if (!reply)
        m_lastMessage = connection->lastError;
    return reply;
}

int CloudComms::getCloudData(QAmazonConnection *connection, QByteArray &out, const QString &key, QByteArray *bucket)
{
    // Cleared before the request, so a failed call cannot leave data from an earlier one in the
    // caller's buffer.
    out.clear();
    const auto reply = getCloudReply(connection, key, QByteArray(), bucket);
    if (!reply)
        return QNetworkReply::UnknownNetworkError;
    if (!replyError(reply.data(), true))
        return int(reply->error());
    out = reply->readAll();
    return 0;
}

// Unlike in getCloudReply(), the key is used as given and must already hold the account folder, as
// the keys from orderBackupKey() do. The server's time is written to lastModified here only after
// a successful read.
int CloudComms::getCloudDataIfModified(QAmazonConnection *connection, QByteArray &out, const QString &key,
                                       QVariant *lastModified, QByteArray *bucket)
{
    out.clear();
    if (!connection) {
        if (!ensureConnection())
            return -1;
        connection = m_connection;
    }
    const auto reply = connection->getReply(bucketOrAccount(bucket), key.toUtf8(), lastModified);
    if (!reply) {
        m_lastMessage = connection->lastError;
        return QNetworkReply::UnknownNetworkError;
    }
    // Checked ahead of replyError(), since an unchanged copy is a normal outcome. Clearing the
    // message keeps the text of an earlier operation from being shown for it.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304 && askedIfChanged(*reply)) {
        m_lastMessage.clear();
        return 304;
    }
    if (!replyError(reply.data(), false)) {
        // A refusal the network layer took for no error is still no data.
        return reply->error() != QNetworkReply::NoError ? int(reply->error()) : int(QNetworkReply::ProtocolFailure);
    }
    out = reply->readAll();
    if (lastModified)
        *lastModified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime().toUTC();
    return 0;
}

int CloudComms::copyFileFromCloud(const QString &localPath, const QString &key, QVariant *lastModified,
                                  QByteArray *bucket)
{
    if (!ensureConnection())
        return -1;
    return copyFileFromCloud(m_connection, localPath, key, lastModified, bucket);
}

// Answers 0 when the file was saved, 304 when the local copy is current and stays untouched, the
// download's own code when that failed, and 1 when saving failed.
int CloudComms::copyFileFromCloud(QAmazonConnection *connection, const QString &localPath, const QString &key,
                                  QVariant *lastModified, QByteArray *bucket)
{
    QByteArray data;
    const int code = getCloudDataIfModified(connection, data, key, lastModified, bucket);
    if (code == 304)
        return 304;
    if (code != 0) {
        qInfo().noquote() << "Failed to get" << key << m_lastMessage;
        return code;
    }
    // Written whole or not at all: a broken transfer or a full disk leaves
    // the previous copy for the readers of this file.
    AtomicFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Failed to open file" << localPath << file.errorString();
        m_lastMessage = QStringLiteral("Failed to save the downloaded file: ") + file.errorString();
        return 1;
    }
    QString error;
    // A short write must not replace the previous copy. The error text is taken before the calls
    // that could change it, and the result of commit() is ignored because the method reports
    // failure either way.
    if (file.write(data) != data.size()) {
        error = file.errorString();
        file.cancelWriting();
        file.commit();
    } else if (file.commit()) {
        return 0;
    } else {
        error = file.errorString();
    }
    qCritical().noquote() << "Failed to write received file" << localPath << error;
    m_lastMessage = QStringLiteral("Failed to save the downloaded file: ") + error;
    return 1;
}

// True also covers an empty file that was skipped, so it does not prove that the object exists in
// the store. A local file that cannot be opened leaves m_lastMessage as it was; backupOrders() has
// a fallback text for that.
bool CloudComms::copyLocalToCloud(QAmazonConnection *connection, const QString &localPath, const QString &key,
                                  QString *tagging, QByteArray *bucket)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << "Failed to read file: " << localPath << file.errorString();
        return false;
    }
    const QByteArray body = file.readAll();
    file.close();
    if (body.isEmpty()) {
        // An empty file is a leftover of a failed write, not data to share.
        qInfo().noquote() << " Not uploading zero length file" << localPath;
        if (!file.remove())
            qInfo().noquote() << " failed to remove zero length file" << file.errorString();
        return true;
    }
    if (!connection) {
        if (!ensureConnection())
            return false;
        connection = m_connection;
    }
    const auto reply = connection->putDataToFile(key, QString::fromUtf8(bucketOrAccount(bucket)), body, false, tagging);
    if (!reply) {
        m_lastMessage = connection->lastError;
        return false;
    }
    return replyError(reply.data(), false);
}
