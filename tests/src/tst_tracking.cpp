/*
 * Runs saveOrderInS3() and getEventInfo() against a local object-store process and judges them by
 * what the store holds afterwards, which requests it logged, and what became of the order file and
 * the loaded order. A test usually seeds the store through m_setup, writes and loads an order with
 * queueOrder(), empties the request log, makes the call, then reads the log and the stored objects
 * back. The order object, the store and the application settings are shared by the tests, so
 * init() puts them back to a known state before each test function and each data row.
 */
#include "testsupport.h"

#include "tst_accountsync_support.h"

#include "appglobals.h"
#include "appsettings.h"
#include "clock.h"
#include "cloudcomms.h"
#include "utils.h"
#include "velaorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

// The order-tracking copies against the S3-compatible store on loopback
// (s3rver): the intake copy with its marker, the card merged with what the
// service holds and dated from the service's due days, the failures a
// posting must see, and the event record look-up of the order object.

using namespace AccountPeer;

namespace {

const QByteArray trackingBucket("vela-track-test");
const QString trackAcct = QStringLiteral("track@example.com");
const QString orderId = QStringLiteral("T-100");

// Gives the tests write access to the message a CloudComms object holds, so that eventInfo() can
// plant a text and see whether a look-up disturbs it.
class TrackingComms : public CloudComms
{
public:
    explicit TrackingComms(VelaOrder *order) : CloudComms(order) {}
    void setLastMessage(const QString &text) { m_lastMessage = text; }
};

// A function rather than a constant, because Utils::ordersFolder is read at the time of the call;
// a namespace-scope constant would be built before main() and so before Utils::init() has run.
QString postFile()
{
    return Utils::ordersFolder + QStringLiteral("post/") + orderId;
}

QString cardKey()
{
    return trackAcct + QStringLiteral("/cards/1/") + orderId;
}

// Empty input gives an empty object without a warning, since several rows use empty bytes for
// "nothing there". Bytes that do not parse also give an empty object, but with a warning that
// shows the first 200 bytes, so a later comparison fails with its cause in the log. Valid JSON
// that is not an object, such as an array, comes back empty as well.
QJsonObject parseStrict(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString() << bytes.left(200);
    return doc.object();
}

QJsonObject fixtureOrder()
{
    return parseStrict(TestSupport::readFile(TestSupport::dataPath(QStringLiteral("tracking/T-100"))));
}

// Each pair is product first, supplier second. Room and sizes are the same for every item, so the
// rows of card_data() differ only in the two values their due days depend on.
QJsonArray items(const QList<QPair<QString, QString>> &productSupplier)
{
    QJsonArray list;
    for (const auto &ps : productSupplier)
        list.append(QJsonObject{{QStringLiteral("room"), QStringLiteral("Lounge")},
                                {QStringLiteral("product"), ps.first},
                                {QStringLiteral("supplier"), ps.second},
                                {QStringLiteral("width"), QStringLiteral("1000")},
                                {QStringLiteral("drop"), QStringLiteral("1200")}});
    return list;
}

// Headers of the requests the store saw for a key part, oldest first.
QList<QJsonObject> headersOf(const QList<QJsonObject> &requests, const QString &method, const QString &keyPart)
{
    QList<QJsonObject> found;
    for (const QJsonObject &r : requests) {
        if (r.value(QStringLiteral("method")).toString() == method
            && QUrl::fromPercentEncoding(r.value(QStringLiteral("url")).toString().toUtf8()).contains(keyPart))
            found.append(r.value(QStringLiteral("headers")).toObject());
    }
    return found;
}

} // namespace

// The private slots are the test functions Qt Test calls, and a slot ending in _data supplies the
// rows for the one it is named after. A failed QVERIFY or QCOMPARE returns from the function at
// once, so clean-up that must happen belongs in init() or cleanupTestCase(), not only at the end
// of a test.
class TestTracking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void intakeCopyByDefault();
    void card_data();
    void card();
    void failures_data();
    void failures();
    void serviceSettingsDownloadIsConditional();
    void eventInfo_data();
    void eventInfo();

private:
    bool queueOrder(const QJsonObject &doc);

    // Declared before the store process object, so it is destroyed after it and the folder
    // outlasts the peer that works in it.
    QTemporaryDir m_storeDir;
    LoopbackPeer m_store;
    QScopedPointer<Store> m_setup;
    QObject m_modelsParent;
    VelaOrder *m_order = nullptr;
    // The store checks the signature's expiry against its own clock, so
    // the fixed time is the time of the run.
    FixedClock m_clock{QDateTime::currentDateTime()};
};

void TestTracking::initTestCase()
{
    // Comes first because postFile() and init() use the folders and the settings object held in
    // Utils.
    Utils::init();
    Clock::install(&m_clock);
    QVERIFY(m_storeDir.isValid());
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // A failure in initTestCase() keeps Qt Test from running any test function, so a machine
    // without node reports this one cause instead of a failure per test.
    QVERIFY2(!node.isEmpty(), "node is needed for the object-store peer");
    // One peer serves both buckets with the same key pair. That lets a test tell by bucket alone
    // where a copy went: intake and marker in accountBucket, cards and service settings in
    // trackingBucket.
    QVERIFY(m_store.start(node, {QStringLiteral(VELA_PEERS_DIR "/s3peer.js"), QStringLiteral("--dir"), m_storeDir.path(),
                                 QStringLiteral("--bucket"), QString::fromLatin1(accountBucket),
                                 QStringLiteral("--bucket"), QString::fromLatin1(trackingBucket),
                                 QStringLiteral("--key-id"), QString::fromLatin1(keyId), QStringLiteral("--secret"),
                                 QString::fromLatin1(secret), QStringLiteral("--endpoint"), QStringLiteral("vela.test"),
                                 QStringLiteral("--lifetime"), QStringLiteral("200")}));
    m_store.useAsProxy();
    m_setup.reset(new Store);
    m_order = new VelaOrder(this);
    m_order->createModels(nullptr, &m_modelsParent);
}

void TestTracking::cleanupTestCase()
{
    // Done here too, because a failed check in eventInfo() returns before that test resets the
    // pointer itself.
    AppGlobals::cloudComms = nullptr;
    // The installed clock is a member of this object, so it has to be taken out before the object
    // goes.
    Clock::install(nullptr);
    m_setup.reset();
    m_store.stop();
    LoopbackPeer::clearProxy();
}

void TestTracking::init()
{
    // Runs before the values below so that they stand whatever it sets. A test that changes a
    // setting, as failures() does, relies on this function to undo it for the next row.
    configure();
    AppSettings *s = Utils::settings;
    s->setValue(QStringLiteral("trackingBucket_s"), QString::fromLatin1(trackingBucket));
    s->setValue(QStringLiteral("kvaccount_s"), trackAcct);
    // False selects the card route, which most tests here need. Removing the key or setting it to
    // true selects the intake route instead.
    s->setValue(QStringLiteral("userxd_b"), false);
    // The stored modification time and the local settings.ini are cleared together; with both
    // gone, the next settings download starts without a condition.
    s->remove(QStringLiteral("kvsettingmod"));
    // The update check that every new job object runs is not part of these tests.
    s->setValue(QStringLiteral("cfg_chk"), Clock::now().toSecsSinceEpoch() + 3600);
    QFile::remove(Utils::dataFolder + QStringLiteral("/st/settings.ini"));
    m_setup->remove(trackingBucket, cardKey());
    m_setup->remove(trackingBucket, trackAcct + QStringLiteral("/st/settings.ini"));
    m_setup->remove(trackingBucket, trackAcct + QStringLiteral("/mod/cards1"));
    m_setup->remove(accountBucket, trackAcct + QStringLiteral("/rxd/T-100.vela"));
    m_setup->remove(accountBucket, account + QStringLiteral("/mod/rxd"));
    // Two removals, because the "file blocked" row leaves a folder at this path while the other
    // tests leave a plain file. The first call does nothing to a plain file, and the second cannot
    // remove a folder.
    QDir(postFile()).removeRecursively();
    QFile::remove(postFile());
    m_store.useAsProxy();
}

// The file is written before the order is loaded from it, and a failed write skips the load.
// Afterwards the file and m_order hold the same order, which is the starting point saveOrderInS3()
// is tested from.
bool TestTracking::queueOrder(const QJsonObject &doc)
{
    return TestSupport::writeFile(postFile(), QJsonDocument(doc).toJson(QJsonDocument::Compact))
        && m_order->loadOrder(orderId, VelaOrder::ForPosting, false);
}

void TestTracking::intakeCopyByDefault()
{
    // With the key absent, rather than true, the test pins down what an installation gets when
    // nothing was ever chosen.
    Utils::settings->remove(QStringLiteral("userxd_b"));
    QVERIFY(queueOrder(fixtureOrder()));
    const QByteArray file = TestSupport::readFile(postFile());
    TrackingComms comms(m_order);
    m_store.clearRequests();

    QVERIFY2(comms.saveOrderInS3(orderId, postFile(), QStringLiteral("conf")), qPrintable(comms.lastMessage()));
    QCOMPARE(comms.lastMessage(), QString());
    // Taken before the look-ups through m_setup, which are requests to the store as well. The
    // check further down that no card was fetched would otherwise count the test's own GET.
    const QList<QJsonObject> requests = m_store.requests();

    // The intake is filed under the tracking account, the marker under the account.
    QCOMPARE(m_setup->get(accountBucket, trackAcct + QStringLiteral("/rxd/T-100.vela")), file);
    // Starts at -1, which is no reply code, so a call that left it untouched could not pass for
    // success (0).
    int code = -1;
    m_setup->get(accountBucket, account + QStringLiteral("/mod/rxd"), &code);
    QCOMPARE(code, 0);
    m_setup->get(trackingBucket, cardKey(), &code);
    QCOMPARE(code, int(QNetworkReply::ContentNotFoundError));

    const QList<QJsonObject> intake = headersOf(requests, "PUT", QStringLiteral("/rxd/T-100.vela"));
    QCOMPARE(intake.size(), 1);
    QCOMPARE(intake.first().value(QStringLiteral("x-amz-tagging")).toString(), QStringLiteral("ordsave"));
    const QList<QJsonObject> marker = headersOf(requests, "PUT", QStringLiteral("/mod/rxd"));
    QCOMPARE(marker.size(), 1);
    // Only the order copy carries the tag; the marker must go up without one.
    QVERIFY(!marker.first().contains(QStringLiteral("x-amz-tagging")));
    QCOMPARE(headersOf(requests, "GET", QStringLiteral("/cards/")).size(), 0);
    // The order file is left as it was.
    QCOMPARE(TestSupport::readFile(postFile()), file);
}

// With the order dated 2026-12-01, the expected dates show the days in use: Roller from any
// supplier 10 (12-11), Roller from Acme Ltd 14 (12-15), Vertical from Other Co 30 (12-31), and a
// default of 7 (12-08). An Acme roller matches both Roller keys, so it gets the larger, 14. An
// order with several items takes the largest over them.
void TestTracking::card_data()
{
    QTest::addColumn<QString>("settingsFixture"); // empty: the service has none
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QJsonArray>("orderItems");
    QTest::addColumn<QString>("date"); // empty: the order has none
    QTest::addColumn<QByteArray>("existingCard"); // empty: no card yet
    QTest::addColumn<QString>("due"); // empty: none

    const QString ini = QStringLiteral("tracking/settings.ini");
    const QString date = QStringLiteral("2026-12-01 10:00:00");
    const QJsonArray rollerAcme = items({{QStringLiteral("Roller"), QStringLiteral("Acme Ltd")}});
    QTest::newRow("both keys match, the larger wins") << ini << true << rollerAcme << date << QByteArray()
                                                      << "2026-12-15";
    QTest::newRow("key without a supplier") << ini << true << items({{"Roller", "Brite Blinds"}}) << date
                                            << QByteArray() << "2026-12-11";
    QTest::newRow("largest over the items") << ini << true
                                            << items({{"Roller", "Brite Blinds"}, {"Vertical", "Other Co"}}) << date
                                            << QByteArray() << "2026-12-31";
    QTest::newRow("letter case ignored") << ini << true << items({{"ROLLER blind", "acme ltd"}}) << date
                                         << QByteArray() << "2026-12-15";
    QTest::newRow("no match takes the default") << ini << true << items({{"Venetian", "Acme Ltd"}}) << date
                                                << QByteArray() << "2026-12-08";
    // Vertical has 30 days only with Other Co, so for Acme Ltd the product alone is not a match
    // and the default of 7 applies.
    QTest::newRow("supplier part must match") << ini << true << items({{"Vertical", "Acme Ltd"}}) << date
                                              << QByteArray() << "2026-12-08";
    QTest::newRow("a default of 0 gives no due date") << QStringLiteral("tracking/settings-default0.ini") << true
                                                      << items({{"Venetian", "Acme Ltd"}}) << date << QByteArray()
                                                      << "";
    QTest::newRow("due days past the calendar give no due date")
        << QStringLiteral("tracking/settings-pastcalendar.ini") << true << rollerAcme << date << QByteArray() << "";
    QTest::newRow("a quote gets no due date") << ini << false << rollerAcme << date << QByteArray() << "";
    // The clock is fixed for the whole run, so "today" here and in the code under test is the same
    // day even if the run passes midnight.
    QTest::newRow("no order date counts from today") << ini << true << rollerAcme << "" << QByteArray()
                                                     << Clock::now().date().addDays(14).toString(Qt::ISODate);
    QTest::newRow("service settings missing") << "" << true << rollerAcme << date << QByteArray() << "";
    // A date already given to a confirmed card is kept: 2027-02-02 stays although the items would
    // give 2026-12-15. The next two rows each drop one of the two conditions, confirmed or dated,
    // and the card is then dated afresh.
    QTest::newRow("confirmed dated card keeps its date")
        << ini << true << rollerAcme << date
        << QByteArray(R"({"orderID":"T-100","confirm":true,"due":"2027-02-02","stage":"fitting","custName":"Old Name","listID":"quot"})")
        << "2027-02-02";
    QTest::newRow("card not confirmed yet is dated")
        << ini << true << rollerAcme << date
        << QByteArray(R"({"orderID":"T-100","confirm":false,"due":"2027-02-02","stage":"measured","custName":"Old Name"})")
        << "2026-12-15";
    QTest::newRow("confirmed card without a date is dated")
        << ini << true << rollerAcme << date
        << QByteArray(R"({"orderID":"T-100","confirm":true,"stage":"measured","custName":"Old Name"})") << "2026-12-15";
    // Twenty bytes or fewer are a cleared card, not one to merge.
    QTest::newRow("cleared card of 20 bytes") << ini << true << rollerAcme << date
                                              << QByteArray(R"({"stage":"gone!!!"})") << "2026-12-15";
}

void TestTracking::card()
{
    QFETCH(QString, settingsFixture);
    QFETCH(bool, confirmed);
    QFETCH(QJsonArray, orderItems);
    QFETCH(QString, date);
    QFETCH(QByteArray, existingCard);
    QFETCH(QString, due);

    // When a row names no fixture or card, nothing is put, and the store has none because init()
    // removed the earlier ones.
    if (!settingsFixture.isEmpty())
        QVERIFY(m_setup->put(trackingBucket, trackAcct + QStringLiteral("/st/settings.ini"),
                             TestSupport::readFile(TestSupport::dataPath(settingsFixture))));
    if (!existingCard.isEmpty())
        QVERIFY(m_setup->put(trackingBucket, cardKey(), existingCard));
    QJsonObject doc = fixtureOrder();
    doc.insert(QStringLiteral("confirm"), confirmed);
    doc.insert(QStringLiteral("items"), orderItems);
    // The key is taken out altogether, so the row tests an order without a date, not one with an
    // empty date.
    if (date.isEmpty())
        doc.remove(QStringLiteral("date"));
    else
        doc.insert(QStringLiteral("date"), date);
    QVERIFY(queueOrder(doc));

    TrackingComms comms(m_order);
    m_store.clearRequests();
    const QString type = confirmed ? QStringLiteral("conf") : QStringLiteral("quot");
    QVERIFY2(comms.saveOrderInS3(orderId, postFile(), type), qPrintable(comms.lastMessage()));
    const QList<QJsonObject> requests = m_store.requests();

    const QJsonObject stored = parseStrict(m_setup->get(trackingBucket, cardKey()));
    QCOMPARE(stored.value(QStringLiteral("due")).toString(), due);
    // toString() gives an empty string both for an absent key and for an empty value, so the
    // comparison above cannot tell them apart. An order without a due date must not carry the key.
    QCOMPARE(stored.contains(QStringLiteral("due")), !due.isEmpty());
    QCOMPARE(stored.value(QStringLiteral("listID")).toString(), type);
    QCOMPARE(stored.value(QStringLiteral("orderID")).toString(), orderId);
    // The order's values win over the card's; the service's own keys stay.
    QCOMPARE(stored.value(QStringLiteral("custName")).toString(), QStringLiteral("Ann Lee"));
    const QJsonObject existing = parseStrict(existingCard);
    // A key only the store knows shows whether the old card was merged. "stage" survives from a
    // card over 20 bytes, and must be absent when the old card counted as cleared or never
    // existed.
    if (existingCard.size() > 20)
        QCOMPARE(stored.value(QStringLiteral("stage")), existing.value(QStringLiteral("stage")));
    else
        QVERIFY(!stored.contains(QStringLiteral("stage")));
    const QJsonArray storedItems = stored.value(QStringLiteral("items")).toArray();
    // The sizes are compared first so that the loop below covers every stored item; at() needs an
    // index within the array.
    QCOMPARE(storedItems.size(), orderItems.size());
    for (int i = 0; i < orderItems.size(); ++i)
        QCOMPARE(storedItems.at(i).toObject().value(QStringLiteral("product")),
                 orderItems.at(i).toObject().value(QStringLiteral("product")));

    // The card becomes the order document and its file in "post/".
    QCOMPARE(parseStrict(TestSupport::readFile(postFile())), stored);
    QCOMPARE(m_order->json(), stored);

    const QList<QJsonObject> put = headersOf(requests, "PUT", QStringLiteral("/cards/1/T-100"));
    QCOMPARE(put.size(), 1);
    QCOMPARE(put.first().value(QStringLiteral("x-amz-tagging")).toString(), QStringLiteral("ordsave"));
    QVERIFY(!put.first().contains(QStringLiteral("x-amz-acl")));
    QCOMPARE(headersOf(requests, "PUT", trackAcct + QStringLiteral("/mod/cards1")).size(), 1);
    int code = -1;
    m_setup->get(trackingBucket, trackAcct + QStringLiteral("/mod/cards1"), &code);
    QCOMPARE(code, 0);
    // The service settings are fetched only for a card that needs a date.
    const bool needsDate = confirmed && !(existing.value(QStringLiteral("confirm")).toBool()
                                          && existing.contains(QStringLiteral("due")));
    QCOMPARE(headersOf(requests, "GET", QStringLiteral("/st/settings.ini")).size(), needsDate ? 1 : 0);
}

// Only the blocked-file row expects a stored card: the upload comes before the write-back, so the
// card is already in the store when the local write fails. In the other rows the save stops before
// anything is uploaded.
void TestTracking::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<bool>("cardStored");

    QTest::newRow("card is not JSON") << "corrupt card" << "not valid JSON" << false;
    QTest::newRow("card store refuses") << "wrong secret" << "Access denied." << false;
    QTest::newRow("order file cannot be written back") << "file blocked" << "could not be written" << true;
    QTest::newRow("intake file missing") << "intake missing" << "could not be read" << false;
    QTest::newRow("intake refused") << "intake wrong secret" << "Access denied." << false;
}

void TestTracking::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, messagePart);
    QFETCH(bool, cardStored);

    // Cut off inside the date so that it cannot parse, yet 35 bytes long, which is over the 20
    // bytes up to which a card counts as cleared. A shorter text would be replaced without an
    // error.
    const QByteArray corrupt("{\"orderID\":\"T-100\",\"due\":\"2027-01-0");
    if (fault == "corrupt card")
        QVERIFY(m_setup->put(trackingBucket, cardKey(), corrupt));
    // The order is queued while everything still works; the faults that follow must hit the save
    // and not this preparation.
    QVERIFY(queueOrder(fixtureOrder()));
    const QByteArray before = TestSupport::readFile(postFile());
    // The fault's name steers the set-up: the prefix "intake" switches the route, and the ending
    // "wrong secret" swaps the credentials on either route. A new row has to keep to this naming.
    if (fault.startsWith("intake"))
        Utils::settings->setValue(QStringLiteral("userxd_b"), true);
    if (fault.endsWith("wrong secret"))
        Utils::settings->setValue(QStringLiteral("cloudCredentials_s"), credentialBlob(keyId, "not-the-secret"));

    TrackingComms comms(m_order);
    QString file = postFile();
    // Only the path handed over is wrong. The real order file stays, so it can still be compared
    // with its earlier bytes below.
    if (fault == "intake missing")
        file += QStringLiteral(".gone");
    if (fault == "file blocked") {
        // A folder where the order file was: the write-back cannot replace it.
        QVERIFY(QFile::remove(postFile()));
        // The inner folder keeps the outer one from being empty, so it cannot simply be removed or
        // renamed over. The card still goes up in this row, because it is built from the order
        // already loaded in m_order.
        QVERIFY(QDir().mkpath(postFile() + QStringLiteral("/blocked")));
    }

    QVERIFY(!comms.saveOrderInS3(orderId, file, QStringLiteral("conf")));
    // The message has to name the order as well as the cause, so that a failure can be traced to
    // its order.
    QVERIFY2(comms.lastMessage().contains(orderId), qPrintable(comms.lastMessage()));
    QVERIFY2(comms.lastMessage().contains(messagePart), qPrintable(comms.lastMessage()));

    int code = -1;
    // m_setup does not use the credentials changed above, so a "not found" here really means
    // nothing was stored, not that access was refused.
    const QByteArray card = m_setup->get(trackingBucket, cardKey(), &code);
    if (cardStored)
        QCOMPARE(parseStrict(card).value(QStringLiteral("custName")).toString(), QStringLiteral("Ann Lee"));
    else if (fault == "corrupt card")
        QCOMPARE(card, corrupt);
    else
        QCOMPARE(code, int(QNetworkReply::ContentNotFoundError));
    if (fault != "file blocked")
        QCOMPARE(TestSupport::readFile(postFile()), before);
    // No failure, on either route, may leave an intake copy or its marker behind.
    m_setup->get(accountBucket, trackAcct + QStringLiteral("/rxd/T-100.vela"), &code);
    QCOMPARE(code, int(QNetworkReply::ContentNotFoundError));
    m_setup->get(accountBucket, account + QStringLiteral("/mod/rxd"), &code);
    QCOMPARE(code, int(QNetworkReply::ContentNotFoundError));
}

// The three steps depend on their order, because the local file and the saved modification time
// carry over from one to the next. The first starts with neither, the second has both, and the
// third has the time but no file. A condition sent in the third could be answered "not modified"
// and leave no settings to read, so the request must go without one.
void TestTracking::serviceSettingsDownloadIsConditional()
{
    const QString settingsKey = trackAcct + QStringLiteral("/st/settings.ini");
    QVERIFY(m_setup->put(trackingBucket, settingsKey,
                         TestSupport::readFile(TestSupport::dataPath(QStringLiteral("tracking/settings.ini")))));
    const QDateTime modified = m_setup->lastModified(trackingBucket, settingsKey);
    QVERIFY(modified.isValid());
    const QString local = Utils::dataFolder + QStringLiteral("/st/settings.ini");

    struct Step
    {
        const char *what;
        bool keepLocalFile;
        bool conditional;
    };
    const Step steps[] = {{"first download", true, false},
                          {"not modified since", true, true},
                          {"local copy lost", false, false}};
    for (const Step &step : steps) {
        if (!step.keepLocalFile)
            QVERIFY(QFile::remove(local));
        // The card from the step before is confirmed and dated, so it would keep its date and no
        // settings would be fetched at all.
        m_setup->remove(trackingBucket, cardKey());
        QVERIFY(queueOrder(fixtureOrder()));
        TrackingComms comms(m_order);
        m_store.clearRequests();
        QVERIFY2(comms.saveOrderInS3(orderId, postFile(), QStringLiteral("conf")), step.what);
        const QList<QJsonObject> gets = headersOf(m_store.requests(), "GET", QStringLiteral("/st/settings.ini"));
        QCOMPARE(gets.size(), 1);
        QVERIFY2(gets.first().contains(QStringLiteral("if-modified-since")) == step.conditional, step.what);
        QVERIFY2(QFileInfo::exists(local), step.what);
        // The saved time must equal the store's own modification time after every step, also after
        // a "not modified" answer, or the next condition would be wrong.
        QCOMPARE(Utils::settings->value(QStringLiteral("kvsettingmod")).toDateTime().toUTC(), modified);
        QCOMPARE(parseStrict(m_setup->get(trackingBucket, cardKey())).value(QStringLiteral("due")).toString(),
                 QStringLiteral("2026-12-15"));
    }
}

// init() does not remove event records, so each row that reaches the store has its own ID: KV1's
// record would still be there for a later row that expects none. An empty ID, or one that climbs
// out of its folder, must be turned down before any request, hence the count of 0.
void TestTracking::eventInfo_data()
{
    QTest::addColumn<QString>("kvid");
    QTest::addColumn<QByteArray>("stored"); // empty: no record
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<int>("requests");

    const QByteArray record(R"({"title":"Fitting","start":"2027-01-05T09:00:00","staff":5})");
    QTest::newRow("record") << "KV1" << record << parseStrict(record) << 1;
    QTest::newRow("no record") << "KV2" << QByteArray() << QJsonObject() << 1;
    QTest::newRow("record not JSON") << "KV3" << QByteArray("<html>not a record</html>") << QJsonObject() << 1;
    QTest::newRow("tracking ID reaching elsewhere") << "../../KV1" << QByteArray() << QJsonObject() << 0;
    QTest::newRow("no tracking ID") << "" << QByteArray() << QJsonObject() << 0;
}

void TestTracking::eventInfo()
{
    QFETCH(QString, kvid);
    QFETCH(QByteArray, stored);
    QFETCH(QJsonObject, expected);
    QFETCH(int, requests);

    // The service files events under the account twice over.
    const QString key = account + QLatin1Char('/') + account + QStringLiteral("/evt/5/") + kvid;
    if (!stored.isEmpty())
        QVERIFY(m_setup->put(trackingBucket, key, stored));
    QJsonObject doc = fixtureOrder();
    doc.insert(QStringLiteral("staffID"), QStringLiteral("5"));
    doc.insert(QStringLiteral("kvid"), kvid);
    QVERIFY(queueOrder(doc));
    QCOMPARE(m_order->kvid(), kvid);
    // The document holds the staff number as the text "5", and the order returns it as a number;
    // the same 5 is part of the record's key.
    QCOMPARE(m_order->staffID(), 5);

    TrackingComms comms(m_order);
    // A look-up may happen while a posting is under way, so it must leave that posting's message
    // alone, even when the record is absent or does not parse.
    comms.setLastMessage(QStringLiteral("posting in hand"));
    // getEventInfo() takes no argument, so the test's own comms object is handed to it through
    // this global.
    AppGlobals::cloudComms = &comms;
    m_store.clearRequests();
    m_order->getEventInfo();
    QCOMPARE(m_order->eventInfo(), expected);
    QCOMPARE(headersOf(m_store.requests(), "GET", QStringLiteral("/evt/")).size(), requests);
    QCOMPARE(comms.lastMessage(), QStringLiteral("posting in hand"));

    // A record once read is kept for the order.
    if (!expected.isEmpty()) {
        m_store.clearRequests();
        m_order->getEventInfo();
        QCOMPARE(m_order->eventInfo(), expected);
        QCOMPARE(headersOf(m_store.requests(), "GET", QStringLiteral("/evt/")).size(), 0);
        // The record belongs to this order: a cleared order has none.
        m_order->clear();
        QVERIFY(m_order->eventInfo().isEmpty());
    }
    // comms is a local object and is destroyed on return, so the global must not go on pointing at
    // it.
    AppGlobals::cloudComms = nullptr;
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here
// after the class; without it the meta-object code would be undefined at link time.
VELA_TEST_MAIN(TestTracking)
#include "tst_tracking.moc"
