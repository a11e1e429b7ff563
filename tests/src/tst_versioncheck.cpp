/*
 * Publishes a version file and an installer in the loopback store, lets a CloudComms subclass run
 * the check or the installation, and compares what comes back and what is left behind. A check
 * hands over a result list through a signal from its worker thread, while an installation is
 * called directly and shows its outcome in the launcher, the prompt and the order file. Clock,
 * launcher and prompt are process-wide replacements installed once for all tests. The settings,
 * local files and recordings are put back to a known state before each test, so no test depends on
 * the one before it.
 */
#include "filesizelimit.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appglobals.h"
#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "installerstart.h"
#include "processlauncher.h"
#include "userprompt.h"
#include "utils.h"
#include "velaorder.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

// The version check on its worker thread and the installer, against the
// S3-compatible store on loopback (s3rver), which serves the version file
// and the installer. Starting the installer and the prompts are recorded.

using namespace AccountPeer;

namespace {

// The key has to match the one the installer download asks for. It is looked up in contentBucket
// because init() points installerBucket_s there.
const QString installerKey = QStringLiteral("velamobile/VelaMobile-install.exe");
// These 35 bytes are compared whole after a download and hashed for the published SHA-256. The
// size limits for the installer in fullDisk_data() must stay below 35.
const QByteArray installerBytes("MZ pretend installer, version 4.2.0");

// Counts the calls to endForInstaller() in place of the base class's own handling, so the test
// process keeps running and can look at what was saved and started.
class VersionComms : public CloudComms
{
public:
    explicit VersionComms(VelaOrder *order = nullptr) : CloudComms(order) {}
    // Turns null when the worker thread object is gone; runCheck() polls it for that.
    QThread *versionThread() const { return m_versionThread.data(); }
    int ended = 0;

protected:
    void endForInstaller() override { ++ended; }
};

// Builds the published file with lastUpdate in seconds since the epoch and updateMaxDelay in days.
// An empty sha256 leaves the whole line out, which is the "nothing published" case of the
// installer tests.
QByteArray versionFile(const QString &version, qint64 lastUpdate, int maxDelay, const QString &sha256 = QString())
{
    QByteArray ini = "[VelaMobile]\nversion=" + version.toUtf8() + "\nlastUpdate=" + QByteArray::number(lastUpdate)
        + "\nupdateMaxDelay=" + QByteArray::number(maxDelay) + "\n";
    if (!sha256.isEmpty())
        ini += "sha256=" + sha256.toLatin1() + "\n";
    return ini;
}

// Noon, local time, on a day counted from the fixed clock's date. In the morning, a release of
// "today" is still some hours ahead, yet result_data() expects it to count as out: the calendar
// day decides, not the hour.
qint64 releaseTime(int daysFromToday)
{
    return QDateTime(Clock::now().date().addDays(daysFromToday), QTime(12, 0)).toSecsSinceEpoch();
}

QString localVersionFile()
{
    return Utils::dataFolder + QStringLiteral("/vchk.ini");
}

QString localInstaller()
{
    return Utils::dataFolder + QStringLiteral("/tmpInstaller.exe");
}

// Runs one check through the job queue and waits for the result.
QVariantList runCheck(VersionComms &comms, bool *workerGone)
{
    // The spy must exist before the check starts, or a quick result could be signalled unseen.
    QSignalSpy ready(&comms, &CloudComms::versionCheckResultReady);
    comms.versionCheck();
    // On a timeout the caller gets a list with one text, which equals none of the expected lists,
    // and workerGone keeps the caller's false.
    if (!ready.wait(20000))
        return {QStringLiteral("no result")};
    // The worker ends once its result is handed back.
    *workerGone = QTest::qWaitFor([&comms]() { return comms.versionThread() == nullptr; }, 10000);
    return comms.getVersionCheckResult();
}

} // namespace

// Holds the replacements and the store for the whole run. The installed clock, launcher and prompt
// are members of this object, so they must be uninstalled before it goes.
class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void result_data();
    void result();
    void timesAtTheEndsOfTheCalendar_data();
    void timesAtTheEndsOfTheCalendar();
    void askedOnlyForAChange();
    void offline_data();
    void offline();
    void busyFilesGiveNoPrompt();

    void installer_data();
    void installer();
    void nextCheckRemovesInstaller();
    void fullDisk_data();
    void fullDisk();

private:
    // Declared before m_store, so the folder is removed after the peer that serves from it is
    // destroyed.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    // The test's own client for filling the store. It is created once the store runs and is
    // released before the store stops.
    QScopedPointer<Store> m_setup;
    // Time stands still from construction on, so a run across midnight cannot change the number of
    // days left.
    FixedClock m_clock{QDateTime::currentDateTime()};
    RecordingProcessLauncher m_launcher;
    RecordingPrompt m_prompt;
    QObject m_modelsParent;
    VelaOrder *m_order = nullptr;
};

void TestVersionCheck::initTestCase()
{
    Utils::init();
    Clock::install(&m_clock);
    ProcessLauncher::install(&m_launcher);
    UserPrompt::install(&m_prompt);
    QVERIFY(m_storeDir.isValid());
    // The store has to be up before it can serve as the proxy, and the client is created after
    // both.
    QVERIFY(startStore(m_store, m_storeDir.path()));
    m_store.useAsProxy();
    m_setup.reset(new Store);
    m_order = new VelaOrder(this);
    m_order->createModels(nullptr, &m_modelsParent);
}

void TestVersionCheck::cleanupTestCase()
{
    AppGlobals::currentOrder = nullptr;
    // Passing null takes the pointers to this object's members out of the process-wide hooks.
    UserPrompt::install(nullptr);
    ProcessLauncher::install(nullptr);
    Clock::install(nullptr);
    m_setup.reset();
    m_store.stop();
    LoopbackPeer::clearProxy();
}

void TestVersionCheck::init()
{
    configure();
    AppSettings *s = Utils::settings;
    s->setValue(QStringLiteral("cfg_chk"), Clock::now().toSecsSinceEpoch() + 3600);
    // The installer is kept beside the version file for these tests.
    s->setValue(QStringLiteral("installerBucket_s"), QString::fromLatin1(contentBucket));
    s->setValue(QStringLiteral("version"), QStringLiteral("4.1.4"));
    // Without the stored time of an earlier check, the next check starts as a first one.
    // askedOnlyForAChange() shows how the time is used once it is there.
    s->remove(QStringLiteral("vchk_lm"));
    s->sync();
    // A version file left by another test would answer the "never checked" case of offline(), and
    // a left installer could pass for a fresh download.
    QFile::remove(localVersionFile());
    QFile::remove(localInstaller());
    m_launcher.clear();
    // Starting succeeds by default; installer() sets its own answer for each row.
    m_launcher.setResult(true);
    m_prompt.clear();
    m_store.useAsProxy();
    m_store.clearRequests();
}

void TestVersionCheck::cleanup()
{
    // offline() points the application proxy at a closed port. Restoring it here also works when
    // that test leaves early on a failed comparison.
    m_store.useAsProxy();
}

// A prompt is a list of three: true, whether the version has expired, and the text. The days left
// are maxDelay less the days since release, and zero or fewer means expired.
void TestVersionCheck::result_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("published");
    QTest::addColumn<int>("released"); // days from today
    QTest::addColumn<int>("maxDelay");
    QTest::addColumn<QVariantList>("expected");

    // The two-argument arg() fills both places in one pass: the published version first, then the
    // running one.
    const QString head = QStringLiteral("A new version (%1) is available.\nYou are currently using version (%2).\n");
    const QString tail = QStringLiteral("\nPlease update now.");
    const QString expired = QStringLiteral("This version has now expired.");
    // No prompt is a list holding one false, not an empty list.
    const QVariantList none{false};

    // Released 2 days ago with 7 days allowed: 7 - 2 = 5 days left.
    QTest::newRow("newer, 5 days left")
        << "4.1.4" << "4.2.0" << -2 << 7
        << QVariantList{true, false, head.arg("4.2.0", "4.1.4") + "You have 5 days left with this version." + tail};
    // 7 - 6 = 1, where the text must say "day" and not "days".
    QTest::newRow("newer, 1 day left")
        << "4.1.4" << "4.2.0" << -6 << 7
        << QVariantList{true, false, head.arg("4.2.0", "4.1.4") + "You have 1 day left with this version." + tail};
    QTest::newRow("released today without delay, 0 days left")
        << "4.1.4" << "4.2.0" << 0 << 0 << QVariantList{true, true, head.arg("4.2.0", "4.1.4") + expired + tail};
    // 3 - 10 = -7; the text says expired and shows no negative count.
    QTest::newRow("past the deadline")
        << "4.1.4" << "4.2.0" << -10 << 3 << QVariantList{true, true, head.arg("4.2.0", "4.1.4") + expired + tail};
    // As text "4.1.10" sorts before "4.1.9", so a plain string comparison would miss this update.
    // 30 - 1 = 29 days left.
    QTest::newRow("segments compared as numbers")
        << "4.1.9" << "4.1.10" << -1 << 30
        << QVariantList{true, false, head.arg("4.1.10", "4.1.9") + "You have 29 days left with this version." + tail};
    QTest::newRow("same version") << "4.1.4" << "4.1.4" << -10 << 0 << none;
    QTest::newRow("older published") << "4.1.4" << "4.1.3" << -10 << 0 << none;
    // A release dated tomorrow gives no prompt, although its version is higher.
    QTest::newRow("release day ahead") << "4.1.4" << "4.2.0" << 1 << 30 << none;
    QTest::newRow("published version unreadable") << "4.1.4" << "latest" << -1 << 30 << none;
    // A list of 0x7fffffff values in the settings reader's stream form.
    QTest::newRow("published version a list without its entries")
        << "4.1.4" << "@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)" << -1 << 30 << none;
}

void TestVersionCheck::result()
{
    QFETCH(QString, running);
    QFETCH(QString, published);
    QFETCH(int, released);
    QFETCH(int, maxDelay);
    QFETCH(QVariantList, expected);

    Utils::settings->setValue(QStringLiteral("version"), running);
    Utils::settings->sync();
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"), versionFile(published, releaseTime(released), maxDelay)));

    VersionComms comms;
    bool workerGone = false;
    QCOMPARE(runCheck(comms, &workerGone), expected);
    QVERIFY(workerGone);
}

void TestVersionCheck::timesAtTheEndsOfTheCalendar_data()
{
    // Both numbers travel as text, because the int delay of versionFile() could not hold these
    // values.
    QTest::addColumn<QByteArray>("lastUpdate");
    QTest::addColumn<QByteArray>("maxDelay");
    QTest::addColumn<QVariantList>("expected");

    const QString head = QStringLiteral("A new version (4.2.0) is available.\nYou are currently using version (4.1.4).\n");
    const QString tail = QStringLiteral("\nPlease update now.");
    // One day has passed since this release. The largest delay therefore leaves
    // 9223372036854775806 days, while the smallest less one day no longer fits in 64 bits and must
    // still come out as expired, not wrap round to a huge count.
    const QByteArray yesterday = QByteArray::number(releaseTime(-1));

    // A deadline past the calendar's end is far ahead, not gone.
    QTest::newRow("delay of the largest number")
        << yesterday << QByteArray("9223372036854775807")
        << QVariantList{true, false, head + "You have 9223372036854775806 days left with this version." + tail};
    QTest::newRow("delay of the smallest number")
        << yesterday << QByteArray("-9223372036854775808")
        << QVariantList{true, true, head + "This version has now expired." + tail};
    // A release time past what a date can hold is still ahead.
    QTest::newRow("release time past the calendar") << QByteArray("9300000000000000") << QByteArray("3")
                                                    << QVariantList{false};
    QTest::newRow("release time before the calendar")
        << QByteArray("-9300000000000000") << QByteArray("3")
        << QVariantList{true, true, head + "This version has now expired." + tail};
}

void TestVersionCheck::timesAtTheEndsOfTheCalendar()
{
    QFETCH(QByteArray, lastUpdate);
    QFETCH(QByteArray, maxDelay);
    QFETCH(QVariantList, expected);

    Utils::settings->setValue(QStringLiteral("version"), QStringLiteral("4.1.4"));
    Utils::settings->sync();
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"),
                         "[VelaMobile]\nversion=4.2.0\nlastUpdate=" + lastUpdate + "\nupdateMaxDelay=" + maxDelay + "\n"));
    VersionComms comms;
    bool workerGone = false;
    QCOMPARE(runCheck(comms, &workerGone), expected);
    QVERIFY(workerGone);
}

void TestVersionCheck::askedOnlyForAChange()
{
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"), versionFile("4.2.0", releaseTime(-1), 10)));
    // The expected time is the store's own for the file, since the check must keep that one and
    // not the local time of the download.
    const QDateTime published = m_setup->lastModified(contentBucket, QStringLiteral("vchk.ini"));
    VersionComms comms;
    bool workerGone = false;
    QCOMPARE(runCheck(comms, &workerGone).value(0), QVariant(true));
    Utils::settings->sync();
    QCOMPARE(Utils::settings->value(QStringLiteral("vchk_lm")).toDateTime(), published);

    // Leaves only the requests of the second check to be counted.
    m_store.clearRequests();
    const QVariantList again = runCheck(comms, &workerGone);
    // The file has not changed since the first check, and the new version must still be reported.
    QCOMPARE(again.value(0), QVariant(true));
    const QList<QJsonObject> requests = m_store.requests();
    // One request in all: the condition goes with the download itself, with no separate question
    // beforehand.
    QCOMPARE(requests.size(), 1);
    const QJsonObject headers = requests.first().value(QStringLiteral("headers")).toObject();
    // HTTP dates have English day and month names whatever the system language, hence the C
    // locale. An example is "Mon, 01 Jan 2001 00:00:00 GMT".
    QCOMPARE(headers.value(QStringLiteral("if-modified-since")).toString(),
             QLocale::c().toString(published, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")));
}

void TestVersionCheck::offline_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("with the file of an earlier check") << true << true;
    QTest::newRow("never checked") << false << false;
}

void TestVersionCheck::offline()
{
    QFETCH(bool, earlierFile);
    QFETCH(bool, prompt);

    if (earlierFile)
        QVERIFY(TestSupport::writeFile(localVersionFile(), versionFile("4.2.0", releaseTime(-1), 10)));
    // Nothing listens on the port any more.
    QTcpServer closed;
    // Listening first makes the system pick a free port. Closing it again leaves a port that
    // refuses connections at once, so the check fails quickly instead of running into a timeout.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));

    VersionComms comms;
    bool workerGone = false;
    const QVariantList result = runCheck(comms, &workerGone);
    QCOMPARE(result.value(0), QVariant(prompt));
    // With an earlier file the check answers from that copy with the full list of three; without
    // one it gives the single false.
    QCOMPARE(result.size(), prompt ? 3 : 1);
    QVERIFY(workerGone);
}

void TestVersionCheck::busyFilesGiveNoPrompt()
{
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"), versionFile("4.2.0", releaseTime(-1), 10)));
    VersionComms comms;
    bool workerGone = false;
    // Emptied after the put above, so the list read at the end belongs to the check alone.
    m_store.clearRequests();
    // Held by the test's thread while the worker runs. A check that waited for the lock would
    // never finish here, and runCheck() would return "no result" after 20 seconds.
    InstallerStart::filesLock().lock();
    const QVariantList result = runCheck(comms, &workerGone);
    // Released before the comparisons, because a failing QCOMPARE returns from the function and
    // would leave the lock held for the tests that follow.
    InstallerStart::filesLock().unlock();
    QCOMPARE(result, QVariantList{false});
    QVERIFY(!QFileInfo::exists(localVersionFile()));
    // A busy check gives up before it asks the store, not just before it writes the file.
    QVERIFY(m_store.requests().isEmpty());
}

void TestVersionCheck::installer_data()
{
    QTest::addColumn<QString>("published"); // "match", "other", "garbage" or "" (none)
    QTest::addColumn<bool>("inStore");
    QTest::addColumn<bool>("userAgrees");
    QTest::addColumn<bool>("launcherStarts");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("shownTitle"); // empty: nothing shown
    QTest::addColumn<bool>("question");

    // The user's answer is set to no here, so a start proves that a matching hash needs no
    // question.
    QTest::newRow("published and matching") << "match" << true << false << true << true << "" << false;
    // The answer is yes in this row and the next, yet nothing may start: a published value that
    // does not match is reported as a message, not offered as a choice.
    QTest::newRow("published for another file")
        << "other" << true << true << true << false << "Installer Check" << false;
    QTest::newRow("published value is no SHA-256")
        << "garbage" << true << true << true << false << "Installer Check" << false;
    // Without a published hash the user decides, and these two rows differ in the answer alone.
    QTest::newRow("nothing published, the user starts it")
        << "" << true << true << true << true << "Installer Check" << true;
    QTest::newRow("nothing published, the user says no")
        << "" << true << false << true << false << "Installer Check" << true;
    QTest::newRow("not in the store") << "match" << false << true << true << false << "Download Error" << false;
    QTest::newRow("the system does not start it")
        << "match" << true << true << false << false << "Installer Error" << false;
}

void TestVersionCheck::installer()
{
    QFETCH(QString, published);
    QFETCH(bool, inStore);
    QFETCH(bool, userAgrees);
    QFETCH(bool, launcherStarts);
    QFETCH(bool, started);
    QFETCH(QString, shownTitle);
    QFETCH(bool, question);

    QString sha;
    // The matching hash is given in upper case here and in lower case in fullDisk(). Both must be
    // accepted, so the comparison has to ignore case.
    if (published == QLatin1String("match"))
        sha = QString::fromLatin1(QCryptographicHash::hash(installerBytes, QCryptographicHash::Sha256).toHex().toUpper());
    else if (published == QLatin1String("other"))
        sha = QString::fromLatin1(QCryptographicHash::hash("something else", QCryptographicHash::Sha256).toHex());
    else if (published == QLatin1String("garbage"))
        sha = QStringLiteral("see the website");
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"), versionFile("4.2.0", releaseTime(-1), 10, sha)));
    // Rows share one store, so the installer of an earlier row must be removed for the "not in the
    // store" case.
    if (inStore)
        QVERIFY(m_setup->put(contentBucket, installerKey, installerBytes));
    else
        m_setup->remove(contentBucket, installerKey);
    m_prompt.setAnswer(userAgrees);
    m_launcher.setResult(launcherStarts, QStringLiteral("Not an executable file"));

    // An open order with an edit not yet written.
    const QString orderFile = Utils::ordersFolder + QStringLiteral("V-1");
    // The file on disk says "Ann Lee" and the open order gets "Ann Lee-Smith" below, so the name
    // read back later tells whether the order was saved.
    QVERIFY(TestSupport::writeFile(orderFile, "{\"orderID\":\"V-1\",\"custName\":\"Ann Lee\"}"));
    QVERIFY(m_order->loadOrder(QStringLiteral("V-1"), VelaOrder::InProgress, false));
    m_order->set_custName(QStringLiteral("Ann Lee-Smith"));
    m_order->set_changed(true);
    AppGlobals::currentOrder = m_order;

    VersionComms comms(m_order);
    comms.installLatestVersion();
    // Cleared before the first comparison, so a failed one cannot leave the order open for later
    // tests.
    AppGlobals::currentOrder = nullptr;

    QCOMPARE(comms.ended, started ? 1 : 0);
    const QList<RecordingProcessLauncher::Call> calls = m_launcher.calls();
    // The launcher is called when the start succeeds and also when the system refuses it. In the
    // refusing row, started and launcherStarts are both false, giving 1; when the user says no,
    // launcherStarts is true, giving 0.
    QCOMPARE(calls.size(), (started || !launcherStarts) ? 1 : 0);
    if (!calls.isEmpty()) {
        QCOMPARE(calls.first().program, QFileInfo(localInstaller()).absoluteFilePath());
        QCOMPARE(calls.first().arguments, QStringList());
        QCOMPARE(TestSupport::readFile(calls.first().program), installerBytes);
    }
    // Nothing is lost when the application ends for the installer.
    const QString savedName = QJsonDocument::fromJson(TestSupport::readFile(orderFile)).object().value("custName").toString();
    // The edit is written only when the application is about to end; in the other rows it stays
    // unsaved and the file keeps the old name.
    QCOMPARE(savedName, started ? QStringLiteral("Ann Lee-Smith") : QStringLiteral("Ann Lee"));

    const QList<RecordingPrompt::Shown> shown = m_prompt.shown();
    QCOMPARE(shown.size(), shownTitle.isEmpty() ? 0 : 1);
    // With nothing shown there is no first entry for the checks below to read.
    if (shownTitle.isEmpty())
        return;
    QCOMPARE(shown.first().title, shownTitle);
    QCOMPARE(shown.first().question, question);
    if (shownTitle == QLatin1String("Download Error"))
        QCOMPARE(shown.first().text,
                 QStringLiteral("Vela could not download the installer automatically.\nPlease use the website to update."));
    else if (shownTitle == QLatin1String("Installer Check"))
        QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(QFileInfo(localInstaller()).absoluteFilePath())),
                 qPrintable(shown.first().text));
    else
        QVERIFY2(shown.first().text.contains(QStringLiteral("Not an executable file")), qPrintable(shown.first().text));
}

void TestVersionCheck::nextCheckRemovesInstaller()
{
    QVERIFY(TestSupport::writeFile(localInstaller(), installerBytes));
    // The published version equals the running one, so the old installer must go even when the
    // check finds nothing to offer.
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"), versionFile("4.1.4", releaseTime(-1), 10)));
    VersionComms comms;
    bool workerGone = false;
    QCOMPARE(runCheck(comms, &workerGone), QVariantList{false});
    QVERIFY(!QFileInfo::exists(localInstaller()));
}

// Each limit is the number of bytes a file may reach. Twelve bytes end inside the first line of
// the version file. Eighty reach into its sha256 line, past the version, time and delay, so a file
// cut there would already name 4.3.0.
void TestVersionCheck::fullDisk_data()
{
    QTest::addColumn<bool>("install"); // the installer's download, else the version check
    QTest::addColumn<int>("limit");

    QTest::newRow("check, no byte") << false << 0;
    QTest::newRow("check, a few bytes") << false << 12;
    QTest::newRow("check, most of the file") << false << 80;
    QTest::newRow("installer, no byte") << true << 0;
    QTest::newRow("installer, most of it") << true << 20;
}

// A version file that cannot be written leaves the copy of the check before
// and its stored time; an installer
// that cannot be written is a download error and nothing is started. With
// room again the same step is done whole.
void TestVersionCheck::fullDisk()
{
    QFETCH(bool, install);
    QFETCH(int, limit);

    const QString sha = QString::fromLatin1(QCryptographicHash::hash(installerBytes, QCryptographicHash::Sha256).toHex());
    // The semicolon starts a comment line in the ini format, so the padding lengthens the file
    // without changing its values.
    const QByteArray published = versionFile("4.3.0", releaseTime(-1), 10, sha) + ";" + QByteArray(100, '-') + "\n";
    // A limit as large as the file would cut nothing, and the test would pass without testing
    // anything.
    QVERIFY((install ? installerBytes : published).size() > limit);
    QVERIFY(m_setup->put(contentBucket, QStringLiteral("vchk.ini"), published));
    QVERIFY(m_setup->put(contentBucket, installerKey, installerBytes));
    const QByteArray earlier = versionFile("4.2.0", releaseTime(-1), 10);
    QVERIFY(TestSupport::writeFile(localVersionFile(), earlier));
    // Far older than the upload above, so a check that asks for changes since this time still has
    // a file to fetch.
    const QDateTime earlierTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    Utils::settings->setValue(QStringLiteral("vchk_lm"), earlierTime);
    Utils::settings->sync();

    VersionComms comms;
    bool workerGone = false;
    QVariantList result;
    {
        // The limit holds for this block alone; the second attempts below need to write without
        // it.
        FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.isSet());
        if (install)
            comms.installLatestVersion();
        else
            result = runCheck(comms, &workerGone);
    }
    QCOMPARE(TestSupport::readFile(localVersionFile()), earlier);
    // Copy and time must stay a pair. With the new time beside the old copy, later checks would
    // ask for changes after 4.3.0 was published and keep reporting 4.2.0.
    QCOMPARE(Utils::settings->value(QStringLiteral("vchk_lm")).toDateTime(), earlierTime);
    if (install) {
        QCOMPARE(comms.ended, 0);
        QVERIFY(m_launcher.calls().isEmpty());
        // A partly written installer must not stay behind either.
        QVERIFY(!QFileInfo::exists(localInstaller()));
        QCOMPARE(m_prompt.shown().size(), 1);
        QCOMPARE(m_prompt.shown().first().title, QStringLiteral("Download Error"));
        m_prompt.clear();
        // The same object is used again, so a failed download must not block the next attempt.
        comms.installLatestVersion();
        QCOMPARE(comms.ended, 1);
        QCOMPARE(m_launcher.calls().size(), 1);
        QCOMPARE(TestSupport::readFile(localInstaller()), installerBytes);
    } else {
        // The copy before is all there is (on a full disk even that may not
        // be readable): never the version that could not be saved.
        QVERIFY2(!result.value(2).toString().contains(QStringLiteral("(4.3.0)")), qPrintable(result.value(2).toString()));
        result = runCheck(comms, &workerGone);
        QVERIFY2(result.value(2).toString().contains(QStringLiteral("(4.3.0)")), qPrintable(result.value(2).toString()));
    }
    Utils::settings->sync();
    // This holds for both kinds of row: the successful installation also fetches the version file
    // and stores its time, as a check does.
    QCOMPARE(TestSupport::readFile(localVersionFile()), published);
    QCOMPARE(Utils::settings->value(QStringLiteral("vchk_lm")).toDateTime(),
             m_setup->lastModified(contentBucket, QStringLiteral("vchk.ini")));
}

VELA_TEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
