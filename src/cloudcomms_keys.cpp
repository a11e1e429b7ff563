#include "cloudcomms.h"

#include "settings.h"
#include "utils.h"

// Bucket names are settings so that a test store or another deployment can
// be used without a new build; they are never shown to users.

QByteArray CloudComms::bucket(BucketRole role)
{
    switch (role) {
    case AccountBucket:
        return Settings::nameValue(QStringLiteral("accountBucket_s"), QStringLiteral("vela-accounts")).toUtf8();
    case ContentBucket:
        return Settings::nameValue(QStringLiteral("contentBucket_s"), QStringLiteral("vela-content")).toUtf8();
    case TrackingBucket:
        return Settings::nameValue(QStringLiteral("trackingBucket_s"), QStringLiteral("vela-tracking")).toUtf8();
    case WorksheetBucket:
        return Settings::nameValue(QStringLiteral("wsbucket_s"), QStringLiteral("vela-worksheets")).toUtf8();
    case InstallerBucket:
        return Settings::nameValue(QStringLiteral("installerBucket_s"), QStringLiteral("vela-installer")).toUtf8();
    }
    return QByteArray();
}

QByteArray CloudComms::ediBucket()
{
    return Settings::nameValue(QStringLiteral("edi_bucket"), QString::fromUtf8(bucket(ContentBucket))).toUtf8();
}

QString CloudComms::trackingAccount(const QString &account)
{
    return Settings::nameValue(QStringLiteral("kvaccount_s"), account);
}

// ---- account bucket --------------------------------------------------------

QString CloudComms::archiveKey(const QString &account, const QString &name)
{
    return account + QLatin1Char('/') + name + QStringLiteral(".zip");
}

QString CloudComms::accountFileKey(const QString &account, const QString &fileName)
{
    return account + QLatin1Char('/') + fileName;
}

QString CloudComms::productDbKey(const QString &account, const QString &userId)
{
    return QStringLiteral("%1/db/%2.db3").arg(account, userId);
}

// User records are filed under the user ID in lower case, which is how the
// settings page stores it and how the listing returns it.
QString CloudComms::userRecordKey(const QString &account, const QString &userId)
{
    return account + QStringLiteral("/uids/") + userId.toLower();
}

QString CloudComms::userListPrefix(const QString &account)
{
    return account.toLower() + QStringLiteral("/uids/");
}

QString CloudComms::orderBackupKey(const QString &account, const QString &userId)
{
    return QStringLiteral("%1/bkup/%2/backup.zip").arg(account, userId);
}

QString CloudComms::logBackupKey(const QString &account, const QString &userId)
{
    return QStringLiteral("%1/bkup/%2/logs.zip").arg(account, userId);
}

// Sender and receiver must agree on the folder whatever case each typed, so
// both parts are lower-cased.
QString CloudComms::transferPrefix(const QString &account, const QString &userId)
{
    return QStringLiteral("%1/xfer/%2/").arg(account.toLower(), userId.toLower());
}

QString CloudComms::transferKey(const QString &account, const QString &userId, const QString &fileName)
{
    return transferPrefix(account, userId) + fileName;
}

QString CloudComms::receivedTransferArchiveKey(const QString &account, const QString &fileName)
{
    return account.toLower() + QStringLiteral("/a/") + fileName;
}

QString CloudComms::changeMarkerKey(const QString &account, const QString &marker)
{
    return QStringLiteral("%1/mod/%2").arg(account, marker);
}

QString CloudComms::intakeKey(const QString &trackingAccount, const QString &orderId)
{
    return QStringLiteral("%1/rxd/%2.vela").arg(trackingAccount, orderId);
}

// ---- content bucket --------------------------------------------------------

QString CloudComms::versionFileKey()
{
    return QStringLiteral("vchk.ini");
}

QString CloudComms::partnerSuppliersKey()
{
    return QStringLiteral("EDI/partner_suppliers.ini");
}

QString CloudComms::prefixedArchiveKey(const QString &prefix, const QString &name)
{
    return QStringLiteral("%1/%2.zip").arg(prefix, name);
}

QString CloudComms::catalogueArchiveKey(const QString &catalogue)
{
    return prefixedArchiveKey(QStringLiteral("EDI"), catalogue);
}

QString CloudComms::advertisementArchiveKey()
{
    return prefixedArchiveKey(QStringLiteral("ads"), QStringLiteral("ad_data"));
}

// ---- tracking bucket -------------------------------------------------------

QString CloudComms::trackingCardKey(const QString &trackingAccount, const QString &orderId)
{
    return QStringLiteral("%1/cards/1/%2").arg(trackingAccount, orderId);
}

QString CloudComms::trackingCardMarkerKey(const QString &trackingAccount)
{
    return QStringLiteral("%1/mod/cards1").arg(trackingAccount);
}

QString CloudComms::trackingSettingsKey(const QString &trackingAccount)
{
    return QStringLiteral("%1/st/settings.ini").arg(trackingAccount);
}

// The tracking service files events under the account twice over: once as
// the owner folder and once inside the event path.
QString CloudComms::trackingEventKey(const QString &account, int staffId, const QString &trackingId)
{
    return account + QLatin1Char('/') + QStringLiteral("%1/evt/%2/%3").arg(account, QString::number(staffId), trackingId);
}

// ---- worksheet and installer buckets --------------------------------------

QString CloudComms::worksheetCopyKey(const QString &account, const QString &trackingId, const QString &orderId)
{
    return QStringLiteral("%1/kv/%2/%3_ws.html").arg(account, trackingId, orderId);
}

QString CloudComms::installerKey()
{
    return QStringLiteral("velamobile/VelaMobile-install.exe");
}
