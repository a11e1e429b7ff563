#include "cloudcomms.h"

#include "appsettings.h"
#include "clock.h"
#include "qamazonconnection.h"
#include "savedorders.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryFile>

// The orders folder and the diagnostic log as archives in the account's
// backup folder, and the way back. The bucket's rule removes objects tagged
// "30day" after thirty days, so a device that stops backing up leaves
// nothing behind for ever.

namespace {

const QString backupTimeKey = QStringLiteral("backuptm");
const QString backupIntervalKey = QStringLiteral("backupint");
constexpr int defaultBackupInterval = 7 * 3600;

// The page shows "Backup complete!" or "Restore complete!" for an empty
// text, so a failure must never come back empty.
QString failureText(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString CloudComms::backupOrders()
{
    return backupOrders(false);
}

QString CloudComms::backupOrders(bool fromTimer)
{
    AppSettings *settings = Utils::settings;
    if (!settings)
        return QString();
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    const QString userId = Settings::userId();
    if (m_account.isEmpty() || userId.isEmpty())
        return QString();

    if (fromTimer) {
        // The interval is the least time between two backups: one falls due
        // the moment it has passed.
        const qint64 last = settings->value(backupTimeKey, 0).toLongLong();
        const qint64 interval = settings->intValue(backupIntervalKey, defaultBackupInterval);
        if (Clock::now().toSecsSinceEpoch() < last + interval)
            return QString();
    }

    // The backup copies in "b/" alone are not worth an upload.
    if (Utils::fileListRecursive(Utils::ordersFolder, QStringLiteral("/b")).isEmpty())
        return QStringLiteral("No orders to backup");

    SavedOrders::purgeOldOrders();

    QTemporaryFile archive;
    if (!archive.open()) {
        qDebug().noquote() << "failed to open tempFile" << archive.errorString();
        return failureText(archive.errorString(), QStringLiteral("Failed to make the order backup"));
    }
    archive.close();
    QString error;
    if (!Utils::zipDir(Utils::ordersFolder, archive.fileName(), &error)) {
        qDebug().noquote() << "backupAll" << error;
        return failureText(error, QStringLiteral("Failed to make the order backup"));
    }

    m_lastMessage.clear();
    QString tag = QStringLiteral("30day");
    if (copyLocalToCloud(nullptr, archive.fileName(), orderBackupKey(m_account, userId), &tag, nullptr)) {
        settings->setValue(backupTimeKey, Clock::now().toSecsSinceEpoch());
        qInfo() << "uploaded backup of orders";
    } else {
        m_lastMessage = failureText(m_lastMessage, QStringLiteral("Failed to upload the order backup"));
    }

    const QString logsArchive = Utils::dataFolder + QStringLiteral("/tmp/logs.zip");
    if (!Utils::zipDir(Utils::logsFolder, logsArchive, &error)) {
        qDebug().noquote() << "backup logs" << error;
        return failureText(error, QStringLiteral("Failed to make the log backup"));
    }
    if (!copyLocalToCloud(nullptr, logsArchive, logBackupKey(m_account, userId), &tag, nullptr)) {
        // The order backup's own failure text stays when this one has none.
        if (m_lastMessage.isEmpty())
            m_lastMessage = QStringLiteral("Failed to upload the log backup");
    }
    QFile::remove(logsArchive);
    return m_lastMessage;
}

QString CloudComms::restoreOrders(bool checkLastModified)
{
    if (!Utils::settings)
        return QString();
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    const QString key = orderBackupKey(m_account, Settings::userId());
    const QString noBackup = QStringLiteral("No backup to restore");

    if (checkLastModified) {
        if (!ensureConnection())
            return QString();
        const auto reply = m_connection->cloudObjectExists(bucket(AccountBucket), key.toUtf8());
        if (!reply) {
            m_lastMessage = m_connection->lastError;
            return QString();
        }
        if (reply->error() == QNetworkReply::ContentNotFoundError)
            return noBackup;
        if (reply->error() != QNetworkReply::NoError) {
            replyError(reply.data(), false);
            QStringList headers;
            for (const auto &pair : reply->rawHeaderPairs())
                headers << QString::fromLatin1(pair.first + ": " + pair.second);
            qDebug().noquote() << "restoreOrders" << QAmazonConnection::stripUrlFromError(reply->errorString())
                               << int(reply->error()) << headers.join(QStringLiteral("; "));
            return QString();
        }
        const QDateTime modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
        return QStringLiteral("Last backup: ") + modified.toLocalTime().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    }

    QTemporaryFile archive;
    if (!archive.open()) {
        qInfo().noquote() << "failed to open tempfile: " << archive.errorString();
        return QStringLiteral("error: ") + archive.errorString();
    }
    archive.close();
    m_lastMessage.clear();
    const int code = copyFileFromCloud(archive.fileName(), key, nullptr, nullptr);
    if (code == QNetworkReply::ContentNotFoundError)
        return noBackup;
    if (code != 0)
        return failureText(m_lastMessage, QStringLiteral("Failed to download the backup"));

    // Extraction keeps every entry inside the orders folder and leaves a
    // file alone that is as new as its copy in the archive, or newer.
    QString error;
    const bool ok = Utils::unzip(archive.fileName(), Utils::ordersFolder, &error);
    m_lastMessage = ok ? error : failureText(error, QStringLiteral("Failed to restore the backup"));
    return m_lastMessage;
}
