/*
 * Drives one shared VelaOrder with order files lying outside its data folder and judges the result
 * by the signals emitted, the order then held and the files on disk. A path, a file URL or a
 * message goes in; an order with a free ID is stored and opened, while an ID already saved only
 * raises openOrderExist with a staged copy. That copy is then handed to replaceWithImport, or to
 * loadOrder followed by copyOrder. Settings and order folders are shared, so init has to empty the
 * folders and clear the order before each run.
 */
#include "appglobals.h"
#include "appsettings.h"
#include "filesizelimit.h"
#include "cloudcomms.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrl>

// A cloud job object that says a posting is running, as one does between
// its orders while it waits for the mail service.
class PostingComms : public CloudComms
{
public:
    PostingComms() : CloudComms(nullptr) {}
    void setPosting(bool posting) { m_posting = posting; }
};

// Order files arriving from outside: a mail attachment, a drop, a second start.
class TestOrderImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Kept apart from m_data, so a file here can reach the orders folder only by being taken in.
    QTemporaryDir m_outside;
    VelaOrder *m_order = nullptr;

    QString outsideFile(const QString &name, const QByteArray &bytes)
    {
        const QString p = m_outside.path() + "/" + name;
        TestSupport::writeFile(p, bytes);
        return p;
    }
    // A null id leaves the orderID key out, while an empty one that is not null would be stored as
    // an empty text. The first line of addr is what the clash message shows as the customer.
    static QByteArray orderDoc(const QString &id, const QString &addr = "Ann Smith\n1 High St")
    {
        QJsonObject o{{"custAddr", addr}, {"custName", "Ann"}, {"jobNotes", "fit on Monday"}};
        if (!id.isNull())
            o.insert("orderID", id);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

private slots:
    void initTestCase()
    {
        // Utils::settings is used right after this first call; the second call below runs with the
        // data path set, so that the folders lie in m_data.
        Utils::init();
        Utils::settings->setValue("datapath", m_data.path());
        Utils::settings->setValue("userID_s", "ab");
        Utils::settings->setValue("fixMissingCodes", false);
        Utils::init();
        m_order = new VelaOrder();
        m_order->createModels(nullptr, this);
    }
    void cleanupTestCase() { delete m_order; }
    // Qt Test calls this before each test and each data row. It removes files only, so a test that
    // makes a folder there has to remove it itself.
    void init()
    {
        for (const char *state : {"", "in/", "post/", "posted/", "xfer/", "b/"}) {
            // The state is appended without a separator, so ordersFolder has to end in one. A
            // folder that does not exist gives an empty list and is passed over.
            QDir d(Utils::ordersFolder + state);
            for (const QString &f : d.entryList(QDir::Files))
                d.remove(f);
        }
        m_order->clear(true);
    }

    void importsAnOrderFile()
    {
        const QByteArray bytes = orderDoc("Q100");
        const QString path = outsideFile("with space.vela", bytes);
        // Stored beforehand so that the later check means something: a successful intake has to
        // take this entry out of the settings.
        Utils::settings->setValue("imp", path);
        QSignalSpy opened(m_order, &VelaOrder::openOrder);
        QSignalSpy closed(m_order, &VelaOrder::closeOrder);
        // A mail client hands over a file URL with the blank encoded.
        m_order->incomingOrderFile(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("Q100"));
        QVERIFY(!Utils::settings->contains("imp"));
        QCOMPARE(m_order->orderID(), QStringLiteral("Q100"));
        QCOMPARE(m_order->jobNotes(), QStringLiteral("fit on Monday"));
        const QString copy = Utils::ordersFolder + "Q100";
        QVERIFY(QFileInfo::exists(copy));
        // Qt writes these flags as hex digits: 0x0400 and 0x0200 let the user read and write,
        // 0x0040 lets the group read and 0x0004 others. The mask leaves further bits, such as the
        // owner's 0x6000, out of the comparison.
        QCOMPARE(QFileInfo(copy).permissions() & 0x0644, QFileDevice::Permissions(0x0644));
        QCOMPARE(Utils::fileJsonValue(copy, "orderID").toString(), QStringLiteral("Q100"));
        QCOMPARE(TestSupport::readFile(path), bytes); // the outside file is never written
    }

    // A full disk while an order file is taken in: nothing is opened, no
    // cut-off copy is left in the orders folder to be listed or opened
    // later, the open order stays as it was; with space back the same file
    // comes in whole.
    void fullDiskTakesNothingIn_data()
    {
        QTest::addColumn<int>("limit");
        // Zero stops the first byte, 3 lets a write begin and then fail, and 600 ends inside the
        // text, which its notes make longer than 1200 bytes.
        QTest::newRow("nothing fits") << 0;
        QTest::newRow("a few bytes") << 3;
        QTest::newRow("inside the order file") << 600;
    }
    void fullDiskTakesNothingIn()
    {
        QFETCH(int, limit);
        QJsonObject doc = QJsonDocument::fromJson(orderDoc("Q200")).object();
        doc.insert("orderNotes", QString(1200, QLatin1Char('n')));
        const QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Compact);
        const QString path = outsideFile("full.vela", bytes);
        m_order->set_orderID("OPEN");
        m_order->set_custName("still open");
        QSignalSpy opened(m_order, &VelaOrder::openOrder);
        {
            // The outside file has to be written before this, since the limit holds for the whole
            // process until the block ends. The isSet check tells a limit that did not apply from
            // an intake that went wrong.
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            m_order->incomingOrderFile(path);
        }
        QCOMPARE(opened.count(), 0);
        // Hidden files are listed too, so a temporary copy with a leading dot would be noticed as
        // well.
        QCOMPARE(QDir(Utils::ordersFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(m_order->orderID(), QStringLiteral("OPEN"));
        QCOMPARE(m_order->custName(), QStringLiteral("still open"));

        m_order->incomingOrderFile(path);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(m_order->orderID(), QStringLiteral("Q200"));
        QCOMPARE(Utils::fileJsonValue(Utils::ordersFolder + "Q200", "orderNotes").toString(), doc.value("orderNotes").toString());
        QCOMPARE(TestSupport::readFile(path), bytes);
    }

    void refusesWhatIsNoOrder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nine bytes") << QByteArray("{\"a\":123}");
        QTest::newRow("not json") << QByteArray("this is not an order file at all");
        // The object inside looks like an order, but the top level is an array, and that is
        // refused.
        QTest::newRow("json array") << QByteArray("[{\"orderID\":\"Q1\"}]");
    }
    void refusesWhatIsNoOrder()
    {
        QFETCH(QByteArray, bytes);
        QSignalSpy closed(m_order, &VelaOrder::closeOrder);
        m_order->incomingOrderFile(outsideFile("bad.vela", bytes));
        // No closeOrder means that the open order is not given up for a file that turns out to be
        // unusable.
        QCOMPARE(closed.count(), 0);
        QVERIFY(QDir(Utils::ordersFolder).entryList(QDir::Files).isEmpty());
        m_order->incomingOrderFile(m_outside.path() + "/missing.vela");
        QCOMPARE(closed.count(), 0);
    }

    void outsideIdsThatCannotNameAFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("absent") << QString();
        QTest::newRow("climbs") << "../../evil";
        QTest::newRow("hidden") << ".hidden";
        QTest::newRow("option-like") << "-rf";
        QTest::newRow("separator") << "a/b";
        QTest::newRow("too long") << QString(65, 'x');
    }
    void outsideIdsThatCannotNameAFile()
    {
        QFETCH(QString, id);
        QSignalSpy opened(m_order, &VelaOrder::openOrder);
        m_order->incomingOrderFile(outsideFile("odd.vela", orderDoc(id)));
        QCOMPARE(opened.count(), 1);
        const QString newId = opened.at(0).at(0).toString();
        // The unusable ID gives way to six digits, the user ID from the settings and a number, as
        // in 240513-ab-3.
        QVERIFY2(QRegularExpression("^\\d{6}-ab-\\d+$").match(newId).hasMatch(), qPrintable(newId));
        QVERIFY(QFileInfo::exists(Utils::ordersFolder + newId));
        QCOMPARE(QDir(Utils::ordersFolder).entryList(QDir::Files), QStringList{newId});
        QVERIFY(!QFileInfo::exists(m_data.path() + "/evil"));
    }

    void clashAsksWhatToDo_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("listName");
        // The number is an index into Utils::stateFolders and picks the folder of the saved order.
        // 3 and 5 are different states but share one list name in the message.
        QTest::newRow("received") << 1 << "Received";
        QTest::newRow("in progress") << 2 << "In Progress";
        QTest::newRow("queued") << 3 << "Queued for sending";
        QTest::newRow("sent") << 4 << "Sent";
        QTest::newRow("transfer") << 5 << "Queued for sending";
    }
    void clashAsksWhatToDo()
    {
        QFETCH(int, state);
        QFETCH(QString, listName);
        const QString saved = Utils::ordersFolder + Utils::stateFolders.at(state) + "Q7";
        QVERIFY(TestSupport::writeFile(saved, orderDoc("Q7", "Old customer")));
        const QString path = outsideFile("q7.vela", orderDoc("Q7", "<b>Bo</b> & Co\nStreet"));
        QSignalSpy exist(m_order, &VelaOrder::openOrderExist);
        QSignalSpy closed(m_order, &VelaOrder::closeOrder);
        m_order->incomingOrderFile(path);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(exist.count(), 1);
        QCOMPARE(exist.at(0).at(0).toString(), QStringLiteral("Q7"));
        QCOMPARE(exist.at(0).at(2).toInt(), state);
        // The name is the first line of the imported address, without Street. Its angle brackets
        // and ampersand are escaped, so text from the file cannot add formatting to the message.
        QCOMPARE(exist.at(0).at(3).toString(),
                 "This order for customer: <b>&lt;b&gt;Bo&lt;/b&gt; &amp; Co</b><br> already exists in your <b>" + listName + "</b> list");
        QCOMPARE(Utils::fileJsonValue(saved, "custAddr").toString(), QStringLiteral("Old customer"));
        // The dialog works on a private copy, never on the outside file.
        const QString staged = exist.at(0).at(1).toString();
        QVERIFY(staged != path);
        QCOMPARE(TestSupport::readFile(staged), TestSupport::readFile(path));
    }

    void replaceKeepsABackupOfTheSavedOrder()
    {
        const QString saved = Utils::ordersFolder + "posted/Q8";
        QVERIFY(TestSupport::writeFile(saved, orderDoc("Q8", "Old customer")));
        QSignalSpy exist(m_order, &VelaOrder::openOrderExist);
        m_order->incomingOrderFile(outsideFile("q8.vela", orderDoc("Q8", "New customer")));
        QCOMPARE(exist.count(), 1);
        // State 4 is the sent list, matching the posted/ folder above. The saved order ends up as
        // b/Q8-b, and the import takes its ID in the orders folder itself and becomes the open
        // order.
        QVERIFY(m_order->replaceWithImport("Q8", exist.at(0).at(1).toString(), 4));
        QVERIFY(!QFileInfo::exists(saved));
        QCOMPARE(Utils::fileJsonValue(Utils::ordersFolder + "b/Q8-b", "custAddr").toString(), QStringLiteral("Old customer"));
        QCOMPARE(Utils::fileJsonValue(Utils::ordersFolder + "Q8", "custAddr").toString(), QStringLiteral("New customer"));
        QCOMPARE(m_order->orderID(), QStringLiteral("Q8"));
    }

    void replaceThatCannotLoadKeepsTheSavedOrder()
    {
        const QString saved = Utils::ordersFolder + "posted/Q9";
        QVERIFY(TestSupport::writeFile(saved, orderDoc("Q9", "Old customer")));
        // gone.vela does not exist. The call has to fail on it before the saved order is removed,
        // or the only copy would be lost.
        QVERIFY(!m_order->replaceWithImport("Q9", m_outside.path() + "/gone.vela", 4));
        QCOMPARE(Utils::fileJsonValue(saved, "custAddr").toString(), QStringLiteral("Old customer"));
    }

    // "Make a copy with a new Order Ref": the sent order stays as it is and
    // the import is saved at once under a new ID with the copy banner.
    void copyLeavesTheSentOrderAlone()
    {
        const QString saved = Utils::ordersFolder + "posted/Q11";
        const QByteArray old = orderDoc("Q11", "Old customer");
        QVERIFY(TestSupport::writeFile(saved, old));
        QSignalSpy exist(m_order, &VelaOrder::openOrderExist);
        m_order->incomingOrderFile(outsideFile("q11.vela", orderDoc("Q11", "New customer")));
        QCOMPARE(exist.count(), 1);
        QCOMPARE(exist.at(0).at(3).toString().contains("<b>Sent</b>"), true);
        // The ID and the staged path travel in one text, joined by a semicolon. Loading as Import
        // stores nothing under Q11 in the orders folder; copyOrder works on the order loaded here,
        // so this call has to come first.
        QVERIFY(m_order->loadOrder("Q11;" + exist.at(0).at(1).toString(), VelaOrder::Import, false));
        m_order->copyOrder();
        const QString newId = m_order->orderID();
        QVERIFY(newId != QStringLiteral("Q11"));
        QCOMPARE(TestSupport::readFile(saved), old);
        QVERIFY(!QFileInfo::exists(Utils::ordersFolder + "Q11"));
        const QString copy = Utils::ordersFolder + newId;
        QCOMPARE(Utils::fileJsonValue(copy, "custAddr").toString(), QStringLiteral("New customer"));
        QVERIFY(Utils::fileJsonValue(copy, "orderNotes").toString().contains("_____\nCopy of Q11"));
    }

    void replaceThatCannotDeleteKeepsTheSavedOrder()
    {
        const QString saved = Utils::ordersFolder + "Q10";
        QVERIFY(TestSupport::writeFile(saved, orderDoc("Q10", "Old customer")));
        QSignalSpy exist(m_order, &VelaOrder::openOrderExist);
        m_order->incomingOrderFile(outsideFile("q10.vela", orderDoc("Q10", "New customer")));
        QCOMPARE(exist.count(), 1);
        // A folder where the backup must go: the delete stops before removing.
        QVERIFY(QDir().mkpath(Utils::ordersFolder + "b/Q10-b/inner"));
        // State 2 is the orders folder itself. A backup file cannot take the place of a folder
        // with content, so the replacement gives up with the saved order still there.
        QVERIFY(!m_order->replaceWithImport("Q10", exist.at(0).at(1).toString(), 2));
        // init removes files only, so this folder would stay for the tests that follow.
        QVERIFY(QDir(Utils::ordersFolder + "b/Q10-b").removeRecursively());
        // Nothing open under the ID any more, so a later save cannot replace the file.
        QCOMPARE(m_order->orderID(), QString());
        QVERIFY(!m_order->saveOrder());
        QCOMPARE(Utils::fileJsonValue(saved, "custAddr").toString(), QStringLiteral("Old customer"));
    }

    void messagesFromASecondStart()
    {
        QSignalSpy opened(m_order, &VelaOrder::openOrder);
        // Neither an empty message nor a single character counts as a path, so both are dropped
        // without opening anything.
        m_order->receivedMessage(1, QByteArray());
        m_order->receivedMessage(1, QByteArray("x"));
        QCOMPARE(opened.count(), 0);
        const QString path = outsideFile("second.vela", orderDoc("Q12"));
        m_order->receivedMessage(2, path.toUtf8());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(m_order->orderID(), QStringLiteral("Q12"));
    }

    // The order a posting holds is not replaced by a file a second start
    // hands over; the file waits for the window to open it afterwards.
    void waitsForARunningPosting()
    {
        QVERIFY(m_order->loadOrder(QStringLiteral("P1;") + outsideFile("held.vela", orderDoc("P1")), VelaOrder::Import, false));
        PostingComms comms;
        comms.setPosting(true);
        AppGlobals::cloudComms = &comms;
        QSignalSpy opened(m_order, &VelaOrder::openOrder);
        QSignalSpy closed(m_order, &VelaOrder::closeOrder);
        const QString path = outsideFile("during.vela", orderDoc("Q13"));
        m_order->receivedMessage(2, path.toUtf8());
        // Reset before the checks, since a failing QCOMPARE returns at once and would leave the
        // global pointing at an object on this stack.
        AppGlobals::cloudComms = nullptr;
        QCOMPARE(closed.count(), 0);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(m_order->orderID(), QStringLiteral("P1"));
        QCOMPARE(Utils::settings->value("imp").toString(), path);
        QVERIFY(!QFileInfo::exists(Utils::ordersFolder + "Q13"));

        comms.setPosting(false);
        AppGlobals::cloudComms = &comms;
        // With the posting over, the same path is taken in and its waiting entry is removed from
        // the settings.
        m_order->incomingOrderFile(path);
        AppGlobals::cloudComms = nullptr;
        QCOMPARE(opened.count(), 1);
        QCOMPARE(m_order->orderID(), QStringLiteral("Q13"));
        QVERIFY(!Utils::settings->contains("imp"));
    }
};

VELA_TEST_MAIN(TestOrderImport)
#include "tst_orderimport.moc"
