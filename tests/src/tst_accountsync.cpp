/*
 * Puts objects into a store on loopback, calls the sync operations of CloudComms, and compares
 * return codes, messages, files, settings and recorded requests with what the store holds. The
 * tests share one store, one data folder and Utils::settings, so what one test puts there is still
 * there for the next unless it is removed. init() therefore runs before each test row to bring
 * back the real clock, the store as proxy and the account settings. Traffic reaches the store
 * through the proxy, and startScript() swaps that proxy for a peer that gives a prepared answer.
 * Tests that need time to pass install a FixedClock, since a catalogue looked at a moment ago is
 * skipped.
 */
#include "filesizelimit.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "settings.h"
#include "startup.h"
#include "utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

// Account data sync against a real S3-compatible store on loopback: the
// update check, conditional archive downloads with the ".save" rollback,
// the account configuration, the catalogue and price-adjustment archives,
// and the single-file transfers the other cloud operations use.

using namespace AccountPeer;

namespace {

// Makes two inherited members public. Tests can then run dataCheckJob() directly, with its result
// ready when the call returns, and can plant or clear m_lastMessage to tell a message that was
// left alone from one written again.
class SyncComms : public CloudComms
{
public:
    using CloudComms::dataCheckJob;
    using CloudComms::m_lastMessage;
};

// The name may hold sub-folders, as in "tmp/single.txt", and is joined as it stands with one
// slash.
QString dataPath(const QString &name)
{
    return Utils::dataFolder + QLatin1Char('/') + name;
}

// Without ".zip" the last part is also the settings key that holds the time of the last download,
// here "VelaCfg".
QString cfgArchiveKey()
{
    return account + QStringLiteral("/VelaCfg.zip");
}

// "V3VelaData" serves three times: as object name, as settings key for the stored time and as the
// folder below the data folder that the archive is unpacked into.
QString productArchiveKey()
{
    return account + QStringLiteral("/V3VelaData.zip");
}

} // namespace

// Qt Test calls a "_data" slot once to fill the table and then runs init() and the test of the
// same name for each row. A test that needs an object or a setting to be absent has to remove it
// itself, because earlier tests may have left one.
class TestAccountSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void updateCheck_data();
    void updateCheck();
    void updateCheckNotRun_data();
    void updateCheckNotRun();
    void archiveDownloadThenNotModified();
    void badArchiveKeepsFolder_data();
    void badArchiveKeepsFolder();
    void folderThatCannotMoveAsideIsKept();
    void valuesCfgMerge_data();
    void valuesCfgMerge();
    void ediCfg();
    void worksheetTypesReadAgain();
    void universalSettings();
    void catalogueAndAdjustments();
    void adjustmentsThatCannotBeApplied();
    void catalogueSkipped_data();
    void catalogueSkipped();
    void dataCheckJobLines();
    void dataCheckJobFailureIsReported();
    void dataCheckRequestReportsEachLineOnce();
    void partnerSuppliers();
    void singleFiles();
    void productDbDownload();
    void answerThatIsNoDownload_data();
    void answerThatIsNoDownload();
    void archiveNotModifiedUnasked();
    void redirectedUpload();
    void fullDisk_data();
    void fullDisk();

private:
    // Answers the requests of this process from a script instead of the
    // store, until the test ends.
    bool startScript(const QJsonObject &answer);

    // Declared before m_peer, so it is destroyed after it and the store's folder outlasts the peer
    // that serves from it.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_peer;
    // A pointer, because the client can be made only once the peer runs and must be gone before
    // the peer is stopped.
    QScopedPointer<Store> m_store;
    QTemporaryDir m_scriptDir;
    LoopbackPeer m_script;
};

// The order matters: the peer has to run before it can be the proxy, and the Store client is made
// after that. A check that fails here makes Qt Test skip the test functions, which would have no
// store to talk to.
void TestAccountSync::initTestCase()
{
    Utils::init();
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_peer, m_storeDir.path()));
    m_peer.useAsProxy();
    m_store.reset(new Store);
    configure();

    // These two archives stay in the store for the whole run. updateCheck() takes their times as
    // its reference, and other tests look for showTips and for the Roller.csv text after a
    // download, so a change here has to be followed there.
    QVERIFY(m_store->put(accountBucket, cfgArchiveKey(),
                         archive({{"values.cfg", "[General]\nshowTips=yes\n"}, {"quote.m", "<html></html>"}})));
    QVERIFY(m_store->put(accountBucket, productArchiveKey(),
                         archive({{"Products/Roller.csv", "Range,Colour\nA,White\n"}})));
}

// Takes things down in the reverse order of initTestCase(): first the client, then the peer it
// talks to, then the proxy setting that would point at a stopped peer.
void TestAccountSync::cleanupTestCase()
{
    m_store.reset();
    m_peer.stop();
    LoopbackPeer::clearProxy();
}

// Starts m_script with a list of one answer and makes it the proxy in place of m_peer. From then
// on requests are recorded by m_script, so a test has to ask that peer for them. False means that
// the peer did not start and the proxy is unchanged.
bool TestAccountSync::startScript(const QJsonObject &answer)
{
    if (!m_script.startScripted(m_scriptDir.filePath(QStringLiteral("script.json")), QJsonArray{answer}))
        return false;
    m_script.useAsProxy();
    return true;
}

// A failed check returns from a test at once, so the last lines of that test may not have run.
// This puts back what could leak out of it: a clock that was a local variable of the test and no
// longer exists, the scripted proxy, and account settings such as regem_s or contentBucket_s that
// tests overwrite.
void TestAccountSync::init()
{
    Clock::install(nullptr);
    m_script.stop();
    m_peer.useAsProxy();
    configure();
    // A list left by an earlier test would make the universal-settings download and the data check
    // look at those catalogues too, adding requests and message lines the next test does not
    // expect.
    Utils::settings->remove(QStringLiteral("catalogues_sl"));
}

// The codes are 0 for nothing new, 1 for settings, 4 for product data and 3 for both. They are not
// bits to be added: 1 and 4 together are reported as 3.
void TestAccountSync::updateCheck_data()
{
    QTest::addColumn<int>("cfgAge"); // seconds the stored time is behind the store's; -1: none stored
    QTest::addColumn<int>("dataAge");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing stored") << -1 << -1 << 3 << "New data is available";
    QTest::newRow("both newer") << 60 << 3600 << 3 << "New data is available";
    QTest::newRow("settings newer") << 60 << 0 << 1 << "New settings data is avalaible";
    QTest::newRow("product data newer") << 0 << 60 << 4 << "New product data is available";
    // With code 0 the check writes no message, so the text planted before the call is still there.
    QTest::newRow("both current") << 0 << 0 << 0 << "untouched";
}

// Works back from the store's own times instead of fixed dates. In the row "settings newer" the
// stored settings time is 60 seconds before the object's, so that archive counts as new, while the
// product time equals the object's and counts as current; the code is 1.
void TestAccountSync::updateCheck()
{
    QFETCH(int, cfgAge);
    QFETCH(int, dataAge);
    QFETCH(int, code);
    QFETCH(QString, text);

    const QDateTime cfgTime = m_store->lastModified(accountBucket, cfgArchiveKey());
    const QDateTime dataTime = m_store->lastModified(accountBucket, productArchiveKey());
    QVERIFY(cfgTime.isValid() && dataTime.isValid());
    // An age of -1 stores a value that does not read as a date, which the check has to treat like
    // no download so far.
    Utils::settings->setValue(QStringLiteral("VelaCfg"), cfgAge < 0 ? QVariant(QString()) : QVariant(cfgTime.addSecs(-cfgAge)));
    Utils::settings->setValue(QStringLiteral("V3VelaData"),
                              dataAge < 0 ? QVariant(QString()) : QVariant(dataTime.addSecs(-dataAge)));

    SyncComms comms;
    comms.m_lastMessage = QStringLiteral("untouched");
    QSignalSpy spy(&comms, &CloudComms::newDataAvailable);
    QCOMPARE(comms.checkForDataUpdates(), code);
    QCOMPARE(comms.lastMessage(), text);
    // The signal comes once for each check, also when nothing is new, and carries the same code
    // that the call returns.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), code);
    // Only a download stores a time; the check itself changes nothing.
    QCOMPARE(Utils::settings->value(QStringLiteral("VelaCfg")).toDateTime().isValid(), cfgAge >= 0);
}

// Each row spoils one condition of a configuration that is otherwise complete, so the refusal can
// be traced to that one setting.
void TestAccountSync::updateCheckNotRun_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("no account") << "regem_s" << QVariant(QString());
    QTest::newRow("no user") << "userID_s" << QVariant(QString());
    QTest::newRow("sign-in error") << "AcctError" << QVariant(true);
    // The flag counts when it is held as text as well as when it is held as a bool.
    QTest::newRow("sign-in error as text") << "AcctError" << QVariant(QStringLiteral("true"));
    // The value is a time in seconds since the epoch. Ten seconds ago is too recent for another
    // check.
    QTest::newRow("too early") << "cfg_chk" << QVariant(Clock::nowUtc().toSecsSinceEpoch() - 10);
}

// The stored settings time is removed so that a check which did run would find new data and give a
// positive code. The result -2, no signal and no request together show that the call gave up
// before it reached the network; -2 also keeps this apart from 0, which means checked and nothing
// new.
void TestAccountSync::updateCheckNotRun()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    Utils::settings->setValue(key, value);
    Utils::settings->remove(QStringLiteral("VelaCfg"));

    SyncComms comms;
    m_peer.clearRequests();
    QSignalSpy spy(&comms, &CloudComms::newDataAvailable);
    QCOMPARE(comms.checkForDataUpdates(), -2);
    QCOMPARE(spy.count(), 0);
    QVERIFY(m_peer.requests().isEmpty());
}

// Covers the two ways checkForNewZip() succeeds: 1 when the archive was fetched and unpacked, 0
// when the store said it had not changed. The first call starts without a folder, the second with
// the folder and the time the first one left.
void TestAccountSync::archiveDownloadThenNotModified()
{
    const QString folder = dataPath(QStringLiteral("V3VelaData"));
    Utils::removeDir(folder);
    // A time is stored although the folder is gone. Sending it as a condition could bring a "not
    // modified" and leave the application without product data, so the request must go out without
    // it.
    Utils::settings->setValue(QStringLiteral("V3VelaData"), QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    // Left by a replacement that was cut short.
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral(".save/Products/Old.csv"), "old"));

    SyncComms comms;
    m_peer.clearRequests();
    // No folder: the whole archive, whatever time was stored.
    QCOMPARE(comms.checkForNewZip(QStringLiteral("V3VelaData")), 1);
    QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    // The peer records header names in lower case, so they are looked up that way.
    QVERIFY(!requests[0].value("headers").toObject().contains("if-modified-since"));
    QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/Products/Roller.csv")), QByteArray("Range,Colour\nA,White\n"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral(".zip")));
    // The stale save folder must not stop the replacement, and it must not survive it either.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral(".save")));
    const QDateTime stored = Utils::settings->value(QStringLiteral("V3VelaData")).toDateTime();
    // What is stored is the object's time in the store, not the local time of the download. The
    // next request is conditional on it, so a difference between the two clocks does not matter.
    QCOMPARE(stored, m_store->lastModified(accountBucket, productArchiveKey()));

    // A marker that the archive does not contain. Unpacking replaces the whole folder, so the note
    // could not survive a second extraction; finding it afterwards shows that the folder was left
    // alone.
    TestSupport::writeFile(folder + QStringLiteral("/local-note.txt"), "mine");
    m_peer.clearRequests();
    QCOMPARE(comms.checkForNewZip(QStringLiteral("V3VelaData")), 0);
    requests = m_peer.requests();
    QCOMPARE(requests.size(), 1);
    // Parsed back into a time before comparing, because the header is a formatted date with whole
    // seconds. It has to be exactly the time that the first download stored.
    QCOMPARE(QDateTime::fromString(requests[0].value("headers").toObject().value("if-modified-since").toString(),
                                   Qt::RFC2822Date),
             stored);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/local-note.txt")));
    QCOMPARE(Utils::settings->value(QStringLiteral("V3VelaData")).toDateTime(), stored);
}

// An empty body stands for an object that is removed from the store, not for an empty object. The
// expected message is only the beginning, since a failed save adds its own detail.
void TestAccountSync::badArchiveKeepsFolder_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    // Four bytes of zip signature and five more make nine, so this body starts like an archive and
    // is turned down for its length. The next row is long enough and fails later, when it is to be
    // unpacked.
    QTest::newRow("nine bytes") << QByteArray("PK\x03\x04zzzzz") << "Invalid data from cloud (too few bytes)";
    QTest::newRow("not a zip") << QByteArray("<html>Service unavailable, try later</html>") << "Failed to save new data: ";
    QTest::newRow("missing") << QByteArray() << "Failed to find your account or data in the cloud.";
}

// Downloads a good archive first, so that there is a folder to lose, then puts the bad one in its
// place and asks again. The folder must come through with its content, with no save folder beside
// it.
void TestAccountSync::badArchiveKeepsFolder()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const QString name = QStringLiteral("Bad_adj");
    const QString key = account + QStringLiteral("/Bad_adj.zip");
    const QString folder = dataPath(name);

    QVERIFY(m_store->put(accountBucket, key, archive({{"prices.csv", "good"}})));
    Utils::settings->remove(name);
    SyncComms comms;
    QCOMPARE(comms.checkForNewZip(name), 1);
    const QVariant goodTime = Utils::settings->value(name);

    if (body.isEmpty())
        QVERIFY(m_store->remove(accountBucket, key));
    else
        QVERIFY(m_store->put(accountBucket, key, body));
    // Without a stored time the second request cannot be answered with "not modified". That could
    // happen otherwise, as the store's times are whole seconds and both objects may have been put
    // within the same one.
    Utils::settings->remove(name);

    QCOMPARE(comms.checkForNewZip(name), -1);
    QVERIFY2(comms.lastMessage().startsWith(message), qPrintable(comms.lastMessage()));
    QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/prices.csv")), QByteArray("good"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral(".save")));
    // No time is recorded for a download that failed, so the next sync asks for the archive again.
    QVERIFY(!Utils::settings->contains(name));
    Q_UNUSED(goodTime)
}

// A replacement first moves the present folder to "<name>.save". If that move fails, nothing may
// be unpacked, since there would be no copy to go back to. A leftover save folder is cleared away,
// as archiveDownloadThenNotModified() shows; a plain file of that name is not.
void TestAccountSync::folderThatCannotMoveAsideIsKept()
{
    const QString name = QStringLiteral("Stuck_adj");
    const QString folder = dataPath(name);
    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/Stuck_adj.zip"), archive({{"prices.csv", "new"}})));
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/prices.csv"), "old"));
    // A file in the way of the save folder stops the move, as a folder
    // held open by another program does on the desktop.
    QVERIFY(TestSupport::writeFile(folder + QStringLiteral(".save"), "in the way"));
    Utils::settings->remove(name);

    SyncComms comms;
    QCOMPARE(comms.checkForNewZip(name), -1);
    QCOMPARE(comms.lastMessage(), QStringLiteral("Failed to create save file for: ") + name);
    QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/prices.csv")), QByteArray("old"));
    // Had the time been stored, the next request would be conditional and the new prices would not
    // be offered again.
    QVERIFY(!Utils::settings->contains(name));
}

// The merge turns "yes" and "no" into bools whatever their case, while "1" and "true" stay text.
// Keys of a named section get the section as a prefix, so cc_b under [mail] becomes "mail/cc_b".
// The rows without an expected value are keys that the downloaded file may not set: they decide
// which store, bucket, user and folder the application works with.
void TestAccountSync::valuesCfgMerge_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected"); // invalid: left as it was

    QTest::newRow("yes") << "showTips" << QVariant(true);
    QTest::newRow("YES") << "allowAdd_b" << QVariant(true);
    QTest::newRow("No") << "oths_b" << QVariant(false);
    QTest::newRow("one stays text") << "keep_sig" << QVariant(QStringLiteral("1"));
    QTest::newRow("true stays text") << "back_b" << QVariant(QStringLiteral("true"));
    QTest::newRow("plain text") << "crncy" << QVariant(QStringLiteral("EUR"));
    QTest::newRow("group path") << "mail/busem_s" << QVariant(QStringLiteral("shop@example.com"));
    QTest::newRow("group no") << "mail/cc_b" << QVariant(false);
    QTest::newRow("data path") << "datapath" << QVariant();
    QTest::newRow("credentials") << "cloudCredentials_s" << QVariant();
    QTest::newRow("scrambler key") << "scramblerKey_s" << QVariant();
    QTest::newRow("endpoint") << QAmazonConnection::hostSetting << QVariant();
    QTest::newRow("bucket") << "accountBucket_s" << QVariant();
    QTest::newRow("user") << "userID_s" << QVariant();
    QTest::newRow("upload credentials") << "allweddi" << QVariant();
}

// The same file is merged for every row and one key is looked at. For a protected key the value
// from before the merge is the reference, so the test does not depend on what that value is.
void TestAccountSync::valuesCfgMerge()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    const QString before = Utils::settings->stringValue(key);
    QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/values.cfg"),
                                   "[General]\nshowTips=yes\nallowAdd_b=YES\noths_b=No\nkeep_sig=1\nback_b=true\n"
                                   "crncy=EUR\ndatapath=/tmp/elsewhere\ncloudCredentials_s=00ff\n"
                                   "scramblerKey_s=1\ncloudEndpointHost_s=store.example.net\n"
                                   "accountBucket_s=other-bucket\nuserID_s=mallory\nallweddi=0102\n"
                                   "[mail]\nbusem_s=shop@example.com\ncc_b=no\n"));
    SyncComms comms;
    comms.applyAccountConfig();

    if (!expected.isValid()) {
        QCOMPARE(Utils::settings->stringValue(key), before);
        return;
    }
    const QVariant stored = Utils::settings->value(key);
    // Bools are compared by meaning. Everything else is compared as text, which catches a
    // conversion that should not happen: if keep_sig=1 were turned into a bool, it would read
    // "true" instead of "1".
    if (expected.type() == QVariant::Bool)
        QCOMPARE(AppSettings::toBool(stored), expected.toBool());
    else
        QCOMPARE(stored.toString(), expected.toString());
}

// The settings from edi.cfg last only as long as the file does. When the configuration is applied
// without it, both keys are removed rather than left at their old values, so an account whose new
// configuration has no edi.cfg loses the EDI settings.
void TestAccountSync::ediCfg()
{
    const QString path = Utils::cfgFolder + QStringLiteral("/edi.cfg");
    QVERIFY(TestSupport::writeFile(path, "ediEnabled=true\nediRemote=https://orders.example.net/in\n"));
    SyncComms comms;
    comms.applyAccountConfig();
    QCOMPARE(Utils::settings->value(QStringLiteral("ediEnabled")), QVariant(true));
    QCOMPARE(Utils::settings->stringValue(QStringLiteral("ediRemote")), QStringLiteral("https://orders.example.net/in"));

    QVERIFY(QFile::remove(path));
    comms.applyAccountConfig();
    QVERIFY(!Utils::settings->contains(QStringLiteral("ediEnabled")));
    QVERIFY(!Utils::settings->contains(QStringLiteral("ediRemote")));
}

// A new account configuration may bring other worksheet types; the cached
// list must not outlive it.
void TestAccountSync::worksheetTypesReadAgain()
{
    Utils::settings->setValue(QStringLiteral("wspTypes_sl"), QStringLiteral("Roller"));
    // This call is also what fills the cache. Without it the check at the end would pass even if
    // applying the configuration did not drop the cached list.
    QCOMPARE(Utils::worksheetTypes(), QStringList{"Roller"});
    QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/values.cfg"),
                                   "[General]\nwspTypes_sl=\"Vertical,Roller\"\n"));
    SyncComms comms;
    comms.applyAccountConfig();
    // The quoted value is one string in the file and comes back as two entries in the order they
    // were written.
    QCOMPARE(Utils::worksheetTypes(), (QStringList{"Vertical", "Roller"}));
}

// Two small files are fetched and merged into the settings, but not every key in them is accepted:
// the bucket, the endpoint host and the scrambler key keep their configured values. A second round
// then shows that an unchanged file is not merged again.
void TestAccountSync::universalSettings()
{
    // The condition of the request comes from the local copy's file time, not from a setting, so
    // deleting the copies is what makes the first round fetch both files.
    QFile::remove(dataPath(QStringLiteral("loc.ini")));
    QFile::remove(dataPath(QStringLiteral("edi_access.ini")));
    Utils::settings->setValue(QStringLiteral("ediUser_s"), QStringLiteral("old"));
    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/loc.ini"), "disable_ads=true\n"));
    const QString ediKey = account + QStringLiteral("/edi_access.ini");
    QVERIFY(m_store->put(accountBucket, ediKey,
                         "ediUser_s=joe\ncontentBucket_s=evil-bucket\ncloudEndpointHost_s=store.example.net\n"
                         "scramblerKey_s=1\n"));

    SyncComms comms;
    m_peer.clearRequests();
    comms.downloadUniversalSettings();
    QCOMPARE(Utils::settings->value(QStringLiteral("disable_ads")), QVariant(true));
    QCOMPARE(Utils::settings->stringValue(QStringLiteral("ediUser_s")), QStringLiteral("joe"));
    QCOMPARE(Utils::settings->stringValue(QStringLiteral("contentBucket_s")), QString::fromLatin1(contentBucket));
    QCOMPARE(Utils::settings->stringValue(QAmazonConnection::hostSetting), QStringLiteral("s3.vela.test"));
    // The key is kept in the settings as hexadecimal text, hence base 16 here.
    QCOMPARE(Utils::settings->stringValue(QStringLiteral("scramblerKey_s")), QString::number(scramblerKey, 16));
    // The copy carries the object's time, so the next request is conditional on it.
    QCOMPARE(QFileInfo(dataPath(QStringLiteral("edi_access.ini"))).lastModified().toUTC(),
             m_store->lastModified(accountBucket, ediKey));
    QList<QJsonObject> requests = m_peer.requests();
    QCOMPARE(countRequests(requests, "GET", "/loc.ini"), 1);
    QCOMPARE(countRequests(requests, "GET", "/edi_access.ini"), 1);

    // Differs from the "joe" in the file on purpose: merging the old copy again would bring "joe"
    // back.
    Utils::settings->setValue(QStringLiteral("ediUser_s"), QStringLiteral("changed here"));
    m_peer.clearRequests();
    comms.downloadUniversalSettings();
    requests = m_peer.requests();
    // Just the two files: init() left no catalogue list, and with one this download would look at
    // the catalogues as well.
    QCOMPARE(requests.size(), 2);
    for (const QJsonObject &r : requests)
        QVERIFY(r.value("headers").toObject().contains("if-modified-since"));
    // Not modified: the settings are not merged again.
    QCOMPARE(Utils::settings->stringValue(QStringLiteral("ediUser_s")), QStringLiteral("changed here"));
}

// A catalogue comes from two places: the archive under "EDI/" in the content bucket and the
// account's own "<name>_adj.zip". Each is unpacked into its own folder, then the adjustment files
// are laid over the catalogue's. The folders and the three settings are removed first, so that
// both archives are fetched and no recent look holds the call back.
void TestAccountSync::catalogueAndAdjustments()
{
    QVERIFY(m_store->put(contentBucket, QStringLiteral("EDI/Acme.zip"),
                         archive({{"prices.csv", "catalogue"}, {"Products/Roller.csv", "roller"}})));
    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/Acme_adj.zip"),
                         archive({{"prices.csv", "adjusted"},
                                  {"prod.ini", "[x]\n"},
                                  {"tags_adj.ini", "[y]\n"},
                                  {"Products/Acme_adj_extras.csv", "extras"}})));
    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/tags.ini"), "[General]\nshowPartner=boolean:::true\n"));
    Utils::removeDir(dataPath(QStringLiteral("Acme")));
    Utils::removeDir(dataPath(QStringLiteral("Acme_adj")));
    Utils::settings->remove(QStringLiteral("Acme"));
    Utils::settings->remove(QStringLiteral("Acme_adj"));
    Utils::settings->remove(QStringLiteral("Acme_chk"));

    SyncComms comms;
    // The result counts the archives that brought something new, here the catalogue and its
    // adjustments.
    QCOMPARE(comms.checkForNewEDIData(QStringLiteral("Acme")), 2);
    QVERIFY(comms.lastMessage().contains(QStringLiteral("Downloaded new data for Acme")));
    QVERIFY(comms.lastMessage().contains(QStringLiteral("Downloaded new price adjustments for Acme")));
    const QString cat = dataPath(QStringLiteral("Acme"));
    // The adjusted file wins over the catalogue's file of the same name, while Roller.csv, which
    // has no adjusted version, stays as it came.
    QCOMPARE(TestSupport::readFile(cat + QStringLiteral("/prices.csv")), QByteArray("adjusted"));
    QCOMPARE(TestSupport::readFile(cat + QStringLiteral("/Products/Roller.csv")), QByteArray("roller"));
    // The "_adj" is dropped from the name on the way: Acme_adj_extras.csv arrives as
    // Acme_extras.csv.
    QCOMPARE(TestSupport::readFile(cat + QStringLiteral("/Products/Acme_extras.csv")), QByteArray("extras"));
    // prod.ini and tags_adj.ini are in the adjustments archive too, but must not be carried into
    // the catalogue folder.
    QVERIFY(!QFileInfo::exists(cat + QStringLiteral("/prod.ini")));
    QVERIFY(!QFileInfo::exists(cat + QStringLiteral("/tags_adj.ini")));
    // The account's tags.ini is not part of either archive; it is fetched along with them.
    QCOMPARE(TestSupport::readFile(Utils::accountTagFile()), QByteArray("[General]\nshowPartner=boolean:::true\n"));
    // The time of this look. Another call soon after is skipped because of it, and one 25 seconds
    // later is not.
    QVERIFY(Utils::settings->value(QStringLiteral("Acme_chk")).toDateTime().isValid());

    // Chosen again at once: not looked at.
    m_peer.clearRequests();
    QCOMPARE(comms.checkForNewEDIData(QStringLiteral("Acme")), 0);
    QVERIFY(m_peer.requests().isEmpty());

    // Later, nothing new: both archives answer "not modified".
    FixedClock later(QDateTime::currentDateTimeUtc().addSecs(25));
    // Only the address of the local clock is handed over, so it has to be uninstalled before this
    // function ends.
    Clock::install(&later);
    QCOMPARE(comms.checkForNewEDIData(QStringLiteral("Acme")), 0);
    Clock::install(nullptr);
}

// Adjusted prices that could not be put into the catalogue are a failure,
// and fetched and put in again by the next sync.
void TestAccountSync::adjustmentsThatCannotBeApplied()
{
    // Three syncs follow: one that works, one whose adjusted prices cannot be written, and one
    // after the obstacle is gone.
    QVERIFY(m_store->put(contentBucket, QStringLiteral("EDI/Delta.zip"), archive({{"prices.csv", "catalogue"}})));
    const QString adjKey = account + QStringLiteral("/Delta_adj.zip");
    QVERIFY(m_store->put(accountBucket, adjKey, archive({{"prices.csv", "adjusted"}})));
    Utils::removeDir(dataPath(QStringLiteral("Delta")));
    Utils::removeDir(dataPath(QStringLiteral("Delta_adj")));
    for (const char *key : {"Delta", "Delta_adj", "Delta_chk"})
        Utils::settings->remove(QString::fromLatin1(key));
    SyncComms comms;
    QCOMPARE(comms.checkForNewEDIData(QStringLiteral("Delta")), 2);

    QVERIFY(m_store->put(accountBucket, adjKey, archive({{"prices.csv", "adjusted again"}})));
    // The store's times are to the second: the first download is made older.
    Utils::settings->setValue(QStringLiteral("Delta_adj"),
                              Utils::settings->value(QStringLiteral("Delta_adj")).toDateTime().addSecs(-60));
    // Something in the way of the adjusted file, as a full disk or a file
    // held open elsewhere would be.
    const QString prices = dataPath(QStringLiteral("Delta/prices.csv"));
    // The file gives way to a folder of the same name: writing "prices.csv/in the way" creates it.
    // A folder that is not empty cannot be overwritten by the adjusted file.
    QVERIFY(QFile::remove(prices));
    QVERIFY(TestSupport::writeFile(prices + QStringLiteral("/in the way"), "x"));
    FixedClock later(QDateTime::currentDateTimeUtc().addSecs(25));
    Clock::install(&later);
    // The first call reported "Downloaded new price adjustments", the very line that must be
    // absent below, so its text is cleared first.
    comms.m_lastMessage.clear();
    // The archive itself arrived, yet the result is -1: what counts is that the prices reached the
    // catalogue.
    QCOMPARE(comms.checkForNewEDIData(QStringLiteral("Delta")), -1);
    QVERIFY2(comms.lastMessage().contains(QStringLiteral("Failed to apply price adjustments for Delta")),
             qPrintable(comms.lastMessage()));
    QVERIFY(!comms.lastMessage().contains(QStringLiteral("Downloaded new price adjustments")));
    // The stored time is dropped although the download worked. Kept, it would make the next
    // request come back "not modified", and the catalogue would stay without the adjusted prices.
    QVERIFY(!Utils::settings->contains(QStringLiteral("Delta_adj")));

    // The path is a folder at this point, hence removeDir() and not a file removal.
    QVERIFY(Utils::removeDir(prices));
    FixedClock evenLater(QDateTime::currentDateTimeUtc().addSecs(50));
    Clock::install(&evenLater);
    comms.m_lastMessage.clear();
    // One, because the catalogue archive has not changed and only the adjustments are fetched
    // anew.
    QCOMPARE(comms.checkForNewEDIData(QStringLiteral("Delta")), 1);
    QVERIFY(comms.lastMessage().contains(QStringLiteral("Downloaded new price adjustments for Delta")));
    QCOMPARE(TestSupport::readFile(prices), QByteArray("adjusted again"));
    QCOMPARE(Utils::settings->value(QStringLiteral("Delta_adj")).toDateTime(), m_store->lastModified(accountBucket, adjKey));
    Clock::install(nullptr);
}

// "local" is a catalogue with nothing to download, so skipping it is a normal result of 0. The
// other names are errors: the name becomes part of a folder path and an object key, and one like
// "Acme/../../x" would lead out of the data folder.
void TestAccountSync::catalogueSkipped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    QTest::newRow("local") << "local" << 0;
    QTest::newRow("Local") << "Local" << 0;
    QTest::newRow("parent folder") << ".." << -1;
    QTest::newRow("path") << "Acme/../../x" << -1;
    QTest::newRow("back slash") << "a\\b" << -1;
}

// The name has to be judged before anything is sent, so even the error rows leave no trace at the
// peer.
void TestAccountSync::catalogueSkipped()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    SyncComms comms;
    m_peer.clearRequests();
    QCOMPARE(comms.checkForNewEDIData(name), code);
    QVERIFY(m_peer.requests().isEmpty());
}

// Runs the job four times as the store changes: everything new but one archive missing, then that
// failure alone, then the missing archive supplied, then nothing left to do. The 25 seconds
// between the runs keep the catalogues from being skipped as just looked at.
void TestAccountSync::dataCheckJobLines()
{
    // Two catalogues, one without its adjustments archive.
    QVERIFY(m_store->put(contentBucket, QStringLiteral("EDI/Beta.zip"), archive({{"prices.csv", "beta"}})));
    QVERIFY(m_store->put(contentBucket, QStringLiteral("EDI/Gamma.zip"), archive({{"prices.csv", "gamma"}})));
    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/Gamma_adj.zip"), archive({{"prices.csv", "g-adj"}})));
    // The result is not checked, because the object need not exist.
    m_store->remove(accountBucket, account + QStringLiteral("/Beta_adj.zip"));
    for (const char *key : {"Beta", "Beta_adj", "Beta_chk", "Gamma", "Gamma_adj", "Gamma_chk", "VelaCfg", "V3VelaData"})
        Utils::settings->remove(QString::fromLatin1(key));
    // The list also holds "local" and an empty entry. Neither may add a line to the result, which
    // the exact comparison after the second run would show.
    Utils::settings->setValue(QStringLiteral("catalogues_sl"),
                              QStringList{QStringLiteral("Beta"), QStringLiteral("local"), QString(), QStringLiteral("Gamma")});
    Utils::settings->setList(QStringLiteral("users"), QStringList{QStringLiteral("Anna")});
    Utils::settings->setList(QStringLiteral("uidList"), QStringList{QStringLiteral("anna")});

    SyncComms comms;
    QSignalSpy spy(&comms, &CloudComms::asyncResult);
    comms.dataCheckJob();
    // Checked straight after the call: the job emits its result once, before it returns, with the
    // same text that lastMessage() gives.
    QCOMPARE(spy.count(), 1);
    const QString text = comms.lastMessage();
    QCOMPARE(spy.at(0).at(0).toString(), text);
    for (const QString &line : {QStringLiteral("Downloaded new product data."), QStringLiteral("Downloaded new settings."),
                                QStringLiteral("Downloaded new data for Beta"),
                                QStringLiteral("Failed to get price adjustments zip for Beta"),
                                QStringLiteral("Downloaded new data for Gamma"),
                                QStringLiteral("Downloaded new price adjustments for Gamma")})
        QVERIFY2(text.count(line) == 1, qPrintable(text));
    // The separate outcomes are joined into one text, but not with line breaks.
    QVERIFY(!text.contains(QLatin1Char('\n')));
    // The configuration archive was applied.
    QCOMPARE(Utils::settings->value(QStringLiteral("showTips")), QVariant(true));
    // The store refuses this listing's signature: the lists stay.
    QCOMPARE(Utils::settings->getList(QStringLiteral("uidList")).toStringList(), QStringList{QStringLiteral("anna")});

    FixedClock later(QDateTime::currentDateTimeUtc().addSecs(25));
    Clock::install(&later);
    comms.dataCheckJob();
    Clock::install(nullptr);
    // Beta's adjustments still fail; that is said, not "nothing new".
    QCOMPARE(comms.lastMessage(), QStringLiteral("Failed to get price adjustments zip for Beta"));
    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/Beta_adj.zip"), archive({{"prices.csv", "b-adj"}})));
    Clock::install(&later);
    // The clock goes on from the second run. The job at 50 seconds fetches Beta's adjustments, and
    // the one at 75 seconds finds everything current; only the message of the last one is checked.
    later.advanceSecs(25);
    comms.dataCheckJob();
    later.advanceSecs(25);
    comms.dataCheckJob();
    Clock::install(nullptr);
    QCOMPARE(comms.lastMessage(), QStringLiteral("No new data available."));
}

// The object keys begin with the account, so an account the store does not know finds no archive.
// The job must then end with that failure as its whole text and not with "No new data available.".
void TestAccountSync::dataCheckJobFailureIsReported()
{
    Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("nobody@example.com"));
    Utils::settings->remove(QStringLiteral("V3VelaData"));
    SyncComms comms;
    comms.dataCheckJob();
    QCOMPARE(comms.lastMessage(), QStringLiteral("Failed to find your account or data in the cloud."));
}

// The request looks at the catalogues once in the universal-settings
// download and once more in its job; a failure both of them meet is one
// line of the result.
void TestAccountSync::dataCheckRequestReportsEachLineOnce()
{
    QVERIFY(m_store->put(contentBucket, QStringLiteral("EDI/Delta.zip"), archive({{"prices.csv", "delta"}})));
    // An earlier test put this archive into the store, and the test depends on its being missing.
    m_store->remove(accountBucket, account + QStringLiteral("/Delta_adj.zip"));
    for (const char *key : {"Delta", "Delta_adj", "Delta_chk"})
        Utils::settings->remove(QString::fromLatin1(key));
    Utils::settings->setValue(QStringLiteral("catalogues_sl"), QStringList{QStringLiteral("Delta")});

    SyncComms comms;
    // This look already takes the catalogue itself, which leaves the missing adjustments as the
    // thing for the request below to report.
    comms.checkForNewEDIData(QStringLiteral("Delta"));
    QVERIFY(Utils::settings->value(QStringLiteral("Delta_chk")).toDateTime().isValid());

    FixedClock later(QDateTime::currentDateTimeUtc().addSecs(25));
    Clock::install(&later);
    // Both spies are set up before the request starts, so that no signal is missed.
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    QSignalSpy version(&comms, &CloudComms::versionCheckResultReady);
    comms.asyncCheckForData();
    // The version result is the one to wait for; by the time it arrives the data result must have
    // come, and exactly once. The clock stays installed until then, as the work started by the
    // request still needs it.
    QVERIFY(version.wait(5000));
    Clock::install(nullptr);
    QCOMPARE(results.count(), 1);
    const QString text = results.at(0).at(0).toString();
    QVERIFY2(text.count(QStringLiteral("Failed to get price adjustments zip for Delta")) == 1, qPrintable(text));
    QCOMPARE(comms.lastMessage(), text);
}

// downloadPartnerSuppliers() answers in the manner of HTTP and not like the archives: 0 for a new
// copy, 304 for an unchanged one, something else for a failure. The time for the condition is a
// setting here, so it can outlive the file, and the test looks at that case as well.
void TestAccountSync::partnerSuppliers()
{
    const QString path = dataPath(QStringLiteral("partner_suppliers.ini"));
    QFile::remove(path);
    Utils::settings->remove(QStringLiteral("partnerSuppliers_lm"));
    QVERIFY(m_store->put(contentBucket, QStringLiteral("EDI/partner_suppliers.ini"), "promotedTags=[Pro], [Std]\n"));
    const QDateTime remote = m_store->lastModified(contentBucket, QStringLiteral("EDI/partner_suppliers.ini"));

    SyncComms comms;
    QCOMPARE(comms.downloadPartnerSuppliers(), 0);
    QCOMPARE(Utils::settings->value(QStringLiteral("partnerSuppliers_lm")).toDateTime(), remote);
    Startup::readPartnerSuppliers();
    // promotedTags lists the promoted tag first and the other one second. "[Pro], [Std]" gives
    // "[Pro] " and "[Std] ", each with one space added so that it can be put directly before a
    // name.
    QCOMPARE(Utils::promotedPrefix(), QStringLiteral("[Pro] "));
    QCOMPARE(Utils::unpromotedPrefix(), QStringLiteral("[Std] "));
    QCOMPARE(comms.downloadPartnerSuppliers(), 304);

    // Without the local file the stored time is no reason to skip it.
    QFile::remove(path);
    QCOMPARE(comms.downloadPartnerSuppliers(), 0);
    QVERIFY(QFileInfo::exists(path));

    // A failed download keeps the local copy and the stored time.
    Utils::settings->setValue(QStringLiteral("contentBucket_s"), QStringLiteral("no-such-bucket"));
    // A minute off the real time, so that a failure which stored the object's time after all would
    // be noticed.
    Utils::settings->setValue(QStringLiteral("partnerSuppliers_lm"), remote.addSecs(-60));
    QVERIFY(comms.downloadPartnerSuppliers() != 0);
    QCOMPARE(Utils::settings->value(QStringLiteral("partnerSuppliers_lm")).toDateTime(), remote.addSecs(-60));
    QCOMPARE(TestSupport::readFile(path), QByteArray("promotedTags=[Pro], [Std]\n"));
}

// The calls report in different ways: copyFileFromCloud() gives a QNetworkReply error code, the
// two calls that read into memory give 0 for success, with 304 for an unchanged object, and
// copyLocalToCloud() gives a bool.
void TestAccountSync::singleFiles()
{
    SyncComms comms;
    const QString local = dataPath(QStringLiteral("tmp/single.txt"));
    QVERIFY(TestSupport::writeFile(local, "local copy"));

    // A failed download leaves the local file alone.
    QVariant none;
    QCOMPARE(comms.copyFileFromCloud(local, account + QStringLiteral("/missing.txt"), &none, nullptr),
             int(QNetworkReply::ContentNotFoundError));
    QCOMPARE(TestSupport::readFile(local), QByteArray("local copy"));

    QString tag = QStringLiteral("365day");
    QVERIFY(comms.copyLocalToCloud(nullptr, local, account + QStringLiteral("/up/single.txt"), &tag, nullptr));
    QCOMPARE(m_store->get(accountBucket, account + QStringLiteral("/up/single.txt")), QByteArray("local copy"));

    QByteArray out;
    // The key is given without the account here, and the call adds it. getCloudDataIfModified()
    // below takes the full key with the account in front.
    QCOMPARE(comms.getCloudData(nullptr, out, QStringLiteral("up/single.txt"), nullptr), 0);
    QCOMPARE(out, QByteArray("local copy"));
    // Used in both directions. Empty, it asks for the object without a condition and is then
    // filled with the object's time; passed in again, it is the condition that leads to the 304.
    QVariant since;
    QCOMPARE(comms.getCloudDataIfModified(nullptr, out, account + QStringLiteral("/up/single.txt"), &since, nullptr), 0);
    QCOMPARE(since.toDateTime(), m_store->lastModified(accountBucket, account + QStringLiteral("/up/single.txt")));
    QCOMPARE(comms.getCloudDataIfModified(nullptr, out, account + QStringLiteral("/up/single.txt"), &since, nullptr), 304);
    // An unchanged object empties the buffer, so a caller must not count on it to keep the earlier
    // data.
    QVERIFY(out.isEmpty());

    // An empty file is removed and counts as sent, without a request.
    const QString empty = dataPath(QStringLiteral("tmp/empty.txt"));
    QVERIFY(TestSupport::writeFile(empty, QByteArray()));
    m_peer.clearRequests();
    QVERIFY(comms.copyLocalToCloud(nullptr, empty, account + QStringLiteral("/up/empty.txt"), nullptr, nullptr));
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(m_peer.requests().isEmpty());
    // The first call removed the file. A file that is missing is a failure, unlike one that is
    // empty.
    QVERIFY(!comms.copyLocalToCloud(nullptr, empty, account + QStringLiteral("/up/empty.txt"), nullptr, nullptr));
}

// Asks twice, without and then with the object in the store. The call returns nothing, so its
// outcome is read from the file and from the "dbmod" flag: a failure keeps both, a success
// replaces the file and clears the flag. The flag being set does not hold the download back.
void TestAccountSync::productDbDownload()
{
    const QString db = dataPath(QStringLiteral("db/products.db3"));
    QVERIFY(TestSupport::writeFile(db, "old database"));
    Utils::settings->setValue(QStringLiteral("dbmod"), true);
    m_store->remove(accountBucket, account + QStringLiteral("/db/anna.db3"));

    SyncComms comms;
    comms.m_lastMessage = QStringLiteral("before");
    comms.downloadProductsDb();
    QCOMPARE(TestSupport::readFile(db), QByteArray("old database"));
    QCOMPARE(Utils::settings->boolValue(QStringLiteral("dbmod")), true);
    // The planted text has to survive a failure as well as the success below; this download does
    // not report through the message.
    QCOMPARE(comms.lastMessage(), QStringLiteral("before"));

    QVERIFY(m_store->put(accountBucket, account + QStringLiteral("/db/anna.db3"), "SQLite format 3"));
    comms.downloadProductsDb();
    QCOMPARE(TestSupport::readFile(db), QByteArray("SQLite format 3"));
    QCOMPARE(Utils::settings->boolValue(QStringLiteral("dbmod")), false);
    QCOMPARE(comms.lastMessage(), QStringLiteral("before"));
}

namespace {

// What a store in front of the bucket answers: a redirect for a bucket of
// another region, a "not modified" nobody asked for, a piece of the object.
QJsonObject storeAnswer(int status, const QString &body, const QJsonObject &headers = QJsonObject())
{
    // The form of one answer for startScript(): status, headers and body.
    return QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("headers"), headers},
                       {QStringLiteral("body"), body}};
}

// The body of a redirect is an XML error text and not the object. Written to the local file, it
// would replace the settings there.
const QString permanentRedirect = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>PermanentRedirect</Code><Message>The bucket you "
    "are attempting to access must be addressed using the specified endpoint.</Message>"
    "<Endpoint>vela-acct-test.s3.eu-west-2.vela.test</Endpoint></Error>");

} // namespace

// QNetworkReply does not report these statuses as errors by itself, so code that looks only at the
// error would take the body for the object. The rows without a local copy also show that no file
// is created.
void TestAccountSync::answerThatIsNoDownload_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("localCopy"); // and a stored time, sent as the condition
    const QJsonObject xml{{QStringLiteral("Content-Type"), QStringLiteral("application/xml")},
                          {QStringLiteral("Location"), QStringLiteral("http://vela-acct-test.s3.eu-west-2.vela.test/")}};
    QTest::newRow("permanent redirect") << storeAnswer(301, permanentRedirect, xml) << true;
    QTest::newRow("temporary redirect, no copy") << storeAnswer(307, permanentRedirect, xml) << false;
    QTest::newRow("not modified, unasked") << storeAnswer(304, QString()) << false;
    // Bytes 0 to 3 of 40 are the four characters "[Gen": a true piece of the file, but not a file
    // to store.
    QTest::newRow("partial content")
        << storeAnswer(206, QStringLiteral("[Gen"), {{QStringLiteral("Content-Range"), QStringLiteral("bytes 0-3/40")}})
        << true;
}

// Callers read 0 as a new copy and 304 as a copy that is still current, so the code must be
// neither of them. The file, or its absence, and the caller's time must be as before.
void TestAccountSync::answerThatIsNoDownload()
{
    QFETCH(QJsonObject, answer);
    QFETCH(bool, localCopy);
    SyncComms comms;
    const QString local = dataPath(QStringLiteral("tmp/answered.ini"));
    QFile::remove(local);
    if (localCopy)
        QVERIFY(TestSupport::writeFile(local, "[General]\ndisable_ads=false\n"));
    const QDateTime stored(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    QVariant lastModified = localCopy ? QVariant(stored) : QVariant();
    const QVariant before = lastModified;
    QVERIFY(startScript(answer));

    const int code = comms.copyFileFromCloud(local, account + QStringLiteral("/loc.ini"), &lastModified, nullptr);
    QVERIFY2(code != 0 && code != 304, qPrintable(QString::number(code)));
    QCOMPARE(QFileInfo::exists(local), localCopy);
    if (localCopy)
        QCOMPARE(TestSupport::readFile(local), QByteArray("[General]\ndisable_ads=false\n"));
    // A time taken from such an answer would make the next request conditional on data that was
    // never stored.
    QCOMPARE(lastModified, before);
    QCOMPARE(comms.lastMessage(), QStringLiteral("Unexpected answer from the cloud (status %1)")
                                      .arg(answer.value(QStringLiteral("status")).toInt()));
}

// Without the folder the archive is asked for whole: a "not modified" then
// must not leave the data check saying there is nothing new.
void TestAccountSync::archiveNotModifiedUnasked()
{
    SyncComms comms;
    const QString name = QStringLiteral("Unasked");
    QDir(dataPath(name)).removeRecursively();
    // With neither a folder nor a time there is nothing to base a condition on, so the 304 cannot
    // be an answer to one.
    Utils::settings->remove(name);
    QVERIFY(startScript(storeAnswer(304, QString())));
    QCOMPARE(comms.checkForNewZip(name), -1);
    QVERIFY(!QFileInfo::exists(dataPath(name)));
    QVERIFY(!Utils::settings->contains(name));
    QCOMPARE(comms.lastMessage(), QStringLiteral("Unexpected answer from the cloud (status 304)"));
}

// A store that sends the upload elsewhere has stored nothing.
void TestAccountSync::redirectedUpload()
{
    SyncComms comms;
    const QString local = dataPath(QStringLiteral("tmp/backup.zip"));
    QVERIFY(TestSupport::writeFile(local, "PK backup"));
    QVERIFY(startScript(storeAnswer(301, permanentRedirect)));
    QString tag = QStringLiteral("30day");
    QVERIFY(!comms.copyLocalToCloud(nullptr, local, account + QStringLiteral("/b/anna.zip"), &tag, nullptr));
    QCOMPARE(comms.lastMessage(), QStringLiteral("Unexpected answer from the cloud (status 301)"));
    // One request means that the upload was neither sent on to the other address nor tried again.
    QCOMPARE(m_script.requests().size(), 1);
}

// The limit is the largest size in bytes that a file may reach during the download. Values of 0
// and above are taken as they are; the two negative ones depend on the packed size and are worked
// out in the test. The rows for the database and the partner suppliers have no message because the
// test does not compare one for them.
void TestAccountSync::fullDisk_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("limit"); // -1: the archive fits, its extraction does not; -2: half the archive
    QTest::addColumn<QString>("message"); // how the failure's text begins

    const QString notSaved = QStringLiteral("Failed to save new data");
    QTest::newRow("archive, no byte") << "archive" << 0 << notSaved;
    QTest::newRow("archive, a few bytes") << "archive" << 20 << notSaved;
    QTest::newRow("archive, half of it") << "archive" << -2 << notSaved;
    // The longer message tells this row from the others: the archive was saved, and the failure
    // came while unpacking it.
    QTest::newRow("archive but not its extraction") << "archive" << -1 << "Failed to save new data: Failed to extract";
    QTest::newRow("product database, no byte") << "database" << 0 << "";
    QTest::newRow("product database, a few bytes") << "database" << 20 << "";
    QTest::newRow("partner suppliers, no byte") << "partners" << 0 << "";
    QTest::newRow("partner suppliers, a few bytes") << "partners" << 20 << "";
}

// A download that cannot be written leaves the previous data whole and
// records no time or flag, so the next sync fetches it again and then
// stores it whole.
void TestAccountSync::fullDisk()
{
    QFETCH(QString, step);
    QFETCH(int, limit);
    QFETCH(QString, message);

    // Older than anything put into the store during the run, so a conditional request finds the
    // object newer and is answered with data.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    QString path;      // the file that stays whole
    QString key;       // its setting: a time, or the product database's flag
    QByteArray remote; // what the store has
    QByteArray bucketName = accountBucket;
    QString objectKey;
    if (step == QLatin1String("archive")) {
        path = dataPath(QStringLiteral("Full_adj/prices.csv"));
        key = QStringLiteral("Full_adj");
        objectKey = account + QStringLiteral("/Full_adj.zip");
        // Much larger unpacked than packed.
        remote = archive({{"prices.csv", "new " + QByteArray(30000, '9')}, {"Products/Roller.csv", "roller"}});
        // The row with limit -1 depends on this. The limit becomes the packed size plus 100, below
        // 2100 bytes, so the archive can be saved while prices.csv with its 30004 bytes cannot.
        QVERIFY(remote.size() < 2000);
        Utils::removeDir(dataPath(QStringLiteral("Full_adj")));
        // A file that the new archive does not have. It must still be there after the failure and
        // gone after the success, which tells a replaced folder from a merged one.
        QVERIFY(TestSupport::writeFile(dataPath(QStringLiteral("Full_adj/Products/Old.csv")), "old range"));
    } else if (step == QLatin1String("database")) {
        path = dataPath(QStringLiteral("db/products.db3"));
        key = QStringLiteral("dbmod");
        objectKey = account + QStringLiteral("/db/anna.db3");
        // 415 bytes in all, well above the limit of 20, so that row stops in the middle of the
        // file.
        remote = "SQLite format 3" + QByteArray(400, '\0');
    } else {
        path = dataPath(QStringLiteral("partner_suppliers.ini"));
        key = QStringLiteral("partnerSuppliers_lm");
        bucketName = contentBucket;
        objectKey = QStringLiteral("EDI/partner_suppliers.ini");
        // The lines of semicolons are padding that brings the file to 427 bytes, again beyond the
        // limit of 20.
        remote = "promotedTags=[New], [Std]\n" + QByteArray(400, ';') + "\n";
    }
    // 217 bytes, more than the small limits let through, so a copy that was cut off or partly
    // overwritten would not compare equal.
    const QByteArray before = "the copy before, " + QByteArray(200, 'o');
    QVERIFY(TestSupport::writeFile(path, before));
    const QVariant stored = key == QLatin1String("dbmod") ? QVariant(true) : QVariant(old);
    Utils::settings->setValue(key, stored);
    QVERIFY(m_store->put(bucketName, objectKey, remote));

    SyncComms comms;
    // Brings the three operations to one int. For the database, which returns nothing, it is the
    // flag: 1 means still set and not downloaded, 0 means done. The casts are needed because the
    // returns of a lambda must agree in type.
    const auto run = [&]() {
        comms.m_lastMessage = QStringLiteral("before");
        if (step == QLatin1String("archive"))
            return comms.checkForNewZip(key);
        if (step == QLatin1String("database")) {
            comms.downloadProductsDb();
            return int(Settings::productDbModified());
        }
        return comms.downloadPartnerSuppliers();
    };
    // For an archive of 600 bytes, -1 would give 700 and -2 would give 300; other values are used
    // unchanged.
    const int bytes = limit == -1 ? remote.size() + 100 : limit == -2 ? remote.size() / 2 : limit;
    int code = 0;
    {
        // Set only now, because the files prepared above are larger than some of the limits, and
        // held only inside these braces, because the second run has to write again. Without the
        // check of isSet() the first run could meet no limit at all.
        FileSizeLimit full{rlim_t(bytes)};
        QVERIFY(full.isSet());
        code = run();
    }
    QCOMPARE(TestSupport::readFile(path), before);
    QCOMPARE(Utils::settings->value(key), stored);
    if (step == QLatin1String("archive")) {
        QCOMPARE(code, -1);
        QVERIFY2(comms.lastMessage().startsWith(message), qPrintable(comms.lastMessage()));
        // The folder is whole as a folder: the old file is there, nothing of the new archive is,
        // and no save folder remains.
        QCOMPARE(TestSupport::readFile(dataPath(QStringLiteral("Full_adj/Products/Old.csv"))), QByteArray("old range"));
        QVERIFY(!QFileInfo::exists(dataPath(QStringLiteral("Full_adj/Products/Roller.csv"))));
        QVERIFY(!QFileInfo::exists(dataPath(QStringLiteral("Full_adj.save"))));
    } else if (step == QLatin1String("database")) {
        // The flag is still set.
        QCOMPARE(code, 1);
        QCOMPARE(comms.lastMessage(), QStringLiteral("before"));
    } else {
        QVERIFY(code != 0);
    }

    // With room again: fetched again, whole, and recorded.
    code = run();
    // Read from the store, since this is the time that a complete download has to record.
    const QDateTime remoteTime = m_store->lastModified(bucketName, objectKey);
    if (step == QLatin1String("archive")) {
        QCOMPARE(code, 1);
        QCOMPARE(TestSupport::readFile(path), "new " + QByteArray(30000, '9'));
        QCOMPARE(TestSupport::readFile(dataPath(QStringLiteral("Full_adj/Products/Roller.csv"))), QByteArray("roller"));
        QVERIFY(!QFileInfo::exists(dataPath(QStringLiteral("Full_adj/Products/Old.csv"))));
        QCOMPARE(Utils::settings->value(key).toDateTime(), remoteTime);
    } else if (step == QLatin1String("database")) {
        // The flag was cleared, which happens only after the file is whole.
        QCOMPARE(code, 0);
        QCOMPARE(TestSupport::readFile(path), remote);
    } else {
        QCOMPARE(code, 0);
        QCOMPARE(TestSupport::readFile(path), remote);
        QCOMPARE(Utils::settings->value(key).toDateTime(), remoteTime);
    }
}

// The Q_OBJECT class is defined in this source file, so its moc output is included below, after
// the definition.
VELA_TEST_MAIN(TestAccountSync)
#include "tst_accountsync.moc"
