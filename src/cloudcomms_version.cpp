#include "cloudcomms.h"

#include "appsettings.h"
#include "clock.h"
#include "inifile.h"
#include "installerstart.h"
#include "settings.h"
#include "userprompt.h"
#include "utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QVersionNumber>

#include <cstdlib>
#include <limits>

// The version check runs in a second CloudComms on a worker thread and hands
// its result back by signal. The worker owns everything it touches there:
// its own settings store and its own connection, made on that thread. The
// version file and the installer file are shared with the GUI thread and
// guarded by one lock for the whole process.

namespace {

const QString versionGroup = QStringLiteral("VelaMobile");
const QString lastModifiedKey = QStringLiteral("vchk_lm");

QString daysText(qint64 days)
{
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

} // namespace

void CloudComms::startVersionCheck()
{
    auto *thread = new QThread;
    auto *worker = new CloudComms(nullptr);
    // A network manager belongs to the thread that uses it: the connection
    // that the construction used here stays here, and the worker makes its
    // own on its thread.
    delete worker->m_connection;
    worker->m_connection = nullptr;
    worker->m_versionSetup =
        VersionCheckSetup{Utils::dataFolder, bucket(ContentBucket), QAmazonConnection::Endpoint::fromSettings()};
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &CloudComms::_versionCheck);
    connect(worker, &CloudComms::versionCheckResultReady, this, [this, worker, thread]() {
        m_versionCheckResult = worker->m_versionCheckResult;
        emit versionCheckResultReady();
        thread->quit();
    });
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_versionThread = thread;
    thread->start();
}

int CloudComms::downloadVersionFile(AppSettings *settings, const QString &dataFolder, const QByteArray &contentBucket)
{
    const QString local = InstallerStart::versionFile(dataFolder);
    // Without a copy here the whole file is fetched; either way the time the
    // store gives is kept, so the next check asks only for a change.
    QVariant lastModified;
    if (QFileInfo(local).isFile()) {
        const QDateTime stored = settings->value(lastModifiedKey).toDateTime();
        if (stored.isValid())
            lastModified = stored;
    }
    QByteArray bucketName = contentBucket;
    const int code = copyFileFromCloud(m_connection, local, versionFileKey(), &lastModified, &bucketName);
    if (code == 0 && lastModified.toDateTime().isValid()) {
        settings->setValue(lastModifiedKey, lastModified.toDateTime());
        settings->sync();
    }
    return code;
}

void CloudComms::_versionCheck()
{
    qInfo() << "checking version...";
    m_versionCheckResult = QVariantList{false};

    // Read on this thread through a store of its own.
    AppSettings settings;
    m_settings = &settings;
    const auto handBack = qScopeGuard([this]() {
        m_settings = nullptr;
        emit versionCheckResultReady();
    });

    VersionCheckSetup setup = m_versionSetup;
    if (setup.dataFolder.isEmpty() && QThread::currentThread() == QCoreApplication::instance()->thread())
        setup = VersionCheckSetup{Utils::dataFolder, bucket(ContentBucket), QAmazonConnection::Endpoint::fromSettings()};
    if (setup.dataFolder.isEmpty())
        return;

    if (!InstallerStart::filesLock().tryLock(500))
        return;
    {
        const auto unlock = qScopeGuard([]() { InstallerStart::filesLock().unlock(); });
        // An installer left from an earlier start has done its work.
        const QString installer = InstallerStart::installerFile(setup.dataFolder);
        if (QFileInfo::exists(installer))
            QFile::remove(installer);
        if (!m_connection)
            m_connection = new QAmazonConnection(QByteArrayLiteral("Vela"), m_keyId, m_secretKey, setup.endpoint, this);
        // A failed download goes on with the copy from an earlier check.
        downloadVersionFile(&settings, setup.dataFolder, setup.contentBucket);
    }

    m_versionCheckResult =
        versionCheckResultFrom(InstallerStart::versionFile(setup.dataFolder), Settings::version(&settings));
}

QVariantList CloudComms::versionCheckResultFrom(const QString &path, const QString &running)
{
    const QVariantList noPrompt{false};
    if (!QFileInfo(path).isFile())
        return noPrompt;
    const IniFile ini(path);
    if (ini.formatError())
        return noPrompt;
    const QString group = versionGroup + QLatin1Char('/');

    const QVersionNumber runningVersion = QVersionNumber::fromString(running);
    const QVersionNumber latest =
        QVersionNumber::fromString(ini.text(group + QStringLiteral("version"), QStringLiteral("0.0.0")));
    if (runningVersion.isNull() || latest.isNull() || !(runningVersion < latest))
        return noPrompt;

    // Nobody is asked before the release day; after it the older version
    // may be used for the published number of days. A release time some
    // million years away is kept at that distance: beyond it the date
    // conversion overflows and gives a wrong day, or none, which had
    // counted as released today.
    const qint64 farthest = Q_INT64_C(100000000000000);
    const qint64 released =
        qBound(-farthest, ini.value(group + QStringLiteral("lastUpdate"), 0).toLongLong(), farthest);
    const QDate today = Clock::now().date();
    const QDate releaseDay = QDateTime::fromSecsSinceEpoch(released).date();
    if (today < releaseDay)
        return noPrompt;
    // Counted from the days since the release, so that a delay of any size
    // gives its days left instead of running the deadline past the calendar.
    const qint64 delay = ini.value(group + QStringLiteral("updateMaxDelay"), 0).toLongLong();
    const qint64 since = releaseDay.daysTo(today);
    const qint64 daysLeft =
        delay < std::numeric_limits<qint64>::min() + since ? std::numeric_limits<qint64>::min() : delay - since;

    const QString notice = daysLeft < 1 ? QStringLiteral("This version has now expired.")
                                        : QStringLiteral("You have %1 left with this version.").arg(daysText(daysLeft));
    const QString message = QStringLiteral("A new version (%1) is available.\nYou are currently using version "
                                           "(%2).\n%3\nPlease update now.")
                                .arg(latest.toString(), runningVersion.toString(), notice);
    return QVariantList{true, daysLeft < 1, message};
}

void CloudComms::installLatestVersion()
{
    const QString downloadTitle = QStringLiteral("Download Error");
    const QString downloadText =
        QStringLiteral("Vela could not download the installer automatically.\nPlease use the website to update.");
    QMutex &lock = InstallerStart::filesLock();
    if (!lock.tryLock(InstallerStart::lockWaitMs)) {
        UserPrompt::instance()->critical(downloadTitle, downloadText);
        return;
    }
    bool started = false;
    {
        const auto unlock = qScopeGuard([&lock]() { lock.unlock(); });
        if (!ensureConnection()) {
            UserPrompt::instance()->critical(downloadTitle, downloadText);
            return;
        }
        // The value the installer is checked against must be the one
        // published with it now, not the one of the last hourly check.
        downloadVersionFile(Utils::settings, Utils::dataFolder, bucket(ContentBucket));
        const QString installer = InstallerStart::installerFile(Utils::dataFolder);
        QByteArray installerBucket = bucket(InstallerBucket);
        const int code = copyFileFromCloud(installer, installerKey(), nullptr, &installerBucket);
        if (code != 0) {
            qCritical().noquote() << "installer download failed" << code << m_lastMessage;
            UserPrompt::instance()->critical(downloadTitle, downloadText);
            return;
        }
        started = InstallerStart::start(installer);
    }
    if (!started)
        return;
    InstallerStart::prepareExit();
    endForInstaller();
}

void CloudComms::endForInstaller()
{
    // At once: the installer replaces this program's files, and the order
    // and the settings are already written.
    qInfo() << "ending for the installer";
    std::_Exit(0);
}
