/*
 * Drives VelaOrder against real files in a temporary data folder and checks three things after an
 * operation: its result, the exact set of files below the orders folder, and the bytes or JSON in
 * them. Data functions supply rows of files before and after, and the matching test writes the
 * first list, runs the operation and compares the second. The tests share one settings store, one
 * fixed clock and one folder tree. The tree is rebuilt before every row, while a test that changes
 * user or numbering settings puts them back itself. Log messages are part of the contract, because
 * an expected message that does not arrive fails the test.
 */
#include "appsettings.h"
#include "clock.h"
#include "filesizelimit.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// 2024-05-14 12:00 in London (BST).
const qint64 kNowMs = 1715684400000LL;

// The smallest order the tests need. Callers often pass the file's own path as the name, so that
// after a load custName tells which of several files with the same ID was read.
QByteArray orderBytes(const QString &id, const QString &name)
{
    return QJsonDocument(QJsonObject{{"orderID", id}, {"custName", name}}).toJson(QJsonDocument::Compact);
}

} // namespace

// The temporary folder and the clock are members, so they live as long as the test object and
// serve all its test functions.
class TestOrderFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // New order IDs and creation dates come from this clock, which makes them predictable: the
    // first ID of a test is 240514-me-1, built from the date, the user ID and a running number.
    FixedClock m_clock{QDateTime::fromMSecsSinceEpoch(kNowMs)};

    // Member order matters: C++ destroys members in reverse, so the order goes first and the
    // parent of its models after it. Swapping the two would delete the models while the order
    // still exists.
    struct OrderFixture
    {
        QObject modelsParent;
        VelaOrder order;
        OrderFixture() { order.createModels(nullptr, &modelsParent); }
    };

    // Read anew at each call, because the folder is settled only once initTestCase has run. Names
    // are appended without a separator, so the value has to end in a slash.
    static QString orders() { return Utils::ordersFolder; }

    // Every file below the orders folder, as "folder/name".
    static QStringList orderFiles()
    {
        // Hidden files are listed too, so that a temporary file left behind under a dot name would
        // show up in the comparison. Folders are not listed, which lets tests create obstructing
        // folders without changing the list.
        QStringList files;
        QDirIterator it(orders(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(orders()).relativeFilePath(it.next());
        // The iterator gives no fixed order, so the list is sorted before it is compared. The sort
        // goes by character code: digits come before capitals and capitals before lower case, as
        // in 240514-me-1, X, b/X-b, in/X. Expected lists must follow the same order.
        files.sort();
        return files;
    }

    // Content that is not a JSON object comes back as an empty object, so a check that a key is
    // absent proves nothing by itself. Pair it with a check of a value that must be there.
    static QJsonObject fileJson(const QString &relative)
    {
        return QJsonDocument::fromJson(TestSupport::readFile(orders() + relative)).object();
    }

    // Removes the whole tree, including folders that a failure test put in place of files, and
    // makes the state folders again. The working copies lie in the orders folder itself, next to
    // these subfolders.
    static void resetOrders()
    {
        QDir(orders()).removeRecursively();
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(orders() + QLatin1String(sub));
        // The tests that expect 240514-me-1 need the numbering to start afresh; a counter left by
        // an earlier test would give a higher last number.
        Utils::settings->remove(QStringLiteral("doy"));
        Utils::settings->remove(QStringLiteral("orderSeq"));
    }

private slots:
    // Utils::init runs twice: first so that the settings object can be used, then again after
    // datapath points to the temporary folder, so that the order paths are derived from it. The
    // clock and the user must be in place before a test creates an order.
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        Clock::install(&m_clock);
        Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("me"));
        Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Me Myself"));
        // users and uidList are parallel lists: a name's position in the first gives its ID in the
        // second, so Other One maps to oth. The user's own name is not in the list.
        Utils::settings->setValue(QStringLiteral("users"), QStringList{QStringLiteral("Other One")});
        Utils::settings->setValue(QStringLiteral("uidList"), QStringList{QStringLiteral("oth")});
    }

    // The installed pointer refers to a member of this object, so it is withdrawn before the
    // object goes away.
    void cleanupTestCase() { Clock::install(nullptr); }

    // Qt Test calls this before every test function and before every data row, so no row sees the
    // files of the one before.
    void init() { resetOrders(); }

    // Every operation that moves an order file: files before -> files after
    // in every folder, and the result.
    void moveTable_data()
    {
        QTest::addColumn<QString>("op");
        // The meaning depends on op. For save it is the number given to saveOrder, for delete,
        // load and view an order state, for xfer an index into the list of user names, and for
        // move two states packed into two digits.
        QTest::addColumn<int>("arg");
        // Sets the order's changed flag before the operation. It decides whether a save has
        // content to write, but a pending move takes place either way.
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("result");

        using L = QStringList;
        QTest::newRow("save(0) new order") << "save" << 0 << true << L{} << L{"X"} << true;
        QTest::newRow("save(0) unchanged writes nothing") << "save" << 0 << false << L{} << L{} << true;
        // The queued file leaves post, a backup is made on the way, and the open order is then
        // written under the plain name.
        QTest::newRow("save(0) pulls back from post") << "save" << 0 << true << L{"post/X"} << L{"X", "b/X-b"} << true;
        QTest::newRow("save(1) queues") << "save" << 1 << true << L{"X"} << L{"b/X-b", "post/X"} << true;
        QTest::newRow("save(1) unchanged still moves") << "save" << 1 << false << L{"X"} << L{"b/X-b", "post/X"} << true;
        // With a file already in the target folder nothing is moved and no backup is made. The
        // working copy stays, and the queued file takes the content of the open order.
        QTest::newRow("save(1) already queued") << "save" << 1 << true << L{"X", "post/X"} << L{"X", "post/X"} << true;
        // Queuing needs a file to move: an order that was never written gives false and creates
        // nothing, even though it is marked as changed.
        QTest::newRow("save(1) nothing to move") << "save" << 1 << true << L{} << L{} << false;
        QTest::newRow("save(2) from posted") << "save" << 2 << true << L{"posted/X"} << L{"b/X-b", "post/X"} << true;
        // Compare with the next row: with 3, a file in posted is not fetched, so the call fails,
        // while a file that already lies in post is enough for success.
        QTest::newRow("save(3) no source") << "save" << 3 << true << L{"posted/X"} << L{"posted/X"} << false;
        QTest::newRow("save(3) already queued") << "save" << 3 << false << L{"post/X"} << L{"post/X"} << true;
        QTest::newRow("posted") << "posted" << 0 << false << L{"post/X"} << L{"b/X-b", "posted/X"} << true;
        QTest::newRow("posted missing") << "posted" << 0 << false << L{"X"} << L{"X"} << false;
        // 54 splits into 54 / 10 = 5 as the source and 54 % 10 = 4 as the target, which the file
        // lists show to be xfer and posted.
        QTest::newRow("moveOrder xfer to posted") << "move" << 54 << false << L{"xfer/X"} << L{"b/X-b", "posted/X"} << true;
        QTest::newRow("moveOrder missing") << "move" << 54 << false << L{"X"} << L{"X"} << false;
        QTest::newRow("deleteOrder keeps backup") << "delete" << 4 << false << L{"posted/X"} << L{"b/X-b"} << true;
        // The order exists, but in another folder than the state names, so it is not deleted and
        // no backup appears.
        QTest::newRow("deleteOrder looks in one folder") << "delete" << 4 << false << L{"in/X"} << L{"in/X"} << false;
        // No file exists beforehand in the transfer rows, so the transfer itself has to save the
        // open order before moving it. Sent to oneself it lands among the received orders, sent to
        // someone else in xfer.
        QTest::newRow("transfer to oneself") << "xfer" << 0 << false << L{} << L{"b/X-b", "in/X"} << true;
        QTest::newRow("transfer to another user") << "xfer" << 1 << false << L{} << L{"b/X-b", "xfer/X"} << true;
        QTest::newRow("transfer to nobody") << "xfer" << 2 << false << L{} << L{} << false;
        QTest::newRow("open received") << "load" << 1 << false << L{"in/X"} << L{"X", "b/X-b"} << true;
        // Two files share the ID. The one in the received folder wins and moves, the queued one
        // stays, and the custName check proves which of them was read.
        QTest::newRow("open found in first state") << "load" << 0 << false << L{"in/X", "post/X"} << L{"X", "b/X-b", "post/X"} << true;
        QTest::newRow("open in progress moves nothing") << "load" << 2 << false << L{"X"} << L{"X"} << true;
        QTest::newRow("view posted") << "view" << 4 << false << L{"posted/X"} << L{"posted/X"} << true;
        // A backup alone does not count as the order, so the search fails and leaves it where it
        // is.
        QTest::newRow("open missing") << "load" << 0 << false << L{"b/X-b"} << L{"b/X-b"} << false;
    }

    // Writes the files of the row, prepares an open order with ID X, runs one operation and
    // compares result and folder. The extra checks at the end look at content, which the list of
    // names can't show.
    void moveTable()
    {
        QFETCH(QString, op);
        QFETCH(int, arg);
        QFETCH(bool, changed);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, result);

        // The path doubles as the customer name, so a later load can be traced to its source file.
        for (const QString &f : before)
            QVERIFY(TestSupport::writeFile(orders() + f, orderBytes("X", f)));

        OrderFixture fx;
        VelaOrder &o = fx.order;
        o.set_orderID(QStringLiteral("X"));
        o.set_custName(QStringLiteral("open order"));
        o.set_changed(changed);

        bool got = false;
        if (op == "save") {
            got = o.saveOrder(arg);
        } else if (op == "posted") {
            if (!result)
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("posted: order not found"));
            got = o.posted("X");
        } else if (op == "move") {
            // The static form works on files alone and does not touch the open order.
            got = VelaOrder::moveOrder("X", VelaOrder::OrderState(arg / 10), VelaOrder::OrderState(arg % 10));
        } else if (op == "delete") {
            if (!result)
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to find order in any folder"));
            got = o.deleteOrder("X", VelaOrder::OrderState(arg));
        } else if (op == "xfer") {
            const QStringList users{"Me Myself", "Other One", "Nobody"};
            if (arg == 2) {
                // A user whose mapping is empty.
                Utils::settings->setValue("users", QStringList{"Other One", "Nobody"});
                // Nobody is found in users at index 1, but the ID at that index is empty, so there
                // is no folder to send to. This is a different failure from a name that is missing
                // in the list.
                Utils::settings->setValue("uidList", QStringList{"oth", ""});
                QTest::ignoreMessage(QtInfoMsg, "m_xferTo empty, can't transfer");
            }
            got = o.xferOrderTo(users.at(arg));
            // Put back before the checks, because a failing QCOMPARE leaves the function at once
            // and the changed lists would then reach the following rows.
            Utils::settings->setValue("users", QStringList{"Other One"});
            Utils::settings->setValue("uidList", QStringList{"oth"});
            if (got)
                QCOMPARE(Utils::settings->stringValue("xfer"), users.at(arg));
        } else if (op == "load" || op == "view") {
            if (!result)
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to find order"));
            // The last argument is what separates opening from viewing: true moves the file to the
            // working folder, false reads it where it lies.
            got = o.loadOrder("X", VelaOrder::OrderState(arg), op == "load");
        }
        QCOMPARE(got, result);
        // The rows may list their files in any order, since both sides are sorted before the
        // comparison.
        after.sort();
        QCOMPARE(orderFiles(), after);

        // The files written at the start carry their path as customer name, so finding "open
        // order" in the target shows that the save replaced the content and did not just move the
        // old file.
        if (op == "save" && result && changed) {
            const QString target = arg == 0 ? "X" : "post/X";
            QCOMPARE(fileJson(target).value("custName").toString(), QStringLiteral("open order"));
            QVERIFY(!o.changed());
        }
        if ((op == "load" || op == "view") && result) {
            QCOMPARE(o.orderID(), QStringLiteral("X"));
            QCOMPARE(o.custName(), before.first());
        }
    }

    // The width has no recorded original, so 1200 is copied to origwidth as text. The drop already
    // has 950 recorded, which must survive although the current drop is 900. A measure that was
    // never set must not appear as a key at all.
    void xferRecordsTheMeasuresAsSent()
    {
        OrderFixture fx;
        fx.order.set_orderID("T1");
        // The item gets the order as its QObject parent, so it is not deleted by hand here.
        auto *item = new VelaOrderItem(&fx.order);
        item->set_bl_width(1200);
        item->set_bl_drop(900);
        item->set_origdrop("950");
        fx.order.orderItemsModel()->append(item);
        QVERIFY(fx.order.xferOrderTo("Other One"));
        const QJsonObject doc = fileJson("xfer/T1");
        QCOMPARE(doc.value("xto").toString(), QStringLiteral("oth"));
        QCOMPARE(doc.value("xfrom").toString(), QStringLiteral("me"));
        const QJsonObject written = doc.value("items").toArray().at(0).toObject();
        QCOMPARE(written.value("origwidth").toString(), QStringLiteral("1200"));
        QCOMPARE(written.value("origdrop").toString(), QStringLiteral("950"));
        QVERIFY(!written.contains("origfixheight"));
    }

    // A name that is no user of the account is no transfer target: the
    // order is neither saved nor moved and keeps the target it had; nothing
    // would ever fetch it from a folder named after that name.
    void xferToAnUnknownUserFails_data()
    {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("uids");
        QTest::addColumn<QString>("log");
        QTest::newRow("not in the users list") << QStringList{"Other One"} << QStringList{"oth"}
                                               << "Nobody not found in users list";
        // Nobody has index 1 in users, while uidList has one entry, at index 0. The lookup must
        // notice that the position lies beyond the end of the second list.
        QTest::newRow("no ID for the user") << QStringList{"Other One", "Nobody"} << QStringList{"oth"}
                                            << "Nobody index not found in uids list";
    }
    void xferToAnUnknownUserFails()
    {
        QFETCH(QStringList, users);
        QFETCH(QStringList, uids);
        QFETCH(QString, log);
        // The stored order already carries a transfer target, so the test can tell an untouched
        // target from one that was cleared or replaced.
        QJsonObject sent{{"orderID", "T2"}, {"custName", "Mrs Jones"}, {"xto", "oth"}, {"xfrom", "me"}};
        QVERIFY(TestSupport::writeFile(orders() + "T2", QJsonDocument(sent).toJson(QJsonDocument::Compact)));
        Utils::settings->setValue("users", users);
        Utils::settings->setValue("uidList", uids);
        // Preset so that the check further down can show that a failed transfer does not record
        // the rejected name as the last target.
        Utils::settings->setValue("xfer", "Other One");

        OrderFixture fx;
        QVERIFY(fx.order.loadOrder("T2", VelaOrder::InProgress, false));
        // Read after the load, so that whatever loading itself may write to the file is not taken
        // for an effect of the failed transfer.
        const QByteArray bytes = TestSupport::readFile(orders() + "T2");
        fx.order.set_custName("Mrs Jones-Smith");
        fx.order.set_changed(true);
        // Two messages are expected: the first gives the exact reason and differs between the
        // rows, the second reports that the transfer was given up.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(log));
        QTest::ignoreMessage(QtInfoMsg, "m_xferTo empty, can't transfer");
        QVERIFY(!fx.order.xferOrderTo("Nobody"));
        Utils::settings->setValue("users", QStringList{"Other One"});
        Utils::settings->setValue("uidList", QStringList{"oth"});

        QCOMPARE(orderFiles(), QStringList{"T2"});
        QCOMPARE(TestSupport::readFile(orders() + "T2"), bytes);
        QCOMPARE(Utils::settings->stringValue("xfer"), QStringLiteral("Other One"));
        // The open order still goes where it went before, once saved.
        QVERIFY(fx.order.saveOrder());
        // Together these two checks show that the failed attempt left the old target in memory and
        // did not lose the edit made before it.
        QCOMPARE(fileJson("T2").value("xto").toString(), QStringLiteral("oth"));
        QCOMPARE(fileJson("T2").value("custName").toString(), QStringLiteral("Mrs Jones-Smith"));
    }

    // A file that is no order never loads as an empty order that a later
    // save could write over it: no ID, nothing moved, the bytes untouched.
    void failedLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("move");
        QTest::newRow("not json") << QByteArray("{\"orderID\": \"X\", trunc") << true;
        QTest::newRow("not json, viewed") << QByteArray("{\"orderID\": \"X\", trunc") << false;
        QTest::newRow("array") << QByteArray("[{\"orderID\": \"X\"}]") << true;
        QTest::newRow("number") << QByteArray("42") << false;
        QTest::newRow("empty") << QByteArray() << true;
        // The length is passed because the bytes contain zeros, at which a plain C string would
        // end. It counts 4 letters, 4 bytes of number, 7 letters and the closing zero, 16 in all.
        QTest::newRow("bad binary") << QByteArray("qbjs\x01\x00\x00\x00garbage", 16) << true;
    }

    void failedLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, move);
        QVERIFY(TestSupport::writeFile(orders() + "in/X", bytes));

        OrderFixture fx;
        // A recognisable ID from before the load: the check that it is empty afterwards proves
        // that the failed load cleared it and did not just leave it unset.
        fx.order.set_orderID("OPEN");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("loadOrderFromFile: Couldn't read order."));
        QVERIFY(!fx.order.loadOrder("X", VelaOrder::Received, move));
        QCOMPARE(fx.order.orderID(), QString());
        // Marking the order as changed gives the save a reason to write. It must still refuse,
        // because without an ID there is no file name to write to.
        fx.order.set_changed(true);
        QVERIFY(!fx.order.saveOrder());
        QCOMPARE(orderFiles(), QStringList{"in/X"});
        QCOMPARE(TestSupport::readFile(orders() + "in/X"), bytes);
    }

    void failedLoadOfMissingFile()
    {
        OrderFixture fx;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("loadOrderFromFile: Couldn't read order."));
        // With a named state and no move, a missing file is reported as one that can't be read,
        // and the open order loses its ID as it does after unreadable content.
        QVERIFY(!fx.order.loadOrder("X", VelaOrder::Posted, false));
        QCOMPARE(fx.order.orderID(), QString());
        QVERIFY(!fx.order.loadOrderFromFile(orders() + "nothing"));
    }

    // CI runs as root, so a folder where the file must go is what makes a
    // write, a backup or a move fail.
    void failuresReportedAndNothingLost_data()
    {
        QTest::addColumn<QString>("op");
        // The paths end in an inner folder so that the obstacle is not empty: an empty folder
        // could be removed or replaced, one with content makes the final rename or removal fail.
        QTest::addColumn<QString>("folder");   // made where a file must go
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("message");

        using L = QStringList;
        QTest::newRow("save over a folder") << "save" << "X/inner" << L{} << "Couldn't (open save|commit) file.";
        QTest::newRow("queue over a folder") << "save1" << "post/X/inner" << L{"X"} << "Couldn't (open save|commit) file.";
        // The backup comes before the removal, so blocking the backup's name must stop the
        // deletion and leave the received file in place.
        QTest::newRow("delete without backup") << "delete" << "b/X-b/inner" << L{"in/X"} << "Failed to delete";
        QTest::newRow("posted onto a folder") << "posted" << "posted/X/inner" << L{"post/X"} << "moveFile: Failed to remove";
        QTest::newRow("open onto a folder") << "load" << "X/inner" << L{"in/X"} << "loadOrder: Failed to move order to InProgress";
        QTest::newRow("saveJson with save") << "saveJson" << "X/inner" << L{} << "Couldn't (open save|commit) file.";
    }

    // Creates the obstacle, then the order files, and runs an operation that must fail. It then
    // checks that the files and their bytes are unchanged.
    void failuresReportedAndNothingLost()
    {
        QFETCH(QString, op);
        QFETCH(QString, folder);
        QFETCH(QStringList, before);
        QFETCH(QString, message);
        QVERIFY(QDir().mkpath(orders() + folder));
        for (const QString &f : before)
            QVERIFY(TestSupport::writeFile(orders() + f, orderBytes("X", f)));
        const QStringList filesBefore = orderFiles();

        OrderFixture fx;
        VelaOrder &o = fx.order;
        o.set_orderID("X");
        o.set_changed(true);
        // Filing as posted logs the same text twice, as a debug message and as a critical one, so
        // both types are expected. Opening likewise logs a second critical message.
        QTest::ignoreMessage(op == "posted" ? QtDebugMsg : QtCriticalMsg, QRegularExpression(message));
        if (op == "posted")
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("moveFile: Failed to remove"));
        if (op == "load")
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ostate,  moveToInProgress"));
        // Starts as true so that an op name matching no branch fails the check below and doesn't
        // pass as an expected failure.
        bool got = true;
        if (op == "save")
            got = o.saveOrder(0);
        else if (op == "save1")
            got = o.saveOrder(1);
        else if (op == "delete")
            got = o.deleteOrder("X", VelaOrder::Received);
        else if (op == "posted")
            got = o.posted("X");
        else if (op == "load")
            got = o.loadOrder("X", VelaOrder::Received, true);
        else if (op == "saveJson")
            got = o.saveJson("note", "text", true);
        QVERIFY(!got);
        // Whatever was there is still there with its bytes.
        QStringList files = orderFiles();
        files.removeAll(QStringLiteral("b/X-b")); // a move may back up first
        QCOMPARE(files, filesBefore);
        for (const QString &f : before)
            QCOMPARE(TestSupport::readFile(orders() + f), orderBytes("X", f));
        // The flag must outlive a failed save, otherwise a later save would find nothing to write
        // and the edit would be lost.
        if (op.startsWith("save"))
            QVERIFY(o.changed());
    }

    // A full disk during each step that writes an order file. The step
    // fails and says so, every order on disk keeps its bytes and its state
    // folder (a backup may be refreshed with a whole copy), no cut-off file
    // is left, and the open order stays in memory: with space back the same
    // step writes it whole. "old" lets the file already on disk (and so its
    // backup) through, but not the bigger open order.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("before");
        // "0" and "3" stop a write at its start, "half" stops it in the middle, and "old" is
        // worked out in the test from the size of the file on disk.
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QStringList>("after"); // once space is back
        using L = QStringList;
        // One operation with the files it starts from and the files expected once it has
        // succeeded. Each entry is run with several limits.
        struct Step
        {
            const char *op;
            L before, after;
        };
        const QList<Step> steps{
            {"save", {}, {"X"}},
            {"save", {"X"}, {"X"}},
            {"save", {"post/X"}, {"X", "b/X-b"}},
            {"saveJson", {"X"}, {"X"}},
            {"queue", {"X"}, {"b/X-b", "post/X"}},
            {"queue", {"post/X"}, {"post/X"}},
            {"unpost", {"posted/X"}, {"b/X-b", "post/X"}},
            {"xfer", {"X"}, {"b/X-b", "xfer/X"}},
            {"open", {"in/X"}, {"X", "b/X-b"}},
            {"delete", {"posted/X"}, {"b/X-b"}},
            {"posted", {"post/X"}, {"b/X-b", "posted/X"}},
            {"copy", {"X"}, {"240514-me-1", "X"}},
        };
        for (const Step &st : steps) {
            for (const char *limit : {"0", "3", "half", "old"}) {
                const bool old = QByteArray(limit) == "old";
                // This limit is derived from an existing file, so it has no meaning for a step
                // that starts without one.
                if (old && st.before.isEmpty())
                    continue;
                // Opening, deleting and filing as posted write nothing bigger
                // than the file on disk.
                const bool fits = old && QByteArray("open delete posted").contains(st.op);
                QTest::addRow("%s %s, limit %s", st.op, qPrintable(st.before.join('+')), limit)
                    << st.op << st.before << limit << fits << st.after;
            }
        }
    }

    void fullDisk()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, before);
        QFETCH(QString, limit);
        QFETCH(bool, fits);
        QFETCH(QStringList, after);
        // The 1500 characters of notes make these files clearly larger than 700 bytes and smaller
        // than the open order with its 2000. For in/X the compact JSON comes to 1549 bytes.
        for (const QString &f : before) {
            QJsonObject doc{{"orderID", "X"}, {"custName", f}, {"orderNotes", QString(1500, QLatin1Char('d'))}};
            QVERIFY(TestSupport::writeFile(orders() + f, QJsonDocument(doc).toJson(QJsonDocument::Compact)));
        }
        QMap<QString, QByteArray> bytesBefore;
        for (const QString &f : orderFiles())
            bytesBefore.insert(f, TestSupport::readFile(orders() + f));

        OrderFixture fx;
        VelaOrder &o = fx.order;
        o.set_orderID("X");
        const QString notes = QString(2000, QLatin1Char('n'));
        o.set_orderNotes(notes);
        o.set_changed(true);
        // A step starts with at most one file, so the first entry is the file concerned. An empty
        // map has no first entry, hence the separate case.
        const qint64 onDisk = before.isEmpty() ? 0 : bytesBefore.first().size();
        // For in/X "old" gives 1549 + 8 = 1557 bytes: enough for a copy of that file, too little
        // for an order whose notes alone take 2000.
        const rlim_t bytes = limit == "half" ? rlim_t(700) : limit == "old" ? rlim_t(onDisk + 8) : rlim_t(limit.toULong());

        // Kept as a lambda so that the same operation can run once under the limit and again
        // without it, on the same open order.
        auto step = [&]() -> bool {
            if (op == "save")
                return o.saveOrder(0);
            if (op == "saveJson")
                return o.saveJson("note", limit, true);
            if (op == "queue")
                return o.saveOrder(1);
            if (op == "unpost")
                return o.saveOrder(2);
            if (op == "xfer")
                return o.xferOrderTo("Other One");
            if (op == "open")
                return o.loadOrder("X", VelaOrder::Received, true);
            if (op == "delete")
                return o.deleteOrder("X", VelaOrder::Posted);
            if (op == "posted")
                return o.posted("X");
            // The copy's return value isn't used here. Success is judged by whether a file with
            // the order's new ID exists afterwards.
            o.copyOrder();
            return QFileInfo::exists(orders() + o.orderID());
        };
        {
            // The inner block ends the lifetime of the limit, so the checks and the repeated step
            // below run with space available.
            FileSizeLimit full{bytes};
            // Without this check a limit that could not be set would go unnoticed, and the outcome
            // below would say nothing about a full disk.
            QVERIFY(full.isSet());
            QCOMPARE(step(), fits);
        }
        if (fits) {
            after.sort();
            QCOMPARE(orderFiles(), after);
            // An opened order whose repairs could not be written is saved
            // whole by its next save.
            if (op == "open") {
                // The move fitted, but the bigger rewritten content did not, so the order stays
                // marked as changed although the opening succeeded.
                QVERIFY(o.changed());
                QVERIFY(o.saveOrder());
                QVERIFY(!o.changed());
                QVERIFY(TestSupport::readFile(orders() + "X") != bytesBefore.value("in/X"));
                QCOMPARE(fileJson("X").value("custName").toString(), QStringLiteral("in/X"));
            }
            return;
        }
        // Every order where it was, with its bytes; a backup is whole.
        QStringList files = orderFiles();
        // A new backup must equal one of the files from before. For other names the default value
        // "(new file ...)" can't match real content, so an unexpected file fails the comparison
        // and shows its name.
        for (const QString &f : files) {
            if (f.startsWith("b/") && !bytesBefore.contains(f))
                QVERIFY2(bytesBefore.values().contains(TestSupport::readFile(orders() + f)), qPrintable(f));
            else
                QCOMPARE(TestSupport::readFile(orders() + f), bytesBefore.value(f, "(new file " + f.toUtf8() + ")"));
        }
        // A backup may or may not have been made before the step failed, so it is taken out of
        // both lists.
        files.removeAll("b/X-b");
        QStringList kept = bytesBefore.keys();
        kept.removeAll("b/X-b");
        QCOMPARE(files, kept);
        // These three steps act on the file on disk and not on the content of the open order, so
        // they promise nothing about its flag or notes.
        if (op != "open" && op != "delete" && op != "posted") {
            QVERIFY(o.changed());
            // Compares just the last 2000 characters, because copying puts a heading in front of
            // the notes even when its file can't be written.
            QCOMPARE(o.orderNotes().right(2000), notes);
        }

        // A copy that could not be written is saved as any open order is.
        QVERIFY(op == "copy" || op == "saveJson" ? o.saveOrder(0) : step());
        after.sort();
        QCOMPARE(orderFiles(), after);
        if (op == "open") {
            QCOMPARE(o.custName(), before.first());
        } else if (op != "delete" && op != "posted") {
            // Picks the order and skips its backup: from b/X-b and xfer/X the pattern takes
            // xfer/X. A copy is looked up by its own ID, which it received during the failed
            // attempt and keeps.
            const QString written = op == "copy" ? o.orderID() : after.filter(QRegularExpression("^([a-z]+/)?X$")).first();
            QVERIFY2(fileJson(written).value("orderNotes").toString().endsWith(notes), qPrintable(written));
            QVERIFY(!o.changed());
        }
    }

    // Opening a received order whose ID is also a working copy: the working
    // copy is backed up under its own name before the received one replaces it.
    void openingKeepsTheReplacedWorkingCopy()
    {
        // Both files have the ID X and differ in the customer name alone, which is how the checks
        // below tell which content ended up where.
        QVERIFY(TestSupport::writeFile(orders() + "X", orderBytes("X", "working copy")));
        QVERIFY(TestSupport::writeFile(orders() + "in/X", orderBytes("X", "received")));
        OrderFixture fx;
        QVERIFY(fx.order.loadOrder("X", VelaOrder::Received, true));
        QCOMPARE(fx.order.custName(), QStringLiteral("received"));
        QCOMPARE(fileJson("X").value("custName").toString(), QStringLiteral("received"));
        QCOMPARE(fileJson("b/X-b").value("custName").toString(), QStringLiteral("working copy"));
        QCOMPARE(orderFiles(), (QStringList{"X", "b/X-b"}));
    }

    void oldIdsAreRenamed_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("renamed");
        // The account's own prefix and suffix, which take part in deciding whether an ID is an old
        // one. The same ID ab1234567890 is kept with the prefix ab and renamed with the prefix Q.
        QTest::addColumn<QString>("ordpre");
        QTest::addColumn<QString>("orderpost");
        QTest::newRow("old id") << "0a1b2c3d-4e5f-6789-abcd" << true << "" << "";
        QTest::newRow("old id without dashes") << "0a1b2c3d4e5f" << true << "" << "";
        QTest::newRow("own number with hex inside") << "Q0a1b2c3d4e5f" << false << "" << "";
        QTest::newRow("upper-case hex") << "0A1B2C3D-4E5F" << false << "" << "";
        QTest::newRow("old layout in full") << "1b4e28ba-2fa1-11d2-883f-0016d3cca427" << true << "" << "";
        // Digits alone do not decide it: in this dashed layout they are an old ID, while twelve
        // digits in a row are kept as an own number in a row below.
        QTest::newRow("old layout of digits only") << "12345678-1234-1234-1234-123456789012" << true << "" << "";
        // What the account's own numbering makes is the customer's
        // reference and keeps its name, whatever digits it holds.
        QTest::newRow("own number of 12 digits") << "202400001234" << false << "" << "";
        QTest::newRow("own number, prefix and digits") << "AB000123" << false << "AB" << "";
        QTest::newRow("own number Q1041") << "Q1041" << false << "Q" << "";
        QTest::newRow("daily id") << "240115-u1-1" << false << "" << "";
        QTest::newRow("own number, hex prefix") << "ab1234567890" << false << "ab" << "";
        QTest::newRow("own number, hex suffix") << "12345678cafe" << false << "" << "cafe";
        QTest::newRow("hex prefix that is no own prefix") << "ab1234567890" << true << "Q" << "";
    }

    // Loads a received order with the given ID and checks name, content and creation date. An ID
    // that is kept must also gain no date_created.
    void oldIdsAreRenamed()
    {
        QFETCH(QString, id);
        QFETCH(bool, renamed);
        QFETCH(QString, ordpre);
        QFETCH(QString, orderpost);
        Utils::settings->setValue("ordpre", ordpre);
        Utils::settings->setValue("orderpost", orderpost);
        // A failing check returns early, so the guard removes the numbering settings on every way
        // out and later tests get their IDs without them.
        auto restore = qScopeGuard([] {
            Utils::settings->remove("ordpre");
            Utils::settings->remove("orderpost");
        });
        QVERIFY(TestSupport::writeFile(orders() + "in/" + id, orderBytes(id, "customer")));
        // A value the test can recognise: a renamed order must take its fitting cost of 35 from
        // this setting.
        Utils::settings->setValue("fit_d", 35);
        OrderFixture fx;
        QVERIFY(fx.order.loadOrder(id, VelaOrder::Received, true));
        const QString expected = renamed ? QStringLiteral("240514-me-1") : id;
        QCOMPARE(fx.order.orderID(), expected);
        // The backup bears the new ID as well, so no file keeps the old name. The list is written
        // unsorted and matches because the IDs here sort before "b/"; an ID starting with a later
        // letter would need another order.
        QCOMPARE(orderFiles(), (QStringList{expected, "b/" + expected + "-b"}));
        // The renamed file carries its new identity from its first write on.
        const QJsonObject doc = fileJson(expected);
        QCOMPARE(doc.value("orderID").toString(), expected);
        QCOMPARE(doc.contains("date_created"), renamed);
        if (renamed) {
            QCOMPARE(Utils::parseDateTime(doc.value("date_created").toString()), m_clock.currentDateTime());
            QCOMPARE(fx.order.fittingCost(), 35.0);
            QVERIFY(fx.order.sendEmailToCustomer());
        }
        QCOMPARE(fx.order.orderState(), int(VelaOrder::InProgress));
        Utils::settings->remove("fit_d");
    }

    void copyOrderMakesANewOrder()
    {
        // Mixes two kinds of fields: those tied to this one sale, such as payments, signature,
        // dates and transfer, which a copy must drop or reset, and those worth keeping, such as
        // customer, staff and sort order.
        QJsonObject original{{"orderID", "A1"}, {"custName", "Mrs Jones"}, {"kvid", "K-9"}, {"supplierRcpt", "R-1"},
                             {"xto", "oth"}, {"xfrom", "me"}, {"listID", "conf"}, {"due", "2024-06-01"},
                             {"partnerQuoteRequested", 1}, {"payments", QJsonArray{QJsonObject{{"a", "10.00"}}}},
                             {"date", "2024-05-01 10:00:00"}, {"date_quote", "2024-05-01T10:00:00.000"},
                             {"date_conf", "2024-05-02T10:00:00.000"}, {"date_created", "2024-04-01T10:00:00.000"},
                             {"sig", "data:image/png;base64,AAAA"}, {"agreeChk", true}, {"confirm", true},
                             {"deposit", "20.00"}, {"paytype", "cash"}, {"orderNotes", "Notes"},
                             {"props", QJsonObject{{"pif", true}, {"pif_pt", "cash"}, {"sortBy", "room"}}},
                             {"staffID", 4}};
        const QByteArray originalBytes = QJsonDocument(original).toJson(QJsonDocument::Compact);
        QVERIFY(TestSupport::writeFile(orders() + "A1", originalBytes));

        OrderFixture fx;
        VelaOrder &o = fx.order;
        QVERIFY(o.loadOrder("A1", VelaOrder::InProgress, true));
        // Taken after the load and not from originalBytes, because the load may rewrite the file.
        // What is tested is that copying leaves it alone.
        const QByteArray loadedBytes = TestSupport::readFile(orders() + "A1"); // codes repaired on load
        // The spies are created after the load, so that they count the signals of the copy alone.
        // Both values change, and bindings on them must hear of it exactly once.
        QSignalSpy sig(&o, &VelaOrder::signatureChanged);
        QSignalSpy agree(&o, &VelaOrder::agreeChkChanged);
        o.copyOrder();
        const QString first = o.orderID();
        QCOMPARE(first, QStringLiteral("240514-me-1"));
        QCOMPARE(sig.count(), 1);
        QCOMPARE(agree.count(), 1);
        const QString stamp = m_clock.currentDateTime().toString("dd MMM yyyy hh:mm");
        // The heading names the user, the time of the clock and the source order, and the old
        // notes follow it unchanged.
        QVERIFY2(o.orderNotes().startsWith("_____me " + stamp + "_____\nCopy of A1\n\nNotes"), qPrintable(o.orderNotes()));

        const QJsonObject copy = fileJson(first);
        // These keys must be gone altogether. An empty value left in their place would fail the
        // check too.
        for (const char *key : {"kvid", "supplierRcpt", "xto", "xfrom", "listID", "due", "partnerQuoteRequested",
                                "payments", "date", "date_quote", "date_conf", "sig", "paytype"})
            QVERIFY2(!copy.contains(QLatin1String(key)), key);
        QCOMPARE(copy.value("orderID").toString(), first);
        QCOMPARE(copy.value("agreeChk").toBool(), false);
        QCOMPARE(copy.value("confirm").toBool(), false);
        QCOMPARE(copy.value("deposit").toString(), QStringLiteral("0.00"));
        QCOMPARE(copy.value("custName").toString(), QStringLiteral("Mrs Jones"));
        QCOMPARE(copy.value("staffID").toInt(), 4);
        // The nested object is filtered, not dropped: the two payment entries go and the sort
        // order stays.
        QCOMPARE(copy.value("props").toObject(), (QJsonObject{{"sortBy", "room"}}));
        QCOMPARE(Utils::parseDateTime(copy.value("date_created").toString()), m_clock.currentDateTime());
        QCOMPARE(TestSupport::readFile(orders() + "A1"), loadedBytes);

        // Copying the copy raises the number to 2 and puts a second heading above the first, so
        // the notes show the whole chain back to A1.
        o.copyOrder();
        QCOMPARE(o.orderID(), QStringLiteral("240514-me-2"));
        QCOMPARE(o.orderNotes().count("Copy of"), 2);
        QVERIFY(o.orderNotes().startsWith("_____me " + stamp + "_____\nCopy of 240514-me-1\n\n_____"));
        QCOMPARE(orderFiles(), (QStringList{"240514-me-1", "240514-me-2", "A1"}));
    }

    void saveJson_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("save");
        // Tells whether a file was saved, not whether the value was accepted: a new value without
        // save is stored in the document and still gives false.
        QTest::addColumn<bool>("result");
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("written");

        // Looking up a missing key in a QJsonObject gives Undefined, so this value stands for "the
        // key is gone", which differs from a stored null.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("same value") << "vatRate" << QVariant(20) << true << false << QJsonValue(20) << false;
        QTest::newRow("new value, no save") << "vatRate" << QVariant(5) << false << false << QJsonValue(5) << false;
        QTest::newRow("new value, saved") << "note" << QVariant("hello") << true << true << QJsonValue("hello") << true;
        QTest::newRow("null removes") << "listID" << QVariant() << true << true << absent << true;
        // A date is stored as text with milliseconds, so 09:00 on 1 June 2024 becomes
        // 2024-06-01T09:00:00.000.
        QTest::newRow("date as ISO text") << "due" << QVariant(QDateTime(QDate(2024, 6, 1), QTime(9, 0))) << false
                                          << false << QJsonValue("2024-06-01T09:00:00.000") << false;
    }

    void saveJson()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, save);
        QFETCH(bool, result);
        QFETCH(QJsonValue, stored);
        QFETCH(bool, written);
        QVERIFY(TestSupport::writeFile(orders() + "S1", "{\"orderID\":\"S1\",\"vatRate\":20,\"listID\":\"conf\"}"));
        OrderFixture fx;
        // Turned off for the load alone and removed right after it, so that neither the call under
        // test nor a later test runs with it.
        Utils::settings->setValue("fixMissingCodes", false);
        QVERIFY(fx.order.loadOrder("S1", VelaOrder::InProgress, false));
        Utils::settings->remove("fixMissingCodes");
        const QByteArray bytes = TestSupport::readFile(orders() + "S1");
        // Created after the load, whose own change of the document would otherwise be counted.
        QSignalSpy documentChanged(&fx.order, &VelaOrder::jsonChanged);
        QCOMPARE(fx.order.saveJson(key, value, save), result);
        // Bindings on the document hear of every change of it.
        QCOMPARE(documentChanged.isEmpty(), QByteArray(QTest::currentDataTag()) == "same value");
        QCOMPARE(fx.order.json().value(key), stored);
        QCOMPARE(TestSupport::readFile(orders() + "S1") != bytes, written);
    }

    // Withdrawing the request removes the key and does not store a 0, so the presence of the key
    // already carries meaning.
    void saveQuotable()
    {
        OrderFixture fx;
        fx.order.saveQuotable(true, 1);
        QCOMPARE(fx.order.json().value("partnerQuoteRequested"), QJsonValue(1));
        fx.order.saveQuotable(false, 1);
        QVERIFY(!fx.order.json().contains("partnerQuoteRequested"));
    }

    // The file read from outside is never written, whether named by ID and
    // path or in the import dialog's "<ID>;<path>", where the path is
    // everything after the first ";".
    void importReadsWithoutWriting_data()
    {
        QTest::addColumn<bool>("dialogForm");
        QTest::newRow("ID and path") << false;
        QTest::newRow("ID;path") << true;
    }
    void importReadsWithoutWriting()
    {
        QFETCH(bool, dialogForm);
        // The folder name contains a semicolon on purpose. In the form "IMP1;path" a split at the
        // last semicolon, or at each of them, would yield a wrong path.
        const QString outside = m_data.filePath("mail;attachments/order 1.vela");
        const QByteArray bytes = orderBytes("OUT7", "from outside");
        QVERIFY(TestSupport::writeFile(outside, bytes));
        OrderFixture fx;
        QVERIFY(dialogForm ? fx.order.loadOrder("IMP1;" + outside, VelaOrder::Import, false)
                           : fx.order.loadOrder("IMP1", outside));
        // The ID given by the caller wins over OUT7 in the file, while the rest of the content
        // comes from the file.
        QCOMPARE(fx.order.orderID(), QStringLiteral("IMP1"));
        QCOMPARE(fx.order.custName(), QStringLiteral("from outside"));
        QVERIFY(fx.order.changed()); // not yet a file of the orders folder
        QCOMPARE(TestSupport::readFile(outside), bytes);
        QVERIFY(fx.order.saveOrder());
        QCOMPARE(fileJson("IMP1").value("orderID").toString(), QStringLiteral("IMP1"));
        // Succeeds only if the save put the order at the path that orderFilePath gives for a
        // working copy.
        QVERIFY(QFile::remove(Utils::orderFilePath(VelaOrder::InProgress, "IMP1")));

        // An ID that is no single name is refused, and the open order stays.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to find order"));
        QVERIFY(dialogForm ? !fx.order.loadOrder("../IMP1;" + outside, VelaOrder::Import, false)
                           : !fx.order.loadOrder("../IMP1", outside));
        QCOMPARE(fx.order.orderID(), QStringLiteral("IMP1"));
    }

    // A save cut short leaves "<ID>.XXXXXX" beside the order; no ID holds a
    // dot, so no search for an order opens or moves it.
    void leftoverSaveFileIsNoOrder_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("searched in every state") << int(VelaOrder::Unknown);
        QTest::newRow("named state") << int(VelaOrder::Received);
    }
    void leftoverSaveFileIsNoOrder()
    {
        QFETCH(int, state);
        // The content is a valid order, so a refusal can come only from the name and not from a
        // failed read.
        QVERIFY(TestSupport::writeFile(orders() + "in/X.bJzltN", orderBytes("X", "leftover")));
        OrderFixture fx;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to find order"));
        QVERIFY(!fx.order.loadOrder("X.bJzltN", VelaOrder::OrderState(state), true));
        QCOMPARE(fx.order.orderID(), QString());
        QCOMPARE(orderFiles(), QStringList{"in/X.bJzltN"});
    }

    void unsafeIdsTouchNoFile_data()
    {
        QTest::addColumn<QString>("id");
        // Would lead out of the orders folder, to the file "outside" that the test creates in the
        // data folder.
        QTest::newRow("parent") << "../outside";
        // Names a file that does exist below the orders folder, so a lookup that simply joined the
        // paths would find it.
        QTest::newRow("separator") << "in/X";
        QTest::newRow("empty") << "";
    }

    // Runs load, delete and move with the same ID. All three must return false, and both the order
    // and the file outside must be as they were.
    void unsafeIdsTouchNoFile()
    {
        QFETCH(QString, id);
        QVERIFY(TestSupport::writeFile(orders() + "in/X", orderBytes("X", "x")));
        QVERIFY(TestSupport::writeFile(m_data.filePath("outside"), "keep"));
        OrderFixture fx;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to find order"));
        QVERIFY(!fx.order.loadOrder(id, VelaOrder::Unknown, true));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to find order in any folder"));
        QVERIFY(!fx.order.deleteOrder(id, VelaOrder::InProgress));
        QVERIFY(!VelaOrder::moveOrder(id, VelaOrder::InProgress, VelaOrder::Posted));
        QCOMPARE(orderFiles(), QStringList{"in/X"});
        QCOMPARE(TestSupport::readFile(m_data.filePath("outside")), QByteArray("keep"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it, where the full class is known.
VELA_TEST_MAIN(TestOrderFiles)
#include "tst_orderfiles.moc"
