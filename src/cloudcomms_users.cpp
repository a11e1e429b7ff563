#include "cloudcomms.h"

#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"

#include <QDebug>

// The user's sign-in to the account and the account's user list. Every
// user has an enciphered record under the account's "uids/" folder, named
// by the user ID in lower case; only its first two fields (the user's
// number and name) are read here.

namespace {

// A deciphered record is at least two fields, the first a whole decimal
// number (the user's number within the account), the second the name.
bool recordName(const QByteArray &plain, QString &name)
{
    const QList<QByteArray> fields = plain.split(':');
    if (fields.size() < 2)
        return false;
    const QByteArray number = fields.at(0);
    bool ok = !number.isEmpty();
    for (const char c : number)
        ok = ok && c >= '0' && c <= '9';
    if (!ok)
        return false;
    name = QString::fromUtf8(fields.at(1));
    return true;
}

} // namespace

bool CloudComms::registerUser()
{
    m_account = Settings::accountEmail();
    const QString userId = Settings::userId().toLower();
    qDebug() << "registerUser" << m_account << userId;
    if (m_account.isEmpty() || userId.isEmpty()) {
        m_lastMessage = QStringLiteral("You must enter values for your Vela Account email and your User ID");
        Settings::set_accountError(true);
        return false;
    }
    Settings::remove(Settings::userNameKey());

    QByteArray body;
    const int code = getCloudData(nullptr, body, QStringLiteral("uids/") + userId, nullptr);
    if (code == QNetworkReply::ContentNotFoundError) {
        m_lastMessage = QStringLiteral(
            "Unknown user ID. Check that your user ID has been configured using Vela Setup on a PC or Mac");
        return false;
    }
    if (code != 0)
        return false;

    QByteArray envelope = QByteArray::fromBase64(body.trimmed());
    QByteArray plain;
    if (!readEncData(envelope, plain))
        return false;
    QString name;
    if (!recordName(plain, name)) {
        m_lastMessage = QStringLiteral("Invalid uid file in cloud");
        return false;
    }

    Settings::set_userName(name);
    Settings::set_accountError(false);
    Settings::sync();
    m_lastMessage = QStringLiteral("Successfully signed in as ") + name;
    if (m_newID) {
        // The changed ID's database is fetched once; the sign-ins that
        // posting and transfers make later must not overwrite the products
        // added on this device since.
        m_newID = false;
        downloadProductsDb();
    }
    return true;
}

void CloudComms::refreshUserList()
{
    if (!Utils::settings || !ensureConnection())
        return;
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    if (m_account.isEmpty())
        return;

    const QStringList keys =
        m_connection->getCloudDirContents(QString::fromUtf8(bucket(AccountBucket)), userListPrefix(m_account));
    if (!m_connection->lastError.isEmpty()) {
        // A listing cut short would drop users that still exist; the lists
        // of the last good listing stay until the next one.
        qInfo().noquote() << "refreshUserList" << m_connection->lastError;
        return;
    }

    QStringList names;
    QStringList ids;
    for (const QString &key : keys) {
        const QString id = userIdFromKey(key);
        if (id.isEmpty())
            continue;
        const auto reply = getCloudReply(nullptr, QStringLiteral("uids/") + id, QByteArray(), nullptr);
        if (!reply || reply->error() != QNetworkReply::NoError)
            continue;
        QString name;
        if (!userNameFromRecord(reply->readAll(), name))
            continue;
        names << name;
        ids << id;
    }
    Settings::set_accountUserNames(names);
    Settings::set_accountUserIds(ids);
    Settings::sync();
}

QString CloudComms::userIdFromKey(const QString &key)
{
    // The ID names the user's record here, and later the user's transfer
    // folder in the store and the orders sent to it: ".." or a separator
    // would point those at another folder, so such a key names nobody.
    const QString id = key.section(QLatin1Char('/'), -1);
    return Utils::isSafePathElement(id) ? id : QString();
}

bool CloudComms::userNameFromRecord(const QByteArray &body, QString &name)
{
    QByteArray envelope = QByteArray::fromBase64(body.trimmed());
    QByteArray plain;
    return readEncData(envelope, plain) && recordName(plain, name);
}
