#include "cloudcomms.h"

#include "appglobals.h"
#include "appsettings.h"
#include "atomicfile.h"
#include "clock.h"
#include "documents.h"
#include "ediconfig.h"
#include "inifile.h"
#include "productdb.h"
#include "qamazonconnection.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

// Account data sync: the account's archives and small files arrive from the
// object store only when they changed, replace their local folders so that
// a failed download always leaves the previous data, and the account
// configuration is copied into the settings.

namespace {

// Seconds the update check waits after the account's time base.
constexpr qint64 updateCheckGuardSecs = 30;
// A catalogue chosen again within this time is not looked at again.
constexpr qint64 catalogueCheckGuardSecs = 20;
// A body shorter than this is no archive but an error page or a stub.
constexpr int minimumArchiveBytes = 10;

QDateTime settingTime(const QString &key)
{
    if (!Utils::settings)
        return QDateTime();
    return Utils::settings->value(key).toDateTime().toUTC();
}

QString httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

bool isLocalCatalogue(const QString &name)
{
    return name.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
}

QStringList accountCatalogues()
{
    QStringList names;
    const QStringList all = Settings::catalogues();
    for (const QString &name : all) {
        if (!name.isEmpty() && !isLocalCatalogue(name))
            names.append(name);
    }
    return names;
}

// Unlocks on every way out of the universal-settings download.
class TryLock
{
public:
    TryLock(QMutex &mutex, int timeoutMs) : m_mutex(mutex), m_locked(mutex.tryLock(timeoutMs)) {}
    ~TryLock()
    {
        if (m_locked)
            m_mutex.unlock();
    }
    bool locked() const { return m_locked; }

private:
    QMutex &m_mutex;
    bool m_locked;
};

} // namespace

void CloudComms::asyncCheckForData()
{
    // Only what this request finds is reported by its data-check job.
    m_catalogueLines.clear();
    downloadUniversalSettings();
    if (Settings::accountEmail().isEmpty()) {
        m_lastMessage = QStringLiteral("Your Vela account has not been set");
        return;
    }
    if (Settings::userId().isEmpty()) {
        m_lastMessage = QStringLiteral("User ID is empty");
        return;
    }
    enqueueJob(DataCheckJob);
    enqueueJob(VersionCheckJob);
}

int CloudComms::checkForDataUpdates()
{
    if (!ensureConnection() || !Utils::settings)
        return -2;
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    if (m_account.isEmpty() || Settings::userId().isEmpty() || Settings::accountError())
        return -2;
    const qint64 timeBase = Utils::settings->value(QStringLiteral("cfg_chk"), 0).toLongLong();
    if (Clock::nowUtc().toSecsSinceEpoch() < timeBase + updateCheckGuardSecs)
        return -2;

    downloadUniversalSettings();

    const int s = isModified(QStringLiteral("VelaCfg"), QStringLiteral("%1/VelaCfg.zip").arg(m_account).toUtf8());
    const int p = isModified(QStringLiteral("V3VelaData"), QStringLiteral("%1/V3VelaData.zip").arg(m_account).toUtf8());

    int result = 0;
    QString text;
    if (s == 1) {
        result = 1;
        text = QStringLiteral("New settings data is avalaible");
    }
    if (p == 1) {
        if (!text.isEmpty()) {
            text = QStringLiteral("New data is available");
            result += 2;
        } else {
            text = QStringLiteral("New product data is available");
            result += 4;
        }
    }
    if (result != 0)
        m_lastMessage = text;
    emit newDataAvailable(result);
    return result;
}

int CloudComms::isModified(const QString &name, const QByteArray &key)
{
    if (!ensureConnection())
        return -1;
    const auto reply = m_connection->cloudObjectExists(bucket(AccountBucket), key);
    if (!reply || reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << "isModified" << name << "failed";
        return -1;
    }
    const QDateTime remote = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime().toUTC();
    const QDateTime local = settingTime(name);
    // A missing stored time is older than any date the store gives.
    const bool newer = remote.isValid() && (!local.isValid() || local < remote);
    if (newer)
        qInfo().noquote() << "isModified" << name << "newer" << "remote" << remote.toString(Qt::ISODate) << "local"
                          << local.toString(Qt::ISODate);
    else
        qInfo().noquote() << "isModified" << name << "not newer";
    return newer ? 1 : 0;
}

void CloudComms::dataCheckJob()
{
    QStringList lines;
    const int product = checkForNewZip(QStringLiteral("V3VelaData"));
    if (product == 1) {
        lines << QStringLiteral("Downloaded new product data.");
        if (Utils::settings && !Settings::catalogueLayout3()) {
            Utils::init();
            Utils::removeDir(Utils::dataFolder + QStringLiteral("/VelaData"));
        }
    }
    if (product < 0) {
        // The failure is the result the user must see, not "nothing new".
        lines << m_lastMessage;
    } else {
        const int settings = checkForNewZip(QStringLiteral("VelaCfg"));
        if (settings == 1)
            lines << QStringLiteral("Downloaded new settings.");
        else if (settings < 0)
            lines << m_lastMessage;
        applyAccountConfig();
        if (m_order)
            m_order->populateModels();
        refreshUserList();
    }

    for (const QString &catalogue : accountCatalogues())
        checkForNewEDIData(catalogue);
    // Every catalogue line once, also those of the universal-settings
    // download that ran just before this job: a catalogue that both of them
    // looked at and found failing is told one time.
    lines += m_catalogueLines;
    m_catalogueLines.clear();
    lines.removeDuplicates();

    m_lastMessage = lines.join(QLatin1Char('\n')).simplified();
    if (m_lastMessage.isEmpty())
        m_lastMessage = QStringLiteral("No new data available.");
    emit asyncResult(m_lastMessage);
}

int CloudComms::checkForNewZip(const QString &name, QString *prefix, QByteArray *bucketName)
{
    return checkForNewZip(name, prefix, bucketName, nullptr, nullptr);
}

int CloudComms::checkForNewZip(const QString &name, QString *prefix, QByteArray *bucketName,
                               QDateTime *deferredStamp, const std::function<bool(const QString &, QString *)> &prepare)
{
    if (!Utils::isSafePathElement(name)) {
        qCritical().noquote() << "refused archive name" << name;
        m_lastMessage = QStringLiteral("Failed to save new data");
        return -1;
    }
    if (!ensureConnection())
        return -1;
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();

    const QString folder = Utils::dataFolder + QLatin1Char('/') + name;
    const QString zipPath = folder + QStringLiteral(".zip");
    const QString fresh = folder + QStringLiteral(".new");
    removeUnfinishedExtraction(fresh);
    QString key;
    QByteArray from;
    if (prefix) {
        key = QStringLiteral("%1/%2.zip").arg(*prefix, name);
        from = bucketName ? *bucketName : bucket(AccountBucket);
    } else {
        key = m_account + QLatin1Char('/') + name + QStringLiteral(".zip");
        from = bucket(AccountBucket);
    }

    // Without the folder the whole archive is needed, whatever was stored.
    QByteArray condition;
    const QDateTime stored = settingTime(name);
    if (QDir(folder).exists() && stored.isValid())
        condition = httpDate(stored).toLatin1();

    const auto reply = m_connection->getReplyIfModified(from, key.toUtf8(), condition);
    if (!reply) {
        m_lastMessage = m_connection->lastError;
        return -1;
    }
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 304 && askedIfChanged(*reply))
        return 0;
    if (!replyError(reply.data(), true))
        return -1;

    const QByteArray body = reply->readAll();
    if (body.size() < minimumArchiveBytes) {
        qDebug().noquote() << "File < 10 bytes after writing" << name << body.size();
        m_lastMessage = QStringLiteral("Invalid data from cloud (too few bytes)");
        return -1;
    }
    AtomicFile zip(zipPath);
    if (!zip.open(QIODevice::WriteOnly) || zip.write(body) != body.size() || !zip.commit()) {
        qCritical().noquote() << "failed to open for writing" << zipPath << zip.errorString();
        zip.cancelWriting();
        m_lastMessage = QStringLiteral("Failed to save new data");
        return -1;
    }

    // The new data is made whole beside the folder before it takes the
    // folder's place: extracted in place, an archive cut short by a crash
    // or a bad entry would leave the readers a mixture of old and new files.
    QString error;
    if (!Utils::unzipNoFileTime(zipPath, fresh, &error) || (prepare && !prepare(fresh, &error))) {
        qCritical().noquote() << "failed to unzip data" << error;
        m_lastMessage = QStringLiteral("Failed to save new data: ") + error;
        if (QFileInfo::exists(fresh) && !Utils::removeDir(fresh))
            qCritical().noquote() << "Failed to remove" << fresh;
        return -1;
    }

    if (!swapInFolder(folder, fresh)) {
        Utils::removeDir(fresh);
        return -1;
    }
    const QDateTime modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime().toUTC();
    if (deferredStamp)
        *deferredStamp = modified;
    else if (Utils::settings) {
        Utils::settings->setValue(name, modified);
        Utils::settings->sync();
    }
    qInfo().noquote() << name + QStringLiteral("Copied");
    return 1;
}

bool CloudComms::swapInFolder(const QString &folder, const QString &fresh)
{
    const QString save = folder + QStringLiteral(".save");
    if (QFileInfo::exists(save) && !Utils::removeDir(save)) {
        m_lastMessage = QStringLiteral("Failed to removeDir: ") + save;
        qCritical().noquote() << m_lastMessage;
        return false;
    }
    if (QDir(folder).exists() && !QDir().rename(folder, save)) {
        // A folder in use cannot be moved aside; it is kept as it is rather
        // than deleted with nothing to put back if the new data is bad.
        m_lastMessage = QStringLiteral("Failed to create save file for: ") + QFileInfo(folder).fileName();
        qDebug().noquote() << "Failed to rename: " << folder << " to " << save;
        return false;
    }
    qInfo().noquote() << QStringLiteral("moved previous ") + folder;
    if (!QDir().rename(fresh, folder)) {
        qCritical().noquote() << "Failed to rename: " << fresh << " to " << folder;
        m_lastMessage = QStringLiteral("Failed to save new data");
        if (QFileInfo::exists(save) && !QDir().rename(save, folder))
            qCritical().noquote() << "Failed to rename: " << save << " to " << folder;
        return false;
    }
    if (!Utils::removeDir(save))
        qDebug().noquote() << "Failed to removeDir: " << save;
    return true;
}

void CloudComms::removeUnfinishedExtraction(const QString &fresh)
{
    // Left by a sync that ended while it extracted; never read as data. A
    // sync that ended between moving the old folder aside and the new one
    // in leaves no folder, and the whole archive is then fetched again.
    if (QFileInfo::exists(fresh))
        Utils::removeDir(fresh);
}

int CloudComms::checkForNewEDIData(const QString &catalogue)
{
    if (!Utils::settings || isLocalCatalogue(catalogue))
        return 0;
    const QDateTime lastNew = settingTime(catalogue + QStringLiteral("_chk"));
    if (lastNew.isValid() && Clock::nowUtc() < lastNew.addSecs(catalogueCheckGuardSecs))
        return 0;
    // The name comes from the account's configuration and becomes folder
    // names in the data folder.
    if (!Utils::isSafePathElement(catalogue) || !Utils::isSafePathElement(catalogue + QStringLiteral("_adj"))) {
        qCritical().noquote() << "refused catalogue name" << catalogue;
        m_lastMessage = QStringLiteral("Failed to get EDI zip for ") + catalogue;
        m_catalogueLines << m_lastMessage;
        return -1;
    }

    const QString account = Settings::accountEmail();
    const QString tagFile = Utils::accountTagFile();
    if (!tagFile.isEmpty())
        copyFileFromCloud(tagFile, QStringLiteral("%1/tags.ini").arg(account), nullptr, nullptr);

    QStringList lines;
    QString edi = QStringLiteral("EDI");
    QByteArray ediFrom = ediBucket();
    const QString adjName = catalogue + QStringLiteral("_adj");
    const QString adjFolder = Utils::dataFolder + QLatin1Char('/') + adjName;
    const QString target = Utils::dataFolder + QLatin1Char('/') + catalogue;

    // Neither archive's time is recorded before the catalogue stands whole
    // with the adjustments in it: a sync that ends in between fetches both
    // again instead of leaving prices without the account's adjustments.
    QDateTime catalogueStamp;
    QDateTime adjStamp;
    int a = 0;
    bool applied = true;
    const auto fetchAdjustments = [&]() {
        a = checkForNewZip(adjName, nullptr, nullptr, &adjStamp, nullptr);
    };
    // The adjustment tree mirrors the catalogue tree, with the catalogue's
    // name carrying "_adj" wherever it appears.
    const auto applyAdjustments = [&](const QString &into) {
        const QStringList files = Utils::fileListRecursive(adjFolder);
        for (const QString &source : files) {
            if (source.endsWith(QLatin1String("prod.ini")) || source.endsWith(QLatin1String("tags_adj.ini")))
                continue;
            QString relative = QDir(adjFolder).relativeFilePath(source);
            relative.replace(adjName, catalogue);
            const QString to = into + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(to).absolutePath());
            QString error;
            if (!Utils::copyFileAtomic(source, to, &error)) {
                qCritical().noquote() << "Failed to copy" << source << " to " << to << error;
                applied = false;
            }
        }
    };
    // The new catalogue gets the adjustments before it takes the place of
    // the old one, so that the folder is only ever whole.
    const int m = checkForNewZip(catalogue, &edi, &ediFrom, &catalogueStamp, [&](const QString &fresh, QString *) {
        fetchAdjustments();
        applyAdjustments(fresh);
        return true;
    });
    if (m == -1) {
        qCritical().noquote() << "Failed to get EDI zip for" << catalogue;
        lines << m_lastMessage;
        m_catalogueLines += lines;
        return -1;
    }
    if (m == 1)
        lines << QStringLiteral("Downloaded new data for ") + catalogue;
    else
        fetchAdjustments();

    if (m == 0 && a == 1) {
        // New adjustments alone: a copy of the catalogue gets them and then
        // takes its place.
        const QString fresh = target + QStringLiteral(".new");
        Utils::removeDir(fresh);
        bool copied = true;
        for (const QString &source : Utils::fileListRecursive(target)) {
            const QString to = fresh + QLatin1Char('/') + QDir(target).relativeFilePath(source);
            copied = QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(source, to) && copied;
        }
        applied = copied;
        if (applied)
            applyAdjustments(fresh);
        if (!applied || !swapInFolder(target, fresh)) {
            applied = false;
            Utils::removeDir(fresh);
        }
    }

    if (a == -1) {
        qCritical().noquote() << "Failed to get price adjustments zip for" << catalogue;
        lines << QStringLiteral("Failed to get price adjustments zip for ") + catalogue;
    } else if (a == 1) {
        lines << QStringLiteral("Downloaded new price adjustments for ") + catalogue;
    }

    int result = m + a;
    if (m == 1 || a == 1) {
        if (catalogueStamp.isValid())
            Utils::settings->setValue(catalogue, catalogueStamp);
        if (!applied) {
            // The catalogue would be priced without some of the account's
            // adjustments, and with the archive's time kept the next sync
            // would never bring them: it fetches them again instead.
            Utils::settings->remove(adjName);
            lines.removeAll(QStringLiteral("Downloaded new price adjustments for ") + catalogue);
            lines << QStringLiteral("Failed to apply price adjustments for ") + catalogue;
            result = -1;
        } else if (adjStamp.isValid()) {
            Utils::settings->setValue(adjName, adjStamp);
        }
        Utils::settings->setValue(catalogue + QStringLiteral("_chk"), Clock::nowUtc());
        Utils::settings->sync();
    }

    m_lastMessage += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    m_catalogueLines += lines;
    return result;
}

void CloudComms::downloadUniversalSettings()
{
    const TryLock lock(m_mutex, 500);
    if (!lock.locked() || !Utils::settings)
        return;
    if (m_account.isEmpty())
        m_account = Settings::accountEmail();
    // The account need not have these files; a missing one is no news for
    // the user, so the text of the operation that asked stays.
    const QString before = m_lastMessage;

    const QString locPath = Utils::dataFolder + QStringLiteral("/loc.ini");
    // No local copy: a null condition, so the whole file is fetched.
    QVariant locTime = QFileInfo::exists(locPath) ? QVariant(Utils::fileLastModified(locPath)) : QVariant();
    copyFileFromCloud(locPath, m_account + QStringLiteral("/loc.ini"), &locTime, nullptr);
    const IniFile loc(locPath);
    if (loc.exists())
        Settings::set_adsDisabled(AppSettings::toBool(loc.value(QStringLiteral("disable_ads")), false));

    const QString ediPath = Utils::dataFolder + QStringLiteral("/edi_access.ini");
    QVariant ediTime = QFileInfo::exists(ediPath) ? QVariant(Utils::fileLastModified(ediPath)) : QVariant();
    // The file's time is what the next request asks about, so the new copy
    // takes its name only once its values are in the settings: a sync that
    // ends in between fetches and merges it again.
    const QString ediArrived = ediPath + QStringLiteral(".new");
    const int edi = copyFileFromCloud(ediArrived, m_account + QStringLiteral("/edi_access.ini"), &ediTime, nullptr);
    if (edi == 0) {
        // Security settings (paths, credentials, endpoint, buckets) are
        // never taken from an account file; mergeSettings leaves them out.
        Utils::mergeSettings(Utils::settings, ediArrived, true);
        QString error;
        if (!Utils::copyFileAtomic(ediArrived, ediPath, &error))
            qCritical().noquote() << "Failed to copy" << ediArrived << "to" << ediPath << error;
        // The file carries the object's time, so the next request asks
        // only for something newer than this copy.
        const QDateTime remote = ediTime.toDateTime();
        if (remote.isValid())
            Utils::setModified(ediPath, remote.toLocalTime());
    }
    QFile::remove(ediArrived);

    for (const QString &catalogue : accountCatalogues())
        checkForNewEDIData(catalogue);
    m_lastMessage = before;
}

void CloudComms::downloadProductsDb()
{
    if (!Utils::settings)
        return;
    // The open database keeps the old file; the next query opens the new one.
    ProductDb::close();
    const QString before = m_lastMessage;
    const QString account = m_account.isEmpty() ? Settings::accountEmail() : m_account;
    const QString path = ProductDb::filePath();
    Utils::mkfolder(QFileInfo(path).path());
    const int code = copyFileFromCloud(path, productDbKey(account, Settings::userId()), nullptr, nullptr);
    if (code == 0) {
        Settings::set_productDbModified(false);
        qInfo() << "Downloaded product db";
    } else {
        qDebug().noquote() << "downloadProductsDb" << m_lastMessage;
    }
    m_lastMessage = before;
}

void CloudComms::applyAccountConfig()
{
    if (!Utils::settings)
        return;
    const IniFile values(Utils::cfgFolder + QStringLiteral("/values.cfg"));
    const QStringList keys = values.keys();
    for (const QString &key : keys) {
        // The account configuration sets account-wide choices only; this
        // device's paths, identity, credentials (allweddi is the product
        // upload's credential blob) and store addresses stay.
        if (Utils::isDeviceLocalKey(key)) {
            qInfo().noquote() << "account file may not set" << key;
            continue;
        }
        const QVariant value = values.value(key);
        const QString text = value.toString().toLower();
        if (value.type() != QVariant::StringList && text == QLatin1String("yes"))
            Utils::settings->setValue(key, true);
        else if (value.type() != QVariant::StringList && text == QLatin1String("no"))
            Utils::settings->setValue(key, false);
        else
            Utils::settings->setValue(key, value);
    }

    Utils::clearWorksheetTypes();
    Documents::saveTerms();

    const EdiConfig edi;
    if (edi.exists()) {
        Settings::set_ediEnabled(edi.enabled());
        Utils::settings->setValue(QStringLiteral("ediRemote"), edi.remote());
    } else {
        Utils::settings->remove(Settings::ediEnabledKey());
        Utils::settings->remove(QStringLiteral("ediRemote"));
    }
    Utils::settings->sync();
}

int CloudComms::downloadPartnerSuppliers()
{
    if (!Utils::settings)
        return -1;
    const QString path = Utils::dataFolder + QStringLiteral("/partner_suppliers.ini");
    const QString lmKey = QStringLiteral("partnerSuppliers_lm");
    QVariant lastModified;
    if (QFileInfo::exists(path) && Utils::settings->contains(lmKey))
        lastModified = Utils::settings->value(lmKey).toDateTime();
    QByteArray content = bucket(ContentBucket);
    const int code = copyFileFromCloud(path, partnerSuppliersKey(), &lastModified, &content);
    if (code == 0) {
        Utils::settings->setValue(lmKey, lastModified);
        Utils::settings->sync();
    }
    return code;
}
