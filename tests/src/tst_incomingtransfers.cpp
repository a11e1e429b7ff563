/*
 * Puts order objects into the store through a client of its own, runs
 * CloudComms::asyncGetTransfers and compares what it left behind: the files in "in/", the objects
 * in the store and the asyncResult signals. The store, the user record and the fixed clock are set
 * up once and shared, while settings, order folders and the request log are reset before every
 * test function and data row. Objects in the store are not part of that reset, so a test whose
 * order stays there removes it at the end. Results are checked straight after the call with no
 * event loop in between, so the tests depend on the transfer being finished when it returns.
 */
#include "filesizelimit.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "utils.h"

#include <QSignalSpy>

// Orders that other users sent to this one, received from the S3-compatible
// store on loopback (s3rver, listing signed as the real service signs it).

using namespace AccountPeer;

namespace {

// Keys are built as account, "/xfer/", receiving user, order name. The account is in lower case
// here, and the row with a capitalised account expects the same key to be found.
const QString prefix = QStringLiteral("jo@example.com/xfer/anna/");

// An order document of exactly `size` bytes (blanks after the object).
QByteArray orderBody(const QString &id, int size)
{
    QByteArray body = "{\"orderID\":\"" + id.toUtf8() + "\"}";
    // The object takes 14 bytes plus the id, so "R-100" gives 19 bytes and a size of 80 adds 61
    // blanks. A smaller size cuts the object, which keeps the length exact but leaves invalid
    // JSON, and keeps the blank count below from going negative.
    if (body.size() > size)
        return body.left(size);
    return body + QByteArray(size - body.size(), ' ');
}

QString inPath(const QString &name)
{
    // The folder is joined without a separator, so Utils::ordersFolder has to end with a slash.
    return Utils::ordersFolder + QStringLiteral("in/") + name;
}

void removeFiles(const QString &folder)
{
    // Subfolders and hidden files are not listed, so clearing the orders folder leaves "in" and
    // its files alone; init() clears that one with a second call.
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

} // namespace

class TestIncomingTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void receive_data();
    void receive();
    void fullDisk_data();
    void fullDisk();
    void dailySignIn_data();
    void dailySignIn();
    void nothingWaitingSaysNothing();
    void withoutCredentialsSaysWhy();
    void jobReceives();

private:
    // Declared before m_store and therefore destroyed after it, so the folder outlives the peer
    // that was started on it.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    QScopedPointer<Store> m_setup;
    // The time is taken once, so dates computed in a test and dates read through Clock agree even
    // if midnight passes during the run.
    FixedClock m_clock{QDateTime::currentDateTime()};
};

void TestIncomingTransfers::initTestCase()
{
    Utils::init();
    Clock::install(&m_clock);
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_store, m_storeDir.path(),
                       {QStringLiteral("--like-service"), QStringLiteral("yes")}));
    // The proxy is set before the first Store request below, which has to reach the loopback peer.
    m_store.useAsProxy();
    m_setup.reset(new Store);
    // The daily sign-in requests this record. There is none for "nobody", which is what makes the
    // failing row of dailySignIn fail.
    QVERIFY(m_setup->put(accountBucket, account + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith")));
}

void TestIncomingTransfers::cleanupTestCase()
{
    // Clock holds a pointer to a member of this object, so it is taken back before the object goes
    // away.
    Clock::install(nullptr);
    m_setup.reset();
    m_store.stop();
    LoopbackPeer::clearProxy();
}

void TestIncomingTransfers::init()
{
    configure();
    Utils::settings->setValue(QStringLiteral("cfg_chk"), Clock::now().toSecsSinceEpoch() + 3600);
    // A sign-in dated today keeps the daily sign-in request out of the tests that are not about
    // it; nothingWaitingSaysNothing counts on that.
    Utils::settings->setValue(QStringLiteral("postcheck"), Clock::now().date());
    // receive() sets this per row, and a value left at true would switch archiving on for later
    // tests.
    Utils::settings->remove(QStringLiteral("cld_b"));
    removeFiles(Utils::ordersFolder);
    removeFiles(Utils::ordersFolder + QStringLiteral("in"));
    m_store.useAsProxy();
    m_store.clearRequests();
}

void TestIncomingTransfers::receive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inProgress"); // an order of that name in the orders folder
    QTest::addColumn<QByteArray>("received"); // already in "in/" under the stored name
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("typedAccount");
    QTest::addColumn<QString>("stored"); // name in "in/"; empty: nothing written
    QTest::addColumn<bool>("leftInCloud");

    const QString acct = account;
    QTest::newRow("new name") << "R-100" << 80 << false << QByteArray() << false << acct << "R-100" << false;
    // An order of the same name in the orders folder makes the received one land under the name
    // with "-i" added, so A-1 becomes A-1-i.
    QTest::newRow("name of an order in progress")
        << "A-1" << 80 << true << QByteArray() << false << acct << "A-1-i" << false;
    // A name that starts as a lower-case hexadecimal identifier is kept although an order of that
    // name is in progress; the rows below mark out what counts as one.
    QTest::newRow("name with an identifier")
        << "1a2b3c4d-5e6f-4a1b" << 80 << true << QByteArray() << false << acct << "1a2b3c4d-5e6f-4a1b" << false;
    QTest::newRow("upper-case hexadecimal is no identifier")
        << "1A2B3C4D-5E6F" << 80 << true << QByteArray() << false << acct << "1A2B3C4D-5E6F-i" << false;
    QTest::newRow("whole identifier of decimal digits")
        << "12345678-1234-1234-1234-123456789012" << 80 << true << QByteArray() << false << acct
        << "12345678-1234-1234-1234-123456789012" << false;
    // Twelve digits are what the own numbering makes: an order of that
    // number is worked on here and must not be taken over.
    QTest::newRow("own number of twelve digits")
        << "202603151234" << 80 << true << QByteArray() << false << acct << "202603151234-i" << false;
    QTest::newRow("eight and four decimal digits")
        << "12345678-1234" << 80 << true << QByteArray() << false << acct << "12345678-1234-i" << false;
    QTest::newRow("identifier inside the name")
        << "R-1a2b3c4d5e6f" << 80 << true << QByteArray() << false << acct << "R-1a2b3c4d5e6f-i" << false;
    QTest::newRow("received again replaces") << "R-101" << 80 << false << QByteArray("{\"orderID\":\"old\"}") << false
                                             << acct << "R-101" << false;
    QTest::newRow("archived") << "R-200" << 80 << false << QByteArray() << true << acct << "R-200" << false;
    // The archive key follows the name in "in/", not the name in the cloud: A-2 is archived as
    // A-2-i.
    QTest::newRow("archived under its stored name")
        << "A-2" << 80 << true << QByteArray() << true << acct << "A-2-i" << false;
    QTest::newRow("account typed with capitals")
        << "R-400" << 80 << false << QByteArray() << false << "Jo@Example.COM" << "R-400" << false;
    // The boundary of the size rule: 50 bytes count as received and the object is deleted. One
    // byte less is still written if no such file exists, but the object stays and no result is
    // signalled.
    QTest::newRow("50 bytes") << "R-500" << 50 << false << QByteArray() << false << acct << "R-500" << false;
    QTest::newRow("49 bytes") << "R-300" << 49 << false << QByteArray() << false << acct << "R-300" << true;
    QTest::newRow("49 bytes never replace a received order")
        << "R-301" << 49 << false << QByteArray("{\"orderID\":\"R-301\",\"custName\":\"kept\"}") << false << acct
        << "" << true;
    // Backslashes and dots could lead out of "in/", so nothing is written and the order stays in
    // the cloud.
    QTest::newRow("name that is no plain file name")
        << "evil\\..\\x" << 80 << false << QByteArray() << false << acct << "" << true;
}

void TestIncomingTransfers::receive()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(bool, inProgress);
    QFETCH(QByteArray, received);
    QFETCH(bool, archive);
    QFETCH(QString, typedAccount);
    QFETCH(QString, stored);
    QFETCH(bool, leftInCloud);

    Utils::settings->setValue(QStringLiteral("regem_s"), typedAccount);
    Utils::settings->setValue(QStringLiteral("cld_b"), archive);
    const QByteArray body = orderBody(name, size);
    const QString key = prefix + name;
    QVERIFY(m_setup->put(accountBucket, key, body));
    const QByteArray inProgressBody("{\"orderID\":\"being worked on\"}");
    if (inProgress)
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + name, inProgressBody));
    // Rows that expect nothing written have no stored name, so the file that must survive is the
    // one under the cloud name.
    const QString receivedName = stored.isEmpty() ? name : stored;
    if (!received.isEmpty() && Utils::isSafePathElement(receivedName))
        QVERIFY(TestSupport::writeFile(inPath(receivedName), received));

    CloudComms comms;
    // The spy has to be connected before the call, as the signals arrive while it runs.
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    comms.asyncGetTransfers();

    if (stored.isEmpty()) {
        QCOMPARE(results.count(), 0);
        if (!received.isEmpty())
            QCOMPARE(TestSupport::readFile(inPath(receivedName)), received);
        else
            QVERIFY(QDir(Utils::ordersFolder + QStringLiteral("in")).entryList(QDir::Files).isEmpty());
    } else {
        QCOMPARE(TestSupport::readFile(inPath(stored)), body);
        // An order left in the cloud is not reported, even when its bytes were written (the
        // 49-byte row R-300). For a completed one the single result carries an empty text.
        QCOMPARE(results.count(), leftInCloud ? 0 : 1);
        if (!leftInCloud)
            QCOMPARE(results.at(0).at(0).toString(), QString());
    }
    // Whatever name the received order gets, the order being worked on keeps its bytes.
    if (inProgress)
        QCOMPARE(TestSupport::readFile(Utils::ordersFolder + name), inProgressBody);

    int code = -1;
    const QByteArray inCloud = m_setup->get(accountBucket, key, &code);
    // A code of 0 means the object was found, so this checks both directions: kept when expected,
    // gone otherwise.
    QCOMPARE(code == 0, leftInCloud);
    if (leftInCloud)
        QCOMPARE(inCloud, body);
    const QString archiveKey = account + QStringLiteral("/a/") + stored;
    const QByteArray archived = m_setup->get(accountBucket, archiveKey, &code);
    QCOMPARE(code == 0, archive && !stored.isEmpty());
    if (archive)
        QCOMPARE(archived, body);
    // The 49-byte and unsafe-name rows leave their object behind, and the next listing under this
    // prefix would pick it up again.
    m_setup->remove(accountBucket, key);
    m_setup->remove(accountBucket, archiveKey);
}

// A full disk while a transfer is received: the order stays in the cloud
// for the next run, an order already received under its name keeps its
// bytes and no cut-off file lands in "in/"; with space back it comes whole.
void TestIncomingTransfers::fullDisk_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("received");
    const QByteArray old("{\"orderID\":\"R-600\",\"custName\":\"received before\"}");
    QTest::newRow("nothing fits") << 0 << QByteArray();
    QTest::newRow("a few bytes") << 3 << QByteArray();
    QTest::newRow("inside the order file") << 40 << QByteArray();
    // The old file has 48 bytes and the new order 80, so a limit of 60 has room for the old
    // content but stops the new one partway.
    QTest::newRow("inside the order file, received before") << 60 << old;
}

void TestIncomingTransfers::fullDisk()
{
    QFETCH(int, limit);
    QFETCH(QByteArray, received);
    Utils::settings->setValue(QStringLiteral("regem_s"), account);
    const QByteArray body = orderBody(QStringLiteral("R-600"), 80);
    const QString key = prefix + QStringLiteral("R-600");
    QVERIFY(m_setup->put(accountBucket, key, body));
    if (!received.isEmpty())
        QVERIFY(TestSupport::writeFile(inPath(QStringLiteral("R-600")), received));
    // Hidden files are listed too, so a leftover temporary file would show up as a difference.
    const QStringList before = QDir(Utils::ordersFolder + QStringLiteral("in")).entryList(QDir::Files | QDir::Hidden);

    CloudComms comms;
    {
        // The limit is lifted at the end of this block; it covers the transfer alone, not the
        // fixture written above or the retry below.
        FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.isSet());
        comms.asyncGetTransfers();
    }
    QCOMPARE(QDir(Utils::ordersFolder + QStringLiteral("in")).entryList(QDir::Files | QDir::Hidden), before);
    if (!received.isEmpty())
        QCOMPARE(TestSupport::readFile(inPath(QStringLiteral("R-600"))), received);
    int code = -1;
    QCOMPARE(m_setup->get(accountBucket, key, &code), body);

    // The same CloudComms object is used again, so a failed run must not keep it from receiving
    // the order later.
    comms.asyncGetTransfers();
    QCOMPARE(TestSupport::readFile(inPath(QStringLiteral("R-600"))), body);
    m_setup->get(accountBucket, key, &code);
    QVERIFY(code != 0);
}

void TestIncomingTransfers::dailySignIn_data()
{
    QTest::addColumn<int>("daysSinceSignIn"); // -1: never signed in
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("signsIn");
    QTest::addColumn<QString>("failure"); // empty: the transfer is received

    QTest::newRow("signed in today") << 0 << "anna" << false << "";
    QTest::newRow("signed in yesterday") << 1 << "anna" << true << "";
    QTest::newRow("never signed in") << -1 << "anna" << true << "";
    QTest::newRow("sign-in fails") << 1 << "nobody" << true << "Unknown user ID.";
}

void TestIncomingTransfers::dailySignIn()
{
    QFETCH(int, daysSinceSignIn);
    QFETCH(QString, user);
    QFETCH(bool, signsIn);
    QFETCH(QString, failure);

    // For -1 this gives tomorrow, but that row removes the setting and never compares against this
    // date.
    const QDate lastSignIn = Clock::now().date().addDays(-daysSinceSignIn);
    if (daysSinceSignIn < 0)
        Utils::settings->remove(QStringLiteral("postcheck"));
    else
        Utils::settings->setValue(QStringLiteral("postcheck"), lastSignIn);
    Utils::settings->setValue(QStringLiteral("userID_s"), user);
    const QString key = QStringLiteral("jo@example.com/xfer/%1/S-1").arg(user);
    const QByteArray body = orderBody(QStringLiteral("S-1"), 120);
    QVERIFY(m_setup->put(accountBucket, key, body));

    CloudComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    // Cleared after the put, so the count below covers requests made by the transfer run.
    m_store.clearRequests();
    comms.asyncGetTransfers();

    QCOMPARE(countRequests(m_store.requests(), QStringLiteral("GET"), QStringLiteral("/uids/") + user), signsIn ? 1 : 0);
    // One result either way: the received order, or the failed sign-in that stopped it.
    QCOMPARE(results.count(), 1);
    int code = -1;
    m_setup->get(accountBucket, key, &code);
    if (failure.isEmpty()) {
        // Only this transfer's outcome is reported, not the sign-in's.
        QCOMPARE(results.at(0).at(0).toString(), QString());
        QCOMPARE(TestSupport::readFile(inPath(QStringLiteral("S-1"))), body);
        QVERIFY(code != 0);
        QCOMPARE(Utils::settings->value(QStringLiteral("postcheck")).toDate(), Clock::now().date());
    } else {
        QVERIFY2(results.at(0).at(0).toString().startsWith(failure), qPrintable(results.at(0).at(0).toString()));
        QVERIFY(!QFileInfo::exists(inPath(QStringLiteral("S-1"))));
        QCOMPARE(code, 0);
        // A failed sign-in leaves the old date in place, so it is not taken for today's sign-in.
        QCOMPARE(Utils::settings->value(QStringLiteral("postcheck")).toDate(), lastSignIn);
        m_setup->remove(accountBucket, key);
    }
}

void TestIncomingTransfers::nothingWaitingSaysNothing()
{
    CloudComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    m_store.clearRequests();
    comms.asyncGetTransfers();
    QCOMPARE(results.count(), 0);
    // One listing, nothing else.
    const QList<QJsonObject> requests = m_store.requests();
    QCOMPARE(requests.size(), 1);
    // The prefix is percent-encoded in the request, slashes included, so the URL is decoded before
    // the comparison.
    QVERIFY(QUrl::fromPercentEncoding(requests.first().value(QStringLiteral("url")).toString().toUtf8())
                .contains(QStringLiteral("prefix=") + prefix));
}

void TestIncomingTransfers::withoutCredentialsSaysWhy()
{
    Utils::settings->remove(QStringLiteral("cloudCredentials_s"));
    CloudComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    m_store.clearRequests();
    comms.asyncGetTransfers();
    QCOMPARE(results.count(), 1);
    QVERIFY2(results.at(0).at(0).toString().startsWith(QStringLiteral("Security file decrypt failure")),
             qPrintable(results.at(0).at(0).toString()));
    // The failure is reported before anything is sent, not after a refused request.
    QVERIFY(m_store.requests().isEmpty());
}

void TestIncomingTransfers::jobReceives()
{
    const QByteArray first = orderBody(QStringLiteral("J-1"), 90);
    const QByteArray second = orderBody(QStringLiteral("J-2"), 95);
    QVERIFY(m_setup->put(accountBucket, prefix + QStringLiteral("J-1"), first));
    QVERIFY(m_setup->put(accountBucket, prefix + QStringLiteral("J-2"), second));
    CloudComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    comms.asyncGetTransfers();
    // One call takes both waiting orders and signals one result for each. Their ids and sizes (90
    // and 95) differ, so swapped contents would be noticed.
    QCOMPARE(results.count(), 2);
    QCOMPARE(TestSupport::readFile(inPath(QStringLiteral("J-1"))), first);
    QCOMPARE(TestSupport::readFile(inPath(QStringLiteral("J-2"))), second);
}

VELA_TEST_MAIN(TestIncomingTransfers)
#include "tst_incomingtransfers.moc"
