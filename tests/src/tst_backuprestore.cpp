/*
 * Drives CloudComms::backupOrders() and restoreOrders() in this process against one store started
 * for the whole class, and judges them from outside: by the returned text, the order files with
 * their times, the recorded backup time and the requests the store received. An empty text stands
 * for success but also for a timed backup that was not due or a missing account, so the tests look
 * at the requests or the settings as well. init() brings settings, orders and the log file back to
 * a known state before each test function and data row. A clock that stands still makes the time
 * checks exact to the second.
 */
#include "filesizelimit.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "utils.h"

#include <QDirIterator>
#include <QSignalSpy>

// Order and log backups against the S3-compatible store on loopback
// (s3rver): the archive that goes up is read back with Python's zipfile,
// and a restore must give back the same files with the same times.

using namespace AccountPeer;

namespace {

// In seconds, 25200. The timer rows count on it being the interval in force while backupint is not
// set, so it has to change together with the application's default.
constexpr qint64 defaultInterval = 7 * 3600;

// Every file below the orders folder, relative path -> modification time.
QMap<QString, QDateTime> orderFiles()
{
    QMap<QString, QDateTime> files;
    QDirIterator it(Utils::ordersFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // ordersFolder ends with a slash, as the concatenations below rely on too, so cutting its
        // length leaves "in/R-1" with no slash in front. The map sorts by path, so two listings
        // compare equal whatever order the iterator returned.
        files.insert(path.mid(Utils::ordersFolder.size()), it.fileInfo().lastModified());
    }
    return files;
}

// Removes the files at every depth but leaves the subfolders standing.
void clearOrders()
{
    QDirIterator it(Utils::ordersFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

// An order file with a time the zip format keeps exactly (even seconds).
bool writeOrder(const QString &relative, const QDateTime &time, const QByteArray &body = QByteArray())
{
    const QString path = Utils::ordersFolder + relative;
    // The default document takes its ID from the last part of the path: "in/R-1" gives
    // {"orderID":"R-1"}. An empty body selects this default, so an empty order file cannot be made
    // here.
    const QByteArray bytes = body.isEmpty() ? "{\"orderID\":\"" + relative.section('/', -1).toUtf8() + "\"}" : body;
    // The time is set after the write, since writing the bytes would move it to the present.
    return TestSupport::writeFile(path, bytes) && Utils::setModified(path, time);
}

// The names come back sorted, so a caller has to sort its expected list too. When Python fails,
// the result is a single text that equals no expected list, so the comparison fails and shows the
// cause.
QStringList zipNames(const QByteArray &zip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    TestSupport::writeFile(path, zip);
    QByteArray out;
    const int rc = TestSupport::runPython(
        QStringLiteral("import sys, zipfile\nfor n in sorted(zipfile.ZipFile(sys.argv[1]).namelist()): print(n)\n"),
        {path}, &out);
    if (rc != 0)
        return {QStringLiteral("python failed")};
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void backupThenRestore();
    void nothingToBackUp_data();
    void nothingToBackUp();
    void timerWaitsForTheInterval_data();
    void timerWaitsForTheInterval();
    void refusedUploadIsReported();
    void noBackupToRestore_data();
    void noBackupToRestore();
    void hostileArchiveIsNotExtracted();
    void fullDisk_data();
    void fullDisk();

private:
    // Holds the store's data, so it has to last as long as m_store runs.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    // The tests' own access to the store, for placing, reading and removing objects without going
    // through the CloudComms code under test.
    QScopedPointer<Store> m_setup;
    // The store checks the signed expiry against the real clock.
    FixedClock m_clock{QDateTime::currentDateTime()};
    // Base time of the order files: 09:30:00 three days ago, with even seconds as the zip format
    // needs.
    QDateTime m_fileTime;
};

void TestBackupRestore::initTestCase()
{
    Utils::init();
    Clock::install(&m_clock);
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_store, m_storeDir.path()));
    m_store.useAsProxy();
    m_setup.reset(new Store);
    // Recent enough that the purge before a backup leaves every file.
    m_fileTime = QDateTime(QDate::currentDate().addDays(-3), QTime(9, 30, 0));
}

void TestBackupRestore::cleanupTestCase()
{
    // The installed clock is a member of this object, so it is taken out before the object goes
    // away.
    Clock::install(nullptr);
    m_setup.reset();
    m_store.stop();
    LoopbackPeer::clearProxy();
}

void TestBackupRestore::init()
{
    // Several tests overwrite regem_s, userID_s or cloudCredentials_s and do not put them back.
    // The later ones, which look for keys under "anna", need the usual values again.
    configure();
    // The update check that every new job object runs is not part of these tests.
    Utils::settings->setValue(QStringLiteral("cfg_chk"), Clock::now().toSecsSinceEpoch() + 3600);
    // With no recorded time, a test can read the presence of backuptm as proof that a backup was
    // counted as done. Removing backupint brings the default interval back after the rows that set
    // their own.
    Utils::settings->remove(QStringLiteral("backuptm"));
    Utils::settings->remove(QStringLiteral("backupint"));
    clearOrders();
    // Gives the log backup something to pack. This is why a complete backup makes two uploads, the
    // orders and the logs.
    QVERIFY(TestSupport::writeFile(Utils::logsFolder + QStringLiteral("/diag0.txt"), "01/01/26 10:00:00.000 Info: x\n"));
    m_store.useAsProxy();
    m_store.clearRequests();
}

void TestBackupRestore::backupThenRestore()
{
    const QStringList relatives{QStringLiteral("A-1"),        QStringLiteral("A-2"),       QStringLiteral("in/R-1"),
                                QStringLiteral("post/P-1"),   QStringLiteral("posted/S-1"), QStringLiteral("xfer/X-1"),
                                QStringLiteral("b/A-0-b")};
    // Each file gets its own time, so a restore that mixed them up would show. For i = 3 the
    // offset is 10806 seconds, which makes 12:30:06; the seconds stay even for every i.
    for (int i = 0; i < relatives.size(); ++i)
        QVERIFY(writeOrder(relatives.at(i), m_fileTime.addSecs(i * 3600 + i * 2)));
    const QMap<QString, QDateTime> before = orderFiles();
    QCOMPARE(before.size(), relatives.size());

    CloudComms comms;
    QCOMPARE(comms.backupOrders(false), QString());
    QCOMPARE(Utils::settings->value(QStringLiteral("backuptm")).toLongLong(), Clock::now().toSecsSinceEpoch());

    const QString orderKey = account + QStringLiteral("/bkup/anna/backup.zip");
    const QString logKey = account + QStringLiteral("/bkup/anna/logs.zip");
    QStringList expected = relatives;
    expected.sort();
    QCOMPARE(zipNames(m_setup->get(accountBucket, orderKey)), expected);
    QCOMPARE(zipNames(m_setup->get(accountBucket, logKey)), QStringList{QStringLiteral("diag0.txt")});
    QVERIFY(!QFileInfo::exists(Utils::dataFolder + QStringLiteral("/tmp/logs.zip")));
    // Counted because the loop alone would also pass with no upload at all. The two are the order
    // archive and the log archive.
    int tagged = 0;
    for (const QJsonObject &r : m_store.requests()) {
        if (r.value(QStringLiteral("method")).toString() != QLatin1String("PUT"))
            continue;
        QCOMPARE(r.value(QStringLiteral("headers")).toObject().value(QStringLiteral("x-amz-tagging")).toString(),
                 QStringLiteral("30day"));
        ++tagged;
    }
    QCOMPARE(tagged, 2);

    const QDateTime uploaded = m_setup->lastModified(accountBucket, orderKey);
    QVERIFY(uploaded.isValid());
    // With true the call only reports, and its text is the answer rather than an error. The time
    // in it is the store's own for the object, shown in local time.
    QCOMPARE(comms.restoreOrders(true),
             QStringLiteral("Last backup: ") + uploaded.toLocalTime().toString(QStringLiteral("dd-MM-yyyy hh:mm")));

    // Everything lost but one order that was edited after the backup: that
    // one is newer than its copy and stays as it is.
    clearOrders();
    const QByteArray edited("{\"orderID\":\"A-2\",\"custName\":\"edited since\"}");
    // A day after the base time, while the copy of A-2 in the backup is only 3602 seconds after
    // it, so the file on disk is clearly the newer one.
    const QDateTime editedTime = m_fileTime.addDays(1);
    QVERIFY(writeOrder(QStringLiteral("A-2"), editedTime, edited));

    QCOMPARE(comms.restoreOrders(false), QString());
    QMap<QString, QDateTime> after = orderFiles();
    QCOMPARE(after.value(QStringLiteral("A-2")), editedTime);
    QCOMPARE(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("A-2")), edited);
    // A-2 is the one entry allowed to differ and was checked just above. With its old time put
    // back, one comparison covers all the others and also finds a file too many.
    after.insert(QStringLiteral("A-2"), before.value(QStringLiteral("A-2")));
    QCOMPARE(after, before);
    QCOMPARE(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("in/R-1")), QByteArray("{\"orderID\":\"R-1\"}"));
}

void TestBackupRestore::nothingToBackUp_data()
{
    QTest::addColumn<QString>("emptySetting");
    QTest::addColumn<bool>("onlyBackupCopies");
    QTest::addColumn<QString>("text");

    QTest::newRow("no account") << "regem_s" << false << "";
    QTest::newRow("no user") << "userID_s" << false << "";
    QTest::newRow("only copies in b/") << "" << true << "No orders to backup";
}

// In the two rows with an empty setting a real order A-1 is present, so the missing setting is the
// only reason left for sending nothing. The requests are cleared after CloudComms is built, so
// that only those of the backup count.
void TestBackupRestore::nothingToBackUp()
{
    QFETCH(QString, emptySetting);
    QFETCH(bool, onlyBackupCopies);
    QFETCH(QString, text);

    if (!emptySetting.isEmpty())
        Utils::settings->setValue(emptySetting, QString());
    QVERIFY(writeOrder(QStringLiteral("b/A-0-b"), m_fileTime));
    if (!onlyBackupCopies)
        QVERIFY(writeOrder(QStringLiteral("A-1"), m_fileTime));
    CloudComms comms;
    m_store.clearRequests();
    QCOMPARE(comms.backupOrders(), text);
    QVERIFY(m_store.requests().isEmpty());
    QVERIFY(!Utils::settings->contains(QStringLiteral("backuptm")));
}

// The rows sit on both sides of the limit: 25199 seconds since the last backup is too early, 25200
// is due. The same holds for an interval of 60 seconds with 59 and 60.
void TestBackupRestore::timerWaitsForTheInterval_data()
{
    QTest::addColumn<QVariant>("interval"); // invalid: the default
    QTest::addColumn<qint64>("sinceLast");
    QTest::addColumn<bool>("runs");

    QTest::newRow("a second early") << QVariant() << defaultInterval - 1 << false;
    QTest::newRow("on the interval") << QVariant() << defaultInterval << true;
    QTest::newRow("later") << QVariant() << defaultInterval + 600 << true;
    QTest::newRow("own interval, early") << QVariant(60) << qint64(59) << false;
    QTest::newRow("own interval, due") << QVariant(60) << qint64(60) << true;
}

void TestBackupRestore::timerWaitsForTheInterval()
{
    QFETCH(QVariant, interval);
    QFETCH(qint64, sinceLast);
    QFETCH(bool, runs);

    if (interval.isValid())
        Utils::settings->setValue(QStringLiteral("backupint"), interval);
    const qint64 last = Clock::now().toSecsSinceEpoch() - sinceLast;
    Utils::settings->setValue(QStringLiteral("backuptm"), last);
    QVERIFY(writeOrder(QStringLiteral("A-1"), m_fileTime));

    CloudComms comms;
    m_store.clearRequests();
    QCOMPARE(comms.backupOrders(true), QString());
    // The returned text is empty whether the backup ran or waited, so the uploads and the recorded
    // time tell the two apart.
    QCOMPARE(countRequests(m_store.requests(), QStringLiteral("PUT"), QStringLiteral("/bkup/anna/")), runs ? 2 : 0);
    QCOMPARE(Utils::settings->value(QStringLiteral("backuptm")).toLongLong(),
             runs ? Clock::now().toSecsSinceEpoch() : last);

    // Asked for on the settings page, a backup never waits.
    if (!runs)
        QCOMPARE(comms.backupOrders(false), QString());
}

void TestBackupRestore::refusedUploadIsReported()
{
    // The key ID stays the same and only the secret differs, so the store refuses the signature.
    Utils::settings->setValue(QStringLiteral("cloudCredentials_s"), credentialBlob(keyId, "not-the-secret"));
    QVERIFY(writeOrder(QStringLiteral("A-1"), m_fileTime));
    CloudComms comms;
    // init() removed backuptm, so this timed call has no interval to wait for and tries the upload
    // at once.
    const QString text = comms.backupOrders(true);
    QVERIFY2(text.startsWith(QStringLiteral("Access denied.")), qPrintable(text));
    // Not recorded as done: the next tick tries again.
    QVERIFY(!Utils::settings->contains(QStringLiteral("backuptm")));
    QVERIFY(!QFileInfo::exists(Utils::dataFolder + QStringLiteral("/tmp/logs.zip")));
}

void TestBackupRestore::noBackupToRestore_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("check") << true;
    QTest::newRow("restore") << false;
}

void TestBackupRestore::noBackupToRestore()
{
    QFETCH(bool, check);
    // A user for whom no test uploads a backup. The user is part of the object key, so the backups
    // of "anna" are not found.
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("nobody"));
    QVERIFY(writeOrder(QStringLiteral("A-1"), m_fileTime));
    const QMap<QString, QDateTime> before = orderFiles();
    CloudComms comms;
    QCOMPARE(comms.restoreOrders(check), QStringLiteral("No backup to restore"));
    QCOMPARE(orderFiles(), before);
}

void TestBackupRestore::hostileArchiveIsNotExtracted()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("hostile.zip"));
    // The ordinary entry comes first on purpose: if entries were written one by one until the bad
    // one, in/R-9 would already be on the disk. Its absence shows that the archive is refused as a
    // whole.
    QCOMPARE(TestSupport::runPython(QStringLiteral("import sys, zipfile\n"
                                                   "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                                   "z.writestr('in/R-9', '{\"orderID\":\"R-9\"}')\n"
                                                   "z.writestr('../escaped.txt', 'outside')\n"
                                                   "z.close()\n"),
                                    {zip}),
             0);
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/bkup/mallory/backup.zip"), TestSupport::readFile(zip)));
    Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("mallory"));

    CloudComms comms;
    const QString text = comms.restoreOrders(false);
    QVERIFY2(text.startsWith(QStringLiteral("Failed to extract")), qPrintable(text));
    QVERIFY(!QFileInfo::exists(Utils::dataFolder + QStringLiteral("/escaped.txt")));
    QVERIFY(!QFileInfo::exists(Utils::ordersFolder + QStringLiteral("in/R-9")));
}

void TestBackupRestore::fullDisk_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<int>("limit"); // -1: the archive fits, its extraction does not

    QTest::newRow("backup, no byte") << false << 0;
    QTest::newRow("backup, a few bytes") << false << 16;
    QTest::newRow("backup, part of the archive") << false << 200;
    QTest::newRow("restore, no byte") << true << 0;
    QTest::newRow("restore, a few bytes") << true << 16;
    QTest::newRow("restore, archive but not its extraction") << true << -1;
}

// A backup that cannot be written is a failure and nothing goes up; a restore
// that cannot be written is a failure and leaves every order whole. With
// room again the same step is done whole.
void TestBackupRestore::fullDisk()
{
    QFETCH(bool, restore);
    QFETCH(int, limit);

    // Large unpacked, small packed, and no two alike; one larger than the
    // writer's buffer and two smaller, which reach the disk only as the file
    // is put in place.
    QMap<QString, QByteArray> orders;
    for (const char *name : {"A-1", "A-2", "in/R-1"}) {
        const int notes = name[0] == 'A' ? 3000 : 20000;
        // The name is repeated after the long run of dots, so a file cut anywhere lacks its proper
        // end. A-1 comes to 3031 bytes.
        const QByteArray body = "{\"orderID\":\"" + QByteArray(name) + "\",\"notes\":\"" + QByteArray(notes, '.');
        orders.insert(QString::fromLatin1(name), body + QByteArray(name) + "\"}");
    }
    for (auto it = orders.cbegin(); it != orders.cend(); ++it)
        QVERIFY(writeOrder(it.key(), m_fileTime, it.value()));
    const QString orderKey = account + QStringLiteral("/bkup/anna/backup.zip");
    CloudComms comms;
    if (restore) {
        QCOMPARE(comms.backupOrders(false), QString());
        // The copies here are older than those in the backup, so a restore
        // writes every one of them.
        for (auto it = orders.cbegin(); it != orders.cend(); ++it)
            QVERIFY(writeOrder(it.key(), m_fileTime.addDays(-1), "{\"orderID\":\"older\"}"));
    } else {
        // Removes what an earlier test or row left under this key, so that the archive read at the
        // end can only come from this one.
        m_setup->remove(accountBucket, orderKey);
    }
    const QMap<QString, QDateTime> timesBefore = orderFiles();
    QMap<QString, QByteArray> bytesBefore;
    for (const QString &name : orders.keys())
        bytesBefore.insert(name, TestSupport::readFile(Utils::ordersFolder + name));
    const QByteArray backup = m_setup->get(accountBucket, orderKey);
    // Checks that the limit of the last row does what it is meant to. first() is A-1, among the
    // smallest orders: an archive of 900 bytes, say, gives a limit of 1000, which the archive fits
    // in and not one of the orders does.
    QVERIFY(!restore || backup.size() + 100 < orders.first().size());
    m_store.clearRequests();

    QString text;
    {
        // The limit ends with this block, so the checks and the second attempt below have room
        // again.
        FileSizeLimit full(rlim_t(limit < 0 ? backup.size() + 100 : limit));
        QVERIFY(full.isSet());
        text = restore ? comms.restoreOrders(false) : comms.backupOrders(false);
    }
    QVERIFY2(!text.isEmpty(), "a failure reported as done");
    // The listing takes in every file below the folder, so a partly written file left under
    // another name fails here as well.
    QCOMPARE(orderFiles(), timesBefore);
    for (const QString &name : orders.keys())
        QCOMPARE(TestSupport::readFile(Utils::ordersFolder + name), bytesBefore.value(name));
    if (!restore) {
        // Only the order archive is counted; an upload of the logs is not ruled out here.
        QCOMPARE(countRequests(m_store.requests(), QStringLiteral("PUT"), QStringLiteral("/bkup/anna/backup.zip")), 0);
        QVERIFY(!Utils::settings->contains(QStringLiteral("backuptm")));
        QCOMPARE(comms.backupOrders(false), QString());
        QCOMPARE(zipNames(m_setup->get(accountBucket, orderKey)), (QStringList{"A-1", "A-2", "in/R-1"}));
        return;
    }
    // The failed attempt left the older copies in place, so this restore has every order to write
    // again.
    QCOMPARE(comms.restoreOrders(false), QString());
    for (auto it = orders.cbegin(); it != orders.cend(); ++it)
        QCOMPARE(TestSupport::readFile(Utils::ordersFolder + it.key()), it.value());
}

VELA_TEST_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
