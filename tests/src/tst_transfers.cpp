/*
 * These tests run the transfer, posting and partner-mail code of CloudComms end to end and check
 * what really left the machine. The two peers and the order object are set up once and shared,
 * while init() puts settings, folders and recorded requests back before every test and data row. A
 * test writes order files into "xfer/" or "post/", calls transferOrder(), sendOrders() or
 * sendPartnerQuote(), and then compares the return value, lastMessage(), the asyncResult signals,
 * the files on disk and what the peers received. Objects in the store outlive a test, so tests
 * that expect an upload to be absent remove their key first.
 */
#include "filesizelimit.h"
#include "mailpeer.h"
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "utils.h"
#include "velaorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

// Outgoing transfers against the S3-compatible store on loopback (s3rver)
// and partner requests against the loopback mail service
// (tests/peers/mailpeer.py), which parses the form with Python's email
// parser.

using namespace AccountPeer;

namespace {

// The account as the user typed it: the receiver lists its transfer folder
// in lower case, so the sender must file it there.
const QString typedAccount = QStringLiteral("Jo@Example.COM");
const QString mailDomainForTest = QStringLiteral("mg.transfers.test");
// Serves both as a setting and as the requester argument; partnerQuote() expects it again in the
// subject, the "From:" line and the attachment name.
const QString requester = QStringLiteral("shop@example.com");

// Gives the tests access to inherited members, so a quote's HTML can be put in directly instead of
// being produced from an order.
class TransferComms : public CloudComms
{
public:
    // Tests that only call transferOrder() pass no order object; posting and partner requests get
    // the shared m_order.
    explicit TransferComms(VelaOrder *order = nullptr) : CloudComms(order) {}
    void setQuoteHtml(const QString &html) { m_quoteHtml = html; }
    void setLastMessage(const QString &text) { m_lastMessage = text; }
};

// The folder is joined without a separator, so Utils::ordersFolder must be set, and end in one,
// before this is called.
QString xfer(const QString &name)
{
    return Utils::ordersFolder + QStringLiteral("xfer/") + name;
}

// Where an order is filed once its upload went through; a directory of the same name here is how
// the tests make that last step fail.
QString posted(const QString &name)
{
    return Utils::ordersFolder + QStringLiteral("posted/") + name;
}

// QJsonObject keeps its keys sorted, so the bytes start with "custName" whatever the order of
// insertion. fullDisk() relies on that when it changes the start of the text.
QByteArray orderBytes(const QString &id, const QVariant &xto)
{
    QJsonObject doc{{QStringLiteral("orderID"), id},
                    {QStringLiteral("date"), QStringLiteral("2026-12-01 10:00:00")},
                    {QStringLiteral("custName"), QStringLiteral("Ann Lee")}};
    // An invalid variant leaves the key out altogether, which is not the same as an order with an
    // empty "xto".
    if (xto.isValid())
        doc.insert(QStringLiteral("xto"), xto.toString());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QList<QJsonObject> requestsFor(const QList<QJsonObject> &requests, const QString &method, const QString &keyPart)
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : requests) {
        if (r.value(QStringLiteral("method")).toString() == method
            && QUrl::fromPercentEncoding(r.value(QStringLiteral("url")).toString().toUtf8()).contains(keyPart))
            found.append(r);
    }
    return found;
}

using Part = MailPeer::Part;

} // namespace

// Members are destroyed in reverse order, so the store's directory, declared first, is still there
// while the store object goes.
class TestTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void transfersInNameOrder();
    void unusableTargetsArePassedOver();
    void leftoverSaveFileIsNotTransferred();
    void failures_data();
    void failures();
    void fullDisk_data();
    void fullDisk();
    void postingPushesTransfersFirst();
    void failedTransferStopsPosting();
    void partnerQuote_data();
    void partnerQuote();

private:
    QList<QList<Part>> mails();

    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    // A second way into the same store, used to plant and read objects without going through the
    // code under test. It is created after the store has started and dropped before it stops.
    QScopedPointer<Store> m_setup;
    MailPeer m_mail;
    QObject m_modelsParent;
    // Built once with its models. partnerQuote() loads a fresh P-1 into it for every row, so no
    // test may count on what an earlier one left there.
    VelaOrder *m_order = nullptr;
    // The store checks the signature's expiry against its own clock.
    FixedClock m_clock{QDateTime::currentDateTime()};
};

// Runs once. The settings and folders from Utils::init() are needed by everything after it, and
// the store must be running before the user record can be put into it.
void TestTransfers::initTestCase()
{
    Utils::init();
    // Time stands still from here on, so "today" in a test and the date the code stores agree even
    // when the run passes midnight.
    Clock::install(&m_clock);
    QVERIFY(m_storeDir.isValid());
    QVERIFY(startStore(m_store, m_storeDir.path()));
    m_store.useAsProxy();
    m_setup.reset(new Store);
    QVERIFY(m_setup->put(accountBucket, typedAccount + QStringLiteral("/uids/anna"), userRecord("7:Anna Smith")));

    QVERIFY(m_mail.start(mailDomainForTest, QStringLiteral("mail-credential"), 200));

    m_order = new VelaOrder(this);
    m_order->createModels(nullptr, &m_modelsParent);
}

// The clock is a member of this object, so it is uninstalled before the object can go away; the
// proxy setting is cleared as well because it would point at a stopped store.
void TestTransfers::cleanupTestCase()
{
    Clock::install(nullptr);
    m_setup.reset();
    m_store.stop();
    m_mail.stop();
    LoopbackPeer::clearProxy();
}

// Runs before every test and every data row, so a setting changed by one row, such as a wrong
// secret, does not reach the next.
void TestTransfers::init()
{
    configure();
    AppSettings *s = Utils::settings;
    s->setValue(QStringLiteral("regem_s"), typedAccount);
    // Without this date the next transfer has to sign in first. Tests that are not about the
    // sign-in set it to today and so skip that request.
    s->remove(QStringLiteral("postcheck"));
    s->setValue(QStringLiteral("mgurl"), m_mail.messagesUrl());
    // The update check that every new job object runs is not part of these tests.
    s->setValue(QStringLiteral("cfg_chk"), Clock::now().toSecsSinceEpoch() + 3600);
    // Directories are listed too, because the failure tests plant one such as
    // "posted/D-1/in-the-way" where a file should go.
    for (const QString &folder : {QStringLiteral("xfer/"), QStringLiteral("posted/"), QStringLiteral("post/")}) {
        QDir dir(Utils::ordersFolder + folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            // An entry is either a directory or a file, so one of these two calls does the work
            // and the other finds nothing to remove.
            QDir(dir.filePath(name)).removeRecursively();
            QFile::remove(dir.filePath(name));
        }
    }
    m_store.useAsProxy();
    // Both request logs are emptied last, so the counts in a test cover only its own traffic.
    m_store.clearRequests();
    m_mail.reset();
}

// One inner list per mail the service received, refused ones included, each with the form parts in
// the order they were sent.
QList<QList<Part>> TestTransfers::mails()
{
    QList<QList<Part>> result;
    for (const QJsonValue &request : m_mail.requests())
        result.append(MailPeer::partsOf(request.toObject()));
    return result;
}

// One call transfers one order. With two waiting the calls return 2, then 1, then 0 when nothing
// is left. B-100 is written first and would also come first by character code, so only a sort that
// ignores case passes.
void TestTransfers::transfersInNameOrder()
{
    // In name order ignoring case "a-200" goes before "B-100".
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("B-100")), orderBytes(QStringLiteral("B-100"), "bob")));
    // "BoB" must end up in the same "bob" folder as the other order, since the receiver looks in
    // lower case.
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("a-200")), orderBytes(QStringLiteral("a-200"), "BoB")));
    TransferComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);

    // signIns counts the reads of the user record: one in the first call, none later, because the
    // first call stores today's date in "postcheck".
    struct Step
    {
        QString name;
        int result;
        int signIns;
    };
    const Step steps[] = {{QStringLiteral("a-200"), 2, 1}, {QStringLiteral("B-100"), 1, 0}, {QString(), 0, 0}};
    for (const Step &step : steps) {
        // Cleared for each step, so the counts belong to this call alone.
        m_store.clearRequests();
        QCOMPARE(comms.transferOrder(), step.result);
        QCOMPARE(comms.lastMessage(), QString());
        const QList<QJsonObject> requests = m_store.requests();
        QCOMPARE(requestsFor(requests, "GET", QStringLiteral("/uids/anna")).size(), step.signIns);
        // The row without a name is the call that finds an empty folder; it must not contact the
        // store at all.
        if (step.name.isEmpty()) {
            QVERIFY(requests.isEmpty());
            continue;
        }
        const QString key = QStringLiteral("jo@example.com/xfer/bob/") + step.name;
        const QList<QJsonObject> puts = requestsFor(requests, "PUT", key);
        QCOMPARE(puts.size(), 1);
        const QJsonObject headers = puts.first().value(QStringLiteral("headers")).toObject();
        QCOMPARE(headers.value(QStringLiteral("x-amz-tagging")).toString(), QStringLiteral("30day"));
        QVERIFY(!headers.contains(QStringLiteral("x-amz-acl")));
        QVERIFY(!QFileInfo::exists(xfer(step.name)));
        // The order has left "xfer/" by now, so the filed copy is what the uploaded bytes are held
        // against.
        QCOMPARE(m_setup->get(accountBucket, key), TestSupport::readFile(posted(step.name)));
    }
    // A transfer that works reports through its return value only; the signal is kept for problems
    // and for the end of a posting.
    QCOMPARE(results.count(), 0);
    QCOMPARE(Utils::settings->value(QStringLiteral("postcheck")).toDate(), Clock::now().date());
}

// Of seven files only c-4 names a usable user. The others have broken JSON, no target, a blank in
// the name, or a target with "..", "/" or "\\" that could lead out of the user's own folder in the
// key.
void TestTransfers::unusableTargetsArePassedOver()
{
    Utils::settings->setValue(QStringLiteral("postcheck"), Clock::now().date());
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-0")), "{\"orderID\":\"c-0\",\"xto\":"));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-1")), orderBytes(QStringLiteral("c-1"), QVariant())));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-2")), orderBytes(QStringLiteral("c-2"), "bob/../carl")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-3")), orderBytes(QStringLiteral("c-3"), "bob smith")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-4")), orderBytes(QStringLiteral("c-4"), "Carl")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-5")), orderBytes(QStringLiteral("c-5"), "..")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("c-6")), orderBytes(QStringLiteral("c-6"), "bob\\..\\carl")));
    TransferComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);

    // c-0 to c-3 are passed over silently, c-4 goes, and the result is 1 although c-5 and c-6
    // still wait: files that cannot go are not counted.
    QCOMPARE(comms.transferOrder(), 1);
    QCOMPARE(results.count(), 0);
    QVERIFY(QFileInfo::exists(posted(QStringLiteral("c-4"))));
    QVERIFY(!m_setup->get(accountBucket, QStringLiteral("jo@example.com/xfer/carl/c-4")).isEmpty());

    // Only the call that has nothing left to send reports, with one signal naming all six files.
    // lastMessage() stays empty and the result is 0, so this is a notice and not a failure.
    QCOMPARE(comms.transferOrder(), 0);
    QCOMPARE(comms.lastMessage(), QString());
    QCOMPARE(results.count(), 1);
    const QString text = results.at(0).at(0).toString();
    for (const char *name : {"c-0", "c-1", "c-2", "c-3", "c-5", "c-6"}) {
        QVERIFY2(text.contains(QLatin1String(name)), qPrintable(text));
        // Passed over means left in place, so the user can still correct the target.
        QVERIFY(QFileInfo::exists(xfer(QLatin1String(name))));
    }
    QCOMPARE(requestsFor(m_store.requests(), "PUT", QStringLiteral("/xfer/")).size(), 1);
}

// What a save cut short leaves beside an order ("<ID>.XXXXXX", a whole copy)
// is no order: it is not sent to the user it names.
void TestTransfers::leftoverSaveFileIsNotTransferred()
{
    Utils::settings->setValue(QStringLiteral("postcheck"), Clock::now().date());
    // Ignoring case, this name sorts before "B-100", so if it counted as an order the first call
    // would pick it up.
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("a-200.bJzltN")), orderBytes(QStringLiteral("a-200"), "bob")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("B-100")), orderBytes(QStringLiteral("B-100"), "bob")));
    TransferComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);

    QCOMPARE(comms.transferOrder(), 1);
    // Unlike a file with an unusable target, the leftover is not even reported: there is no signal
    // when the folder has no more orders.
    QCOMPARE(comms.transferOrder(), 0);
    QCOMPARE(results.count(), 0);
    QVERIFY(QFileInfo::exists(posted(QStringLiteral("B-100"))));
    QVERIFY(QFileInfo::exists(xfer(QStringLiteral("a-200.bJzltN"))));
    QVERIFY(!QFileInfo::exists(posted(QStringLiteral("a-200.bJzltN"))));
    const QList<QJsonObject> puts = requestsFor(m_store.requests(), "PUT", QStringLiteral("/xfer/"));
    QCOMPARE(puts.size(), 1);
    QVERIFY(requestsFor(puts, "PUT", QStringLiteral("/xfer/bob/B-100")).size() == 1);
}

// The rows stop the transfer at three points. The uploaded column tells whether the object is in
// the store afterwards, which is so only when the upload worked and the filing failed.
void TestTransfers::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<bool>("uploaded");

    QTest::newRow("upload refused") << "wrong secret" << "Access denied." << false;
    QTest::newRow("sign-in fails") << "unknown user" << "Unknown user ID." << false;
    QTest::newRow("move to posted fails") << "posted blocked" << "Failed to move order to posted D-1" << true;
}

// Whatever the point of failure, the result is -1, one signal carries the same text as
// lastMessage(), and the order stays in "xfer/" unchanged.
void TestTransfers::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, messagePart);
    QFETCH(bool, uploaded);

    const QDate yesterday = Clock::now().date().addDays(-1);
    // Yesterday's date forces the sign-in in the one row that tests it; the other rows must get
    // past it to reach their own fault.
    Utils::settings->setValue(QStringLiteral("postcheck"), fault == "unknown user" ? yesterday : Clock::now().date());
    // Only anna has a record in the store, so the lookup for this user finds nothing.
    if (fault == "unknown user")
        Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("nobody"));
    // The key ID stays right and only the secret differs, so the store refuses the signature of
    // the upload.
    if (fault == "wrong secret")
        Utils::settings->setValue(QStringLiteral("cloudCredentials_s"), credentialBlob(keyId, "not-the-secret"));
    // A directory with something in it takes the place of the target file, so the order cannot be
    // moved there.
    if (fault == "posted blocked")
        QVERIFY(QDir().mkpath(posted(QStringLiteral("D-1")) + QStringLiteral("/in-the-way")));
    const QString key = QStringLiteral("jo@example.com/xfer/dora/D-1");
    // A copy left from an earlier test would make a refused upload look like a successful one.
    m_setup->remove(accountBucket, key);
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("D-1")), orderBytes(QStringLiteral("D-1"), "dora")));
    const QByteArray before = TestSupport::readFile(xfer(QStringLiteral("D-1")));

    TransferComms comms;
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    QCOMPARE(comms.transferOrder(), -1);
    QVERIFY2(comms.lastMessage().contains(QStringLiteral("D-1")), qPrintable(comms.lastMessage()));
    QVERIFY2(comms.lastMessage().contains(messagePart), qPrintable(comms.lastMessage()));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), comms.lastMessage());

    // The order waits in "xfer/" for the next run.
    QCOMPARE(TestSupport::readFile(xfer(QStringLiteral("D-1"))), before);
    // The get sets code to 0 when the object is there, which is compared with what the row
    // expects.
    int code = -1;
    m_setup->get(accountBucket, key, &code);
    QCOMPARE(code == 0, uploaded);
    // A failed sign-in must not move the date on, or the next run would skip the check.
    QCOMPARE(Utils::settings->value(QStringLiteral("postcheck")).toDate(),
             fault == "unknown user" ? yesterday : Clock::now().date());
}

// A full disk before the upload: nothing leaves, the order waits in
// "xfer/" with its bytes, and the message says why. Nothing is uploaded
// that could not then be filed under posted, so the receiver never gets it
// twice. With space back the same transfer goes and is filed.
void TestTransfers::fullDisk_data()
{
    QTest::addColumn<bool>("asWritten"); // as the order object writes it, so nothing rewrites it first
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("messagePart");
    // In the first three rows the backup copy is the first thing written, so it fails whether no
    // byte fits or 20 do. The last row fails one step earlier, when the order file itself has to
    // be rewritten.
    QTest::newRow("nothing fits") << true << 0 << "was not transferred: Failed to copy backup";
    QTest::newRow("a few bytes") << true << 3 << "was not transferred: Failed to copy backup";
    QTest::newRow("inside the order file") << true << 20 << "was not transferred: Failed to copy backup";
    QTest::newRow("a file to rewrite first") << false << 0 << "could not be prepared for the transfer (the order file could not be written: ";
}

// Runs one transfer with file sizes capped and then repeats it without the cap, on the same object
// and file, to show that the failure left nothing behind that blocks a retry.
void TestTransfers::fullDisk()
{
    QFETCH(bool, asWritten);
    QFETCH(int, limit);
    QFETCH(QString, messagePart);
    Utils::settings->setValue(QStringLiteral("postcheck"), Clock::now().date());
    const QString key = QStringLiteral("jo@example.com/xfer/dora/D-2");
    m_setup->remove(accountBucket, key);
    // A backup from an earlier row would spoil the later check that the failed attempt left none.
    QFile::remove(Utils::ordersFolder + QStringLiteral("b/D-2-b"));
    QByteArray bytes = orderBytes(QStringLiteral("D-2"), "dora");
    // A blank after the brace leaves the JSON equal but the bytes different from what the order
    // object writes, which makes the transfer rewrite the file first.
    if (!asWritten)
        bytes.replace("{\"custName\"", "{ \"custName\"");
    // Makes sure the cap falls well inside the file: a limit of 20 needs more than 40 bytes, and
    // this order has about 80.
    QVERIFY(bytes.size() > limit * 2);
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("D-2")), bytes));

    TransferComms comms;
    {
        // The cap lasts only to the end of this block, so the checks and the second transfer run
        // with space again.
        FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.isSet());
        QCOMPARE(comms.transferOrder(), -1);
    }
    QVERIFY2(comms.lastMessage().contains(messagePart) && comms.lastMessage().contains(QStringLiteral("D-2")),
             qPrintable(comms.lastMessage()));
    QCOMPARE(TestSupport::readFile(xfer(QStringLiteral("D-2"))), bytes);
    QVERIFY(!QFileInfo::exists(posted(QStringLiteral("D-2"))));
    // Not even a part of the backup may remain, since a cut copy could later be taken for a good
    // one.
    QVERIFY(!QFileInfo::exists(Utils::ordersFolder + QStringLiteral("b/D-2-b")));
    QVERIFY(requestsFor(m_store.requests(), "PUT", QStringLiteral("/xfer/dora/D-2")).isEmpty());

    QCOMPARE(comms.transferOrder(), 1);
    QVERIFY(!QFileInfo::exists(xfer(QStringLiteral("D-2"))));
    QVERIFY(QFileInfo::exists(posted(QStringLiteral("D-2"))));
    // Compared as JSON and not as bytes, because the row with the extra blank is rewritten before
    // it is uploaded.
    QCOMPARE(QJsonDocument::fromJson(m_setup->get(accountBucket, key)).object(), QJsonDocument::fromJson(bytes).object());
}

// A single sendOrders() call sends all waiting transfers, not just one. E-2 names no user and must
// neither stop e-3, which sorts after it, nor turn the run into a failure.
void TestTransfers::postingPushesTransfersFirst()
{
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("E-1")), orderBytes(QStringLiteral("E-1"), "bob")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("E-2")), orderBytes(QStringLiteral("E-2"), QVariant())));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("e-3")), orderBytes(QStringLiteral("e-3"), "carl")));
    TransferComms comms(m_order);
    QSignalSpy results(&comms, &CloudComms::asyncResult);

    QVERIFY2(comms.sendOrders(), qPrintable(comms.lastMessage()));
    QVERIFY(QFileInfo::exists(posted(QStringLiteral("E-1"))));
    QVERIFY(QFileInfo::exists(posted(QStringLiteral("e-3"))));
    QVERIFY(QFileInfo::exists(xfer(QStringLiteral("E-2"))));
    QVERIFY(!m_setup->get(accountBucket, QStringLiteral("jo@example.com/xfer/bob/E-1")).isEmpty());
    QVERIFY(!m_setup->get(accountBucket, QStringLiteral("jo@example.com/xfer/carl/e-3")).isEmpty());
    // The file that cannot go is reported; the clean run still ends as one.
    QCOMPARE(results.count(), 2);
    // The order of the signals matters: first the notice about E-2, then the empty text that marks
    // a clean end.
    QVERIFY(results.at(0).at(0).toString().contains(QStringLiteral("E-2")));
    QCOMPARE(results.at(1).at(0).toString(), QString());
}

// A transfer that fails ends the run before the queue in "post/" is touched. The blocked
// "posted/F-1" causes the failure, and Q-1 is the queued order that must stay as it was.
void TestTransfers::failedTransferStopsPosting()
{
    QVERIFY(QDir().mkpath(posted(QStringLiteral("F-1")) + QStringLiteral("/in-the-way")));
    QVERIFY(TestSupport::writeFile(xfer(QStringLiteral("F-1")), orderBytes(QStringLiteral("F-1"), "bob")));
    const QByteArray queued = orderBytes(QStringLiteral("Q-1"), QVariant());
    QVERIFY(TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("post/Q-1"), queued));
    Utils::settings->setValue(QStringLiteral("busem_s"), requester);
    TransferComms comms(m_order);
    QSignalSpy results(&comms, &CloudComms::asyncResult);

    QVERIFY(!comms.sendOrders());
    QVERIFY(comms.lastMessage().contains(QStringLiteral("F-1")));
    // Just the failure is signalled; no empty text follows, so the run cannot be mistaken for a
    // finished one.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), comms.lastMessage());
    // Nothing was posted: the queued order and the transfer both wait.
    QVERIFY(QFileInfo::exists(xfer(QStringLiteral("F-1"))));
    QCOMPARE(TestSupport::readFile(Utils::ordersFolder + QStringLiteral("post/Q-1")), queued);
    QCOMPARE(mails().size(), 0);
}

// A request of 1 is mailed as "Quote" and 2 as "Order"; 0 and 3 still go out, as "Nothing". The
// wasOrder column is true only when an order request was really sent, so it is false for a 2 that
// fails.
void TestTransfers::partnerQuote_data()
{
    QTest::addColumn<QVariant>("requested"); // invalid: no request in the order
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("withSender");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("wasOrder");
    QTest::addColumn<QString>("kind"); // empty: no mail

    const QString partner = QStringLiteral("quotes@partner.test");
    QTest::newRow("quote") << QVariant(1) << partner << true << true << false << "Quote";
    QTest::newRow("order") << QVariant(2) << partner << true << true << true << "Order";
    QTest::newRow("order as text") << QVariant(QStringLiteral("2")) << partner << true << true << true << "Order";
    QTest::newRow("nothing chosen") << QVariant(0) << partner << true << true << false << "Nothing";
    QTest::newRow("both") << QVariant(3) << partner << true << true << false << "Nothing";
    // With no sender given, the partner's address is used as the "from" of the mail too.
    QTest::newRow("no sender: the partner address") << QVariant(1) << partner << false << true << false << "Quote";
    // An address without "@" stops the request before the mail service is contacted, so no mail is
    // recorded, just as with an empty one.
    QTest::newRow("address without @") << QVariant(2) << "quotes.partner.test" << true << false << false << "";
    QTest::newRow("no address") << QVariant(2) << "" << true << false << false << "";
    QTest::newRow("no request") << QVariant() << partner << true << false << false << "";
    // The service receives this mail and then refuses it, so a kind is expected although sent is
    // false.
    QTest::newRow("mail refused") << QVariant(2) << "fail500@partner.test" << true << false << false << "Order";
}

// Each row writes the partner's address and an order file, loads the order and sends the request.
// It then checks the returned pair, the signals and, if a mail arrived, its parts one by one.
void TestTransfers::partnerQuote()
{
    QFETCH(QVariant, requested);
    QFETCH(QString, address);
    QFETCH(bool, withSender);
    QFETCH(bool, sent);
    QFETCH(bool, wasOrder);
    QFETCH(QString, kind);

    QVERIFY(TestSupport::writeFile(Utils::dataFolder + QStringLiteral("/partner_suppliers.ini"),
                                   "[General]\npartnerQuoteEmail=" + address.toUtf8() + "\n"));
    // The request is added to the parsed object, so a row with none leaves the key out instead of
    // storing a null.
    QJsonObject doc = QJsonDocument::fromJson(orderBytes(QStringLiteral("P-1"), QVariant())).object();
    if (requested.isValid())
        doc.insert(QStringLiteral("partnerQuoteRequested"), QJsonValue::fromVariant(requested));
    const QString orderFile = Utils::ordersFolder + QStringLiteral("post/P-1");
    QVERIFY(TestSupport::writeFile(orderFile, QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    QVERIFY(m_order->loadOrder(QStringLiteral("P-1"), VelaOrder::ForPosting, false));

    TransferComms comms(m_order);
    const QString quote = QStringLiteral("<!DOCTYPE html><html><body><p>Quote P-1</p></body></html>");
    comms.setQuoteHtml(quote);
    QSignalSpy results(&comms, &CloudComms::asyncResult);
    const QString sender = QStringLiteral("Anna <anna@mg.transfers.test>");

    // The first value tells whether the mail was accepted, the second whether it was an order. A
    // null sender pointer is allowed and means that none is known.
    const QPair<bool, bool> result = comms.sendPartnerQuote(QStringLiteral("P-1"), requester, withSender ? &sender : nullptr);
    QCOMPARE(result.first, sent);
    QCOMPARE(result.second, wasOrder);
    // Left for the posting, which goes on either way.
    QCOMPARE(comms.lastMessage(), QString());

    const QList<QList<Part>> sentMails = mails();
    QCOMPARE(sentMails.size(), kind.isEmpty() ? 0 : 1);
    // A real request that did not go out must be reported with the order's ID, since lastMessage()
    // stays empty and the posting carries on.
    if (!sent && requested.isValid() && requested.toInt() > 0) {
        QVERIFY(!results.isEmpty());
        QVERIFY2(results.last().at(0).toString().contains(QStringLiteral("P-1")),
                 qPrintable(results.last().at(0).toString()));
    }
    // An order that never asked for a quote passes without any report.
    if (!requested.isValid())
        QCOMPARE(results.count(), 0);
    if (kind.isEmpty())
        return;

    const QList<Part> &parts = sentMails.first();
    QStringList names;
    for (const Part &p : parts)
        names.append(p.name);
    // The parts are read by index below, so their names and order are settled first.
    QCOMPARE(names, (QStringList{"to", "subject", "from", "html", "text", "attachment"}));
    QCOMPARE(QString::fromUtf8(parts.at(0).data), address);
    QCOMPARE(QString::fromUtf8(parts.at(1).data), QStringLiteral("Partner Quote for shop@example.com"));
    QCOMPARE(QString::fromUtf8(parts.at(2).data), withSender ? sender : address);
    // The kind appears only in this head, which is put before the quote. For a request of 2 the
    // second line reads "Type Requested: Order", and the "$x$" line parts the head from the HTML.
    const QString head = QStringLiteral("From: shop@example.com\nType Requested: %1\n$x$\n").arg(kind);
    QCOMPARE(QString::fromUtf8(parts.at(3).data), head + quote);
    QVERIFY(QString::fromUtf8(parts.at(4).data).startsWith(QStringLiteral("From: shop@example.com")));
    QCOMPARE(parts.at(5).filename, QStringLiteral("shop@example.com-P-1.vela"));
    QCOMPARE(parts.at(5).contentType, QStringLiteral("application/octet-stream"));
    // The attachment is the order file byte for byte, not a version written anew from the loaded
    // order.
    QCOMPARE(parts.at(5).data, TestSupport::readFile(orderFile));
}

VELA_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
