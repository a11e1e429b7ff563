/*
 * The tests drive the saved-order lists against real files: a test writes small JSON orders into a
 * folder tree, has the lists read them, then compares the models, the proxies or the files left on
 * disk. The folder a file lies in decides its state and its list. Settings, the installed clock
 * and the orders folder are shared by the whole run; the folder and four of the settings are reset
 * before each data row, so files must be written after that and before the lists are read.
 * Expected log messages have to be announced before the call that logs them.
 */
#include "appsettings.h"
#include "clock.h"
#include "comboboxmodel.h"
#include "savdordersortfilterproxymodel.h"
#include "saveditem.h"
#include "savedorders.h"
#include "filesizelimit.h"
#include "testsupport.h"
#include "utils.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// 2024-05-14 12:00 in London (BST), a Tuesday.
const QDateTime kNow(QDate(2024, 5, 14), QTime(12, 0));

// Counts back from kNow instead of the machine's clock, so an age is exact to the day: daysAgo(31)
// is 13 April 2024, 12:00.
QDateTime daysAgo(int days)
{
    return kNow.addDays(-days);
}

// Asked for at each use, since the folder is only known once initTestCase() has run. Callers
// append names such as "in/X" directly, so the value has to end in a slash.
QString orders()
{
    return Utils::ordersFolder;
}

// Writes an order file below the orders folder ("in/X", "X", ...) and gives
// it the modification time the test needs.
void writeOrder(const QString &relative, const QJsonObject &doc, const QDateTime &modified = kNow)
{
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its body
    // runs on.
    QVERIFY(TestSupport::writeFile(orders() + relative, QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    // This has to follow the write, because writing the content sets the modification time to the
    // present.
    QVERIFY(Utils::setModified(orders() + relative, modified));
}

// Gives names relative to the orders folder, such as "X" or "b/X-b", so a test can compare the
// whole tree with one list. Each folder is read without its sub-folders, so adding a state folder
// means adding it here too.
QStringList filesBelowOrders()
{
    QStringList files;
    for (const char *sub : {"", "in/", "post/", "posted/", "xfer/", "b/"}) {
        const QString folder = orders() + QLatin1String(sub);
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            files << QLatin1String(sub) + f;
    }
    // Expected lists must be written in this same order, which is case-sensitive: "X" comes before
    // "b/X-b" because capitals sort before small letters.
    files.sort();
    return files;
}

// A SavedOrders with its lists made, every list and proxy watched by a model
// tester for the whole test.
struct Lists
{
    // Owns the list models. Members are destroyed from last to first, so the testers go first,
    // then the collection with its proxies, and the lists those proxies read from go last.
    QObject modelsParent;
    SavedOrders saved;
    // The testers are created without a QObject parent, so these pointers are their sole owners.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Without an engine nothing is published to QML, which is enough for tests that look at the
    // models directly.
    explicit Lists(QQmlEngine *engine = nullptr)
    {
        // The accessors below hand out what this call makes, so it has to come first. Nothing has
        // been read yet, so the testers attached afterwards also see the signals of the first
        // filling.
        saved.createModels(engine, &modelsParent);
        const QList<QAbstractItemModel *> models{
            saved.receivedOrdersModel(),        saved.inProgressOrdersModel(),      saved.toPostOrdersModel(),
            saved.postedOrdersModel(),          saved.backupOrdersModel(),          saved.receivedOrdersProxyModel(),
            saved.inProgressOrdersProxyModel(), saved.toPostOrdersProxyModel(),     saved.postedOrdersProxyModel(),
            saved.backupOrdersProxyModel()};
        // In this mode a model that breaks the rules, for instance by announcing a wrong row
        // range, fails the running test instead of just printing a warning.
        for (QAbstractItemModel *m : models)
            testers.emplace_back(new QAbstractItemModelTester(m, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    // Fills the five source lists from disk; the proxies over them follow by themselves.
    // getToPost() covers two folders, "post/" and "xfer/".
    void readAll()
    {
        saved.getReceived();
        saved.getInProgress();
        saved.getToPost();
        saved.getPosted();
        saved.getBackup();
    }
};

// The order IDs a proxy shows, top to bottom.
QStringList shown(const QSortFilterProxyModel *proxy)
{
    // Rows are read through the proxy, so the result reflects both its filter and its sort order.
    // The cast is used without a check: the proxy must sit on a list of SavedItem.
    QStringList ids;
    for (int r = 0; r < proxy->rowCount(); ++r)
        ids << qobject_cast<SavedItem *>(proxy->index(r, 0).data(Qt::UserRole).value<QObject *>())->orderID();
    return ids;
}

// Returns the first match, or null when no entry has the ID, so callers check before use. The item
// stays the model's own and must not be kept across another reading of that list.
SavedItem *findItem(QQmlObjectListModel<SavedItem> *model, const QString &id)
{
    for (SavedItem *item : *model) {
        if (item->orderID() == id)
            return item;
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows for the slot of
// the same name, which then runs once per row, with init() before each run.
class TestSavedOrders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Installed by address, so it has to live as long as the installation does. todayHeading()
    // moves it and sets it back to kNow.
    FixedClock m_clock{kNow};

    // Leaves an empty tree in the state a test expects. Orders in progress lie directly in the
    // orders folder, which mkpath() creates along with the first sub-folder.
    static void resetOrders()
    {
        // Removing a folder that does not exist counts as success, so the first run needs no
        // special case.
        QDir(orders()).removeRecursively();
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(orders() + QLatin1String(sub));
    }

private slots:
    // The order matters: the settings must exist before "datapath" can be stored, and the paths
    // must be worked out again after it, so that the tests work below the temporary folder.
    void initTestCase()
    {
        // First call: the next line already writes through Utils::settings.
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        // Dates that depend on "now" come from this clock from here on, whatever day the tests
        // run.
        Clock::install(&m_clock);
        // Day and month names, and am/pm, are English whatever the machine's
        // language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The user's own ID is deliberately not in "uidList" below; the infoText row for "me"
        // shows that it is turned into this name all the same.
        Utils::settings->setValue(QStringLiteral("userID_s"), QStringLiteral("me"));
        Utils::settings->setValue(QStringLiteral("userName_s"), QStringLiteral("Me Myself"));
        // "users" and "uidList" run in parallel: entry 0 pairs "oth" with "Other <One>", entry 1
        // pairs "two" with "Two". The angle brackets in the first name let infoText show that
        // names are escaped. init() does not reset these, so a test that changes them must put
        // them back.
        Utils::settings->setValue(QStringLiteral("users"), QStringList{QStringLiteral("Other <One>"), QStringLiteral("Two")});
        Utils::settings->setValue(QStringLiteral("uidList"), QStringList{QStringLiteral("oth"), QStringLiteral("two")});
    }

    // The clock is a member of this object, so it is taken out of use before the object goes away.
    void cleanupTestCase() { Clock::install(nullptr); }

    // Runs before each data row, not just once per test function, so no row sees the files of the
    // one before.
    void init()
    {
        resetOrders();
        // These are the settings that single tests store. Removing them, rather than storing a
        // default, lets the "defaults" rows see a setting that is really absent.
        for (const char *key : {"srtOrder_b", "keepdys_b", "keepdys_i", "d2r_i"})
            Utils::settings->remove(QLatin1String(key));
    }

    // What one order file becomes in its list.
    void itemFields_data()
    {
        // The rows pin down which date an entry sorts by. Received and in-progress entries take
        // the appointment; in progress falls back to "date" and then to the file time. Queued ones
        // take the file time, while transfers, sent orders and backups take "date".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("appTime");
        QTest::addColumn<QDateTime>("sortDate");
        QTest::addColumn<QString>("sortDate_s");

        // Different from kNow and from both dates in the document, so the expected value shows
        // which source was used.
        const QDateTime mtime(QDate(2024, 3, 2), QTime(8, 15));
        // Carries both dates on purpose: a row using it shows which of the two wins in that
        // folder, or that neither does.
        const QJsonObject visit{{"apmnt", "2024-05-20T14:05:00.000"}, {"date", "2024-05-01 10:00:00"}};
        const QDateTime visitTime(QDate(2024, 5, 20), QTime(14, 5));
        const QDateTime dated(QDate(2024, 5, 1), QTime(10, 0));

        // 14:05 becomes "2:05 pm", without a leading zero. The day and month stay English although
        // the default locale is German.
        QTest::newRow("received: the appointment") << "in/R1" << visit << mtime << "2:05 pm" << visitTime << "Mon 20 May 2024";
        QTest::newRow("in progress: the appointment") << "P1" << visit << mtime << "2:05 pm" << visitTime << "Mon 20 May 2024";
        // The appointment is understood with a space between date and time as well as with a "T".
        QTest::newRow("in progress, space form") << "P1" << QJsonObject{{"apmnt", "2024-05-20 09:00:00"}} << mtime << "9:00 am"
                                                 << QDateTime(QDate(2024, 5, 20), QTime(9, 0)) << "Mon 20 May 2024";
        QTest::newRow("in progress: no appointment, date") << "P1" << QJsonObject{{"date", "2024-05-01 10:00:00"}} << mtime << ""
                                                           << dated << "Wed 1 May 2024";
        QTest::newRow("in progress: nothing, file time") << "P1" << QJsonObject{} << mtime << "" << mtime << "Sat 2 Mar 2024";
        // Text that is no date counts as absent: "soon" is passed over, then "yesterday", which
        // leaves the file time.
        QTest::newRow("in progress: bad dates, file time") << "P1" << QJsonObject{{"apmnt", "soon"}, {"date", "yesterday"}}
                                                           << mtime << "" << mtime << "Sat 2 Mar 2024";
        // The document holds an appointment and a date, yet neither is used, and no visit time is
        // shown.
        QTest::newRow("queued: file time") << "post/Q1" << visit << mtime << "" << mtime << "Sat 2 Mar 2024";
        QTest::newRow("transfer: date") << "xfer/X1" << visit << mtime << "" << dated << "Wed 1 May 2024";
        QTest::newRow("sent: date, no visit time") << "posted/S1" << visit << mtime << "" << dated << "Wed 1 May 2024";
        QTest::newRow("backup: date") << "b/B1-b" << visit << mtime << "" << dated << "Wed 1 May 2024";
    }

    // Writes one file, reads all the lists and checks the single entry that results, so an order
    // landing in the wrong list shows up as a count other than 1.
    void itemFields()
    {
        QFETCH(QString, file);
        QFETCH(QJsonObject, doc);
        QFETCH(QDateTime, modified);
        QFETCH(QString, appTime);
        QFETCH(QDateTime, sortDate);
        QFETCH(QString, sortDate_s);

        writeOrder(file, doc, modified);
        Lists lists;
        lists.readAll();

        // The check for a slash is needed because section() returns the whole text when the
        // separator is missing: "P1" would give "P1" as its folder instead of the empty key used
        // below for orders in progress.
        const QString folder = file.contains(QLatin1Char('/')) ? file.section(QLatin1Char('/'), 0, 0) : QString();
        const QString name = file.section(QLatin1Char('/'), -1);
        // Maps a folder to its list and state number. "post" and "xfer" share one list, so there
        // only the state, 3 or 5, tells the two kinds apart.
        const QHash<QString, QPair<QQmlObjectListModel<SavedItem> *, int>> lists5{
            {"in", {lists.saved.receivedOrdersModel(), 1}},   {"", {lists.saved.inProgressOrdersModel(), 2}},
            {"post", {lists.saved.toPostOrdersModel(), 3}},   {"xfer", {lists.saved.toPostOrdersModel(), 5}},
            {"posted", {lists.saved.postedOrdersModel(), 4}}, {"b", {lists.saved.backupOrdersModel(), 7}}};
        // A folder missing from the table would give a null model here, so a new row needs its
        // folder added above.
        auto *model = lists5.value(folder).first;
        QCOMPARE(model->count(), 1);
        SavedItem *item = model->at(0);
        QCOMPARE(item->orderID(), name);
        QCOMPARE(item->orderState(), lists5.value(folder).second);
        QCOMPARE(item->appTime(), appTime);
        QCOMPARE(item->sortDate(), sortDate);
        QCOMPARE(item->sortDate_s(), sortDate_s);
        QCOMPARE(item->thisItem(), item);
        // The list's display role is the sort date.
        QCOMPARE(model->data(model->index(0), Qt::DisplayRole).toDateTime(), sortDate);
    }

    // The row fields taken from the document, and what the filter keeps.
    void itemDocumentFields()
    {
        // The file name ends in ".vela" but the entry is looked up as "240514-me-3", so the ID is
        // the name without that ending. "FITTING" in capitals checks that the type is compared
        // ignoring case.
        writeOrder(QStringLiteral("posted/240514-me-3.vela"),
                   QJsonObject{{"apType", "FITTING"},
                               {"custAddr", "Mrs Smith\n1 High St\nTown"},
                               {"confirm", true},
                               {"xfrom", "oth"},
                               {"xto", "two"},
                               {"supplierRcpt", "BD-77"},
                               {"props", QJsonObject{{"pif", true}}},
                               {"custPhone", "+44 7700 900123"},
                               {"custEmail", "Smith@Example.org"}});
        // "confirm" is the text "false" here, not a boolean. It must read as not confirmed,
        // although the text is not empty.
        writeOrder(QStringLiteral("posted/plain"), QJsonObject{{"apType", "Measure"}, {"confirm", "false"}});
        Lists lists;
        lists.saved.getPosted();

        SavedItem *item = findItem(lists.saved.postedOrdersModel(), QStringLiteral("240514-me-3"));
        // Stops the test before a missing entry is used as a null pointer.
        QVERIFY(item);
        QVERIFY(item->fitting());
        // The address is stored over several lines; a list row shows it on one, with each line
        // break turned into a comma.
        QCOMPARE(item->custAddr(), QStringLiteral("Mrs Smith,1 High St,Town"));
        QVERIFY(item->confirmed());
        QCOMPARE(item->xfrom(), QStringLiteral("oth"));
        QCOMPARE(item->xto(), QStringLiteral("two"));
        QCOMPARE(item->supplierRcpt(), QStringLiteral("BD-77"));
        QVERIFY(item->pif());
        // Spaces are dropped from the phone number, which is what lets a search match digits
        // across a gap. The e-mail keeps its capitals.
        QCOMPARE(item->custPhone(), QStringLiteral("+447700900123"));
        QCOMPARE(item->custEmail(), QStringLiteral("Smith@Example.org"));

        SavedItem *plain = findItem(lists.saved.postedOrdersModel(), QStringLiteral("plain"));
        QVERIFY(plain);
        QVERIFY(!plain->fitting());
        QVERIFY(!plain->confirmed());
        QVERIFY(!plain->pif());
        QVERIFY(plain->custAddr().isEmpty());

        // Every property of the item is a role a delegate can read by name.
        auto *model = lists.saved.postedOrdersModel();
        // Reads the same values again by role name, as a QML delegate does. Renaming a property
        // would break delegates without a compile error, and this is where it shows for the names
        // used.
        const QModelIndex idx = model->index(model->indexOf(item));
        QCOMPARE(model->data(idx, model->roleForName("custAddr")).toString(), item->custAddr());
        QCOMPARE(model->data(idx, model->roleForName("pif")).toBool(), true);
        QCOMPARE(model->data(idx, model->roleForName("thisItem")).value<SavedItem *>(), item);
    }

    // A file that is not an order document is left out; the rest of the
    // folder is listed. The queue lists "post/" and then "xfer/".
    void readingFolders()
    {
        writeOrder(QStringLiteral("in/A"), QJsonObject{});
        // JSON cut off in the middle, so parsing fails although the file itself can be read.
        QVERIFY(TestSupport::writeFile(orders() + QStringLiteral("in/broken"), "{\"custAddr\": "));
        writeOrder(QStringLiteral("in/C"), QJsonObject{});
        // A folder beside the orders must not turn into an entry.
        QDir().mkpath(orders() + QStringLiteral("in/subfolder"));
        writeOrder(QStringLiteral("post/P"), QJsonObject{});
        writeOrder(QStringLiteral("xfer/X"), QJsonObject{});

        Lists lists;
        // Connected before the reading. Two entries are added, but one signal is expected: the
        // list changes in one go, not entry by entry.
        QSignalSpy counted(lists.saved.receivedOrdersModel(), &QQmlObjectListModelBase::countChanged);
        // An announced message that never arrives fails the test, so this also checks that the bad
        // file is reported by name.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^!Invalid file \"broken\"$")));
        lists.saved.getReceived();
        QCOMPARE(counted.count(), 1);
        // Newest file name first in the list itself.
        QStringList ids;
        for (SavedItem *item : *lists.saved.receivedOrdersModel())
            ids << item->orderID();
        QCOMPARE(ids, (QStringList{"C", "A"}));

        lists.saved.getToPost();
        QStringList queued;
        // The state is part of the text, as it is what separates queued orders (3) from transfers
        // (5) within the one list.
        for (SavedItem *item : *lists.saved.toPostOrdersModel())
            queued << QStringLiteral("%1:%2").arg(item->orderID()).arg(item->orderState());
        QCOMPARE(queued, (QStringList{"P:3", "X:5"}));
    }

    // What a save cut short leaves beside an order ("<ID>.XXXXXX", a whole
    // copy) shows in no list and is no purge's business: its removal
    // belongs to the next start.
    void leftoverSaveFilesAreNoOrders()
    {
        // Each folder gets a real order and a leftover beside it that holds the same document, so
        // only the file name can tell them apart.
        for (const char *sub : {"", "in/", "post/", "posted/", "xfer/", "b/"}) {
            const QString folder = QLatin1String(sub);
            // The folder's first letter serves as the ID: "in/" gives I, "b/" gives B. "post/" and
            // "posted/" both give P, which does no harm because they fill different lists.
            const QString id = folder.isEmpty() ? QStringLiteral("W") : folder.left(1).toUpper();
            writeOrder(folder + id, QJsonObject{{"orderID", id}});
            // At 400 days the leftover is older than the limits in force below, so a purge that
            // took it for an order would delete it.
            writeOrder(folder + id + QStringLiteral(".bJzltN"), QJsonObject{{"orderID", id}}, daysAgo(400));
        }
        Lists lists;
        lists.readAll();
        QCOMPARE(shown(lists.saved.receivedOrdersProxyModel()), QStringList{"I"});
        QCOMPARE(shown(lists.saved.inProgressOrdersProxyModel()), QStringList{"W"});
        // Which orders show matters here, not their order, so sorting takes the order out of the
        // comparison.
        QStringList queued = shown(lists.saved.toPostOrdersProxyModel());
        queued.sort();
        QCOMPARE(queued, (QStringList{"P", "X"}));
        QCOMPARE(shown(lists.saved.postedOrdersProxyModel()), QStringList{"P"});
        QCOMPARE(shown(lists.saved.backupOrdersProxyModel()), QStringList{"B"});

        // Switches on the purge of received and in-progress orders too; 11 is the smallest number
        // of days that has an effect, as the purge rows show.
        Utils::settings->setValue(QStringLiteral("keepdys_b"), true);
        Utils::settings->setValue(QStringLiteral("keepdys_i"), 11);
        const QStringList before = filesBelowOrders();
        SavedOrders::purgeOldOrders();
        QCOMPARE(filesBelowOrders(), before);
    }

    void unreadableFileSkipped()
    {
        // Permission bits do not stop the super-user, so the file would be read and the expected
        // message would never come.
        if (geteuid() == 0)
            QSKIP("the super-user reads every file");
        writeOrder(QStringLiteral("posted/A"), QJsonObject{});
        writeOrder(QStringLiteral("posted/B"), QJsonObject{});
        // Leaves write permission only, so opening the file for reading fails. init() can still
        // clear it away, since deleting a file takes rights on its folder, not on the file.
        QFile::setPermissions(orders() + QStringLiteral("posted/B"), QFileDevice::WriteOwner);
        Lists lists;
        // The pattern ends with the path, so the message has to name the file that could not be
        // opened.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^getSavedItems: Couldn't open order\\..*posted/B\"$")));
        lists.saved.getPosted();
        QCOMPARE(shown(lists.saved.postedOrdersProxyModel()), QStringList{"A"});
    }

    // Rebuilding a list frees the entries of the last reading.
    void rebuildFreesOldEntries()
    {
        writeOrder(QStringLiteral("posted/A"), QJsonObject{});
        Lists lists;
        lists.saved.getPosted();
        // A QPointer turns null by itself when its object is destroyed, which makes the release
        // visible without touching freed memory.
        QPointer<SavedItem> first = lists.saved.postedOrdersModel()->at(0);
        lists.saved.getPosted();
        // Still one entry: reading again replaces the list and does not add to it.
        QCOMPARE(lists.saved.postedOrdersModel()->count(), 1);
        QVERIFY(lists.saved.postedOrdersModel()->at(0) != first.data());
        // Waits with the event loop running, so an entry released by a deferred delete counts as
        // freed as well.
        QTRY_VERIFY(first.isNull());
    }

    // Visits of one day read in time order whichever way the days run.
    void sorting_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QStringList>("inProgress");

        QTest::newRow("oldest first") << true << QStringList{"day1-0900", "day1-1400", "day2-1000"}
                                      << QStringList{"filetime", "dated"};
        // The days run backwards but the times within a day do not: day2 comes first, yet
        // day1-0900 still stands before day1-1400. Simply reversing the ascending order would fail
        // this row.
        QTest::newRow("newest first") << false << QStringList{"day2-1000", "day1-0900", "day1-1400"}
                                      << QStringList{"dated", "filetime"};
    }

    // Checks the order after reading with a stored direction, then after switching the direction
    // on lists that are already filled.
    void sorting()
    {
        QFETCH(bool, ascending);
        QFETCH(QStringList, received);
        QFETCH(QStringList, inProgress);

        // File names in the opposite order of the times, so the list order
        // alone would be wrong.
        writeOrder(QStringLiteral("in/day1-1400"), QJsonObject{{"apmnt", "2024-05-20T14:00:00.000"}});
        writeOrder(QStringLiteral("in/day1-0900"), QJsonObject{{"apmnt", "2024-05-20T09:00:00.000"}});
        writeOrder(QStringLiteral("in/day2-1000"), QJsonObject{{"apmnt", "2024-05-21T10:00:00.000"}});
        // No appointment and no date: the file time (older than "dated").
        writeOrder(QStringLiteral("filetime"), QJsonObject{}, QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        // Its file time, 1 March, is older than that of "filetime", but its date, 2 April, is
        // newer than 1 April. The expected order therefore only comes out if the date wins over
        // the file time.
        writeOrder(QStringLiteral("dated"), QJsonObject{{"date", "2024-04-02 08:00:00"}}, QDateTime(QDate(2024, 3, 1), QTime(9, 0)));

        // Stored before the lists are made, so the first reading already sorts in this direction.
        Utils::settings->setValue(QStringLiteral("srtOrder_b"), ascending);
        Lists lists;
        lists.readAll();
        QCOMPARE(shown(lists.saved.receivedOrdersProxyModel()), received);
        QCOMPARE(shown(lists.saved.inProgressOrdersProxyModel()), inProgress);

        // Flipping the direction and flipping it back.
        lists.saved.sortLists(!ascending);
        // The expected order for the other direction is the one from the opposite data row.
        const QStringList other = ascending ? QStringList{"day2-1000", "day1-0900", "day1-1400"}
                                            : QStringList{"day1-0900", "day1-1400", "day2-1000"};
        QCOMPARE(shown(lists.saved.receivedOrdersProxyModel()), other);
        lists.saved.sortLists(ascending);
        QCOMPARE(shown(lists.saved.receivedOrdersProxyModel()), received);
    }

    // sortLists leaves the backup list as it was read; reading sorts it.
    void backupSortedOnlyWhenRead()
    {
        writeOrder(QStringLiteral("b/old-b"), QJsonObject{{"date", "2024-01-01 10:00:00"}});
        writeOrder(QStringLiteral("b/new-b"), QJsonObject{{"date", "2024-05-01 10:00:00"}});
        Lists lists;
        lists.saved.getBackup();
        // No direction is stored at this point, so this also shows that the default is oldest
        // first.
        QCOMPARE(shown(lists.saved.backupOrdersProxyModel()), (QStringList{"old-b", "new-b"}));
        lists.saved.sortLists(false);
        QCOMPARE(shown(lists.saved.backupOrdersProxyModel()), (QStringList{"old-b", "new-b"}));
        // The direction given to sortLists() is remembered, and the next reading applies it to the
        // backups too.
        lists.saved.getBackup();
        QCOMPARE(shown(lists.saved.backupOrdersProxyModel()), (QStringList{"new-b", "old-b"}));
    }

    // The search text is a literal, matched ignoring case in the address,
    // the order ID, the e-mail and the phone (whose spaces are ignored).
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");

        // "C" is short for the order ID "240514-me-C"; search() expands it.
        QTest::newRow("empty shows all") << "" << QStringList{"A", "B", "C"};
        // As a regular expression a leading plus would be invalid; here it is a plain character of
        // the number.
        QTest::newRow("phone with plus") << "+44" << QStringList{"A"};
        QTest::newRow("phone digits across a space") << "0779" << QStringList{"B"};
        // The stored number is "+44 7700 900123". The text is found because the spaces are gone
        // before the comparison.
        QTest::newRow("phone digits past the space") << "7700900" << QStringList{"A"};
        // Found in "1 High St" and in "3 high street", so a match may also end in the middle of a
        // word.
        QTest::newRow("address ignoring case") << "HIGH st" << QStringList{"A", "C"};
        // The address is searched in its one-line form, in which "Mrs Smith" and "1 High St" are
        // joined by a comma.
        QTest::newRow("address line joined") << "Smith,1" << QStringList{"A"};
        QTest::newRow("e-mail") << "jones@" << QStringList{"B"};
        QTest::newRow("order ID") << "240514-me" << QStringList{"C"};
        QTest::newRow("bracket is a character") << "(flat" << QStringList{"B"};
        QTest::newRow("dot is a character") << "a.c" << QStringList{};
        QTest::newRow("star is a character") << "*" << QStringList{};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }

    // Puts the same three orders into the folders behind all five lists and expects the same
    // result from each proxy. "xfer/" is left out, since it feeds the same list as "post/".
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);

        const QJsonObject a{{"custAddr", "Mrs Smith\n1 High St"}, {"custPhone", "+44 7700 900123"}, {"custEmail", "abc@x.org"}};
        const QJsonObject b{{"custAddr", "Mr Jones (flat 2)"}, {"custPhone", "0779 123456"}, {"custEmail", "JONES@y.org"}};
        const QJsonObject c{{"custAddr", "3 high street"}};
        // Every list is searched.
        const QStringList folders{"in/", "", "post/", "posted/", "b/"};
        for (const QString &folder : folders) {
            writeOrder(folder + "A", a);
            writeOrder(folder + "B", b);
            writeOrder(folder + "240514-me-C", c);
        }
        Lists lists;
        lists.readAll();
        // One call sets the text on all five proxies; the source lists keep their entries.
        lists.saved.search(text);

        QStringList expected;
        for (const QString &id : found)
            expected << (id == "C" ? QStringLiteral("240514-me-C") : id);
        // Both sides are sorted by ID because the proxies order by date, and this test is about
        // which orders are found.
        expected.sort();
        const QList<SavdOrderSortFilterProxyModel *> proxies{
            lists.saved.receivedOrdersProxyModel(), lists.saved.inProgressOrdersProxyModel(),
            lists.saved.toPostOrdersProxyModel(), lists.saved.postedOrdersProxyModel(), lists.saved.backupOrdersProxyModel()};
        for (const SavdOrderSortFilterProxyModel *proxy : proxies) {
            QStringList ids = shown(proxy);
            ids.sort();
            QCOMPARE(ids, expected);
        }

        // A list read again keeps the search.
        lists.saved.getPosted();
        // The source list was rebuilt by the reading just before, but the proxy still holds its
        // text.
        QStringList ids = shown(lists.saved.postedOrdersProxyModel());
        ids.sort();
        QCOMPARE(ids, expected);
    }

    // Names beyond ASCII are found as typed: ignoring case in any script,
    // and an accent typed as one character or as a letter and a combining
    // mark spells the same name either way.
    void searchTypedNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");

        const QString zoe = QStringLiteral("Zo\u00eb Bront\u00eb\n1 Rue");
        const QString zoeMarks = QStringLiteral("Zoe\u0308 Bronte\u0308\n1 Rue");
        QTest::newRow("Polish, other case") << QStringLiteral("\u0141ukasz \u017b\u00f3\u0142\u0107")
                                            << QStringLiteral("\u017b\u00d3\u0141\u0106") << true;
        // Tests two things at once: the spelling differs, and so does the case of the "Z" and the
        // "B".
        QTest::newRow("stored with marks, typed composed") << zoeMarks << QStringLiteral("zo\u00eb br") << true;
        QTest::newRow("stored composed, typed with marks") << zoe << QStringLiteral("Bronte\u0308") << true;
        // The trailing space matters. In the spelling with marks, "Zoe" is also the start of the
        // accented name, but "Zoe " is not, because the mark comes before the space.
        QTest::newRow("accent is no plain letter") << zoe << QStringLiteral("Zoe ") << false;
        QTest::newRow("plain letter is no accent") << QStringLiteral("Zoe Smith") << QStringLiteral("Zo\u00eb") << false;
        QTest::newRow("right to left") << QStringLiteral("\u05e9\u05e8\u05d4 \u05db\u05d4\u05df")
                                       << QStringLiteral("\u05db\u05d4\u05df") << true;
        // This character lies outside the 16-bit range, so a QString holds it as two units, which
        // must stay together.
        QTest::newRow("astral emoji") << QStringLiteral("Ren\u00e9e \U0001F600") << QStringLiteral("\U0001F600") << true;
        QTest::newRow("Irish, upper case") << QStringLiteral("Si\u00e2n \u00d3 Briain") << QStringLiteral("SI\u00c2N \u00f3")
                                           << true;
    }

    // The second order shows that a text really narrows the list. The file names are kept neutral,
    // since the search also looks at the order ID.
    void searchTypedNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(bool, found);
        writeOrder(QStringLiteral("posted/N-1"), QJsonObject{{"custAddr", stored}});
        writeOrder(QStringLiteral("posted/P-2"), QJsonObject{{"custAddr", "Plain Person"}});
        Lists lists;
        lists.readAll();
        lists.saved.search(text);
        QCOMPARE(shown(lists.saved.postedOrdersProxyModel()), found ? QStringList{"N-1"} : QStringList{});
    }

    // The sent list narrowed to orders that went to a supplier system or to
    // another user, with and without a search text.
    void postedFilter_data()
    {
        QTest::addColumn<int>("filterType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");

        // 0 shows everything, 1 the orders with a supplier receipt, 2 those sent on to another
        // user. An unknown number acts like 0, so it hides nothing.
        QTest::newRow("all") << 0 << "" << QStringList{"plain", "supplier", "transfer"};
        QTest::newRow("supplier") << 1 << "" << QStringList{"supplier"};
        QTest::newRow("other user") << 2 << "" << QStringList{"transfer"};
        QTest::newRow("unknown kind shows all") << 7 << "" << QStringList{"plain", "supplier", "transfer"};
        QTest::newRow("all, searched") << 0 << "Road" << QStringList{"plain", "supplier", "transfer"};
        QTest::newRow("supplier, searched") << 1 << "Road" << QStringList{"supplier"};
        // Both conditions have to hold: the order passes the kind but not the text, so nothing
        // shows.
        QTest::newRow("supplier, no match") << 1 << "Lane" << QStringList{};
        QTest::newRow("other user, searched") << 2 << "road" << QStringList{"transfer"};
    }

    void postedFilter()
    {
        QFETCH(int, filterType);
        QFETCH(QString, text);
        QFETCH(QStringList, found);

        // The three orders differ in the fields that decide the kind: none, "supplierRcpt" or
        // "xto".
        writeOrder(QStringLiteral("posted/plain"), QJsonObject{{"custAddr", "1 Road"}});
        writeOrder(QStringLiteral("posted/supplier"), QJsonObject{{"custAddr", "2 Road"}, {"supplierRcpt", "R1"}});
        writeOrder(QStringLiteral("posted/transfer"), QJsonObject{{"custAddr", "3 Road"}, {"xto", "oth"}});
        Lists lists;
        lists.saved.getPosted();
        // The text is set first and the kind second; setting the kind must not drop the text.
        lists.saved.search(text);
        lists.saved.postedFilter(filterType);

        QStringList ids = shown(lists.saved.postedOrdersProxyModel());
        ids.sort();
        QCOMPARE(ids, found);
        // The filter is the sent list's own.
        QCOMPARE(lists.saved.receivedOrdersProxyModel()->filterType, 0);

        // Taking both conditions away brings the three rows back without another reading: the
        // proxy hides entries and the source list keeps them.
        lists.saved.postedFilter(0);
        lists.saved.search(QString());
        QCOMPARE(lists.saved.postedOrdersProxyModel()->rowCount(), 3);
    }

    // The information popup, whole, for the main kinds of order.
    void infoText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("html");

        // The expected texts are compared as a whole, so a changed tag, space or line break in the
        // popup has to be changed here too.
        const QString font = QStringLiteral("<font color=\"#404142\" size=\"3\">");
        const QJsonObject customer{{"custAddr", "Mrs Smith\n1 High St"}, {"custPhone", "0779 123"}, {"custEmail", "a@b.org"}};

        // Without "confirm" the heading says Quote. With it the heading is Confirmed Order in
        // blue, and with "pif" set as well it is Receipt in green, as the rows below show.
        QTest::newRow("quote") << "240514-me-1" << 2 << customer
                               << "<h6>240514-me-1 Quote</h6>" + font
                                      + "<h5><u>Customer</u></h5>Mrs Smith<br>1 High St<br>0779 123<br>a@b.org</font>";

        QJsonObject receipt = customer;
        receipt.insert("confirm", true);
        receipt.insert("props", QJsonObject{{"pif", true}});
        receipt.insert("apmnt", "2024-05-20T10:30:00.000");
        // 90 minutes appear as "[1.5 hrs]", the wording durationText() gives for that length.
        receipt.insert("apmins", 90);
        receipt.insert("apType", "Fitting");
        receipt.insert("orderNotes", "Two\nlines");
        QTest::newRow("receipt with fitting and notes")
            << "240514-me-2" << 1 << receipt
            << "<h6>240514-me-2 <font color=\"green\" >Receipt</font></h6>" + font
                   + "<h5><u>Fitting Appointment</u></h5>Mon 20 May 10:30 [1.5 hrs]<br>"
                     "<h5><u>Customer</u></h5>Mrs Smith<br>1 High St<br>0779 123<br>a@b.org"
                     "<h5><u>Notes</u></h5>Two<br>lines</font>";

        // "confirm" is the text "true" and counts as set. With no length there is no bracket, and
        // the sender follows after a single line break.
        QTest::newRow("confirmed order, appointment without length, from another user")
            << "240514-oth-3" << 1
            << QJsonObject{{"confirm", "true"}, {"apmnt", "2024-05-21 09:00:00"}, {"apType", "Measure"},
                           {"xfrom", "oth"}, {"custAddr", "Mr Brown"}}
            << "<h6>240514-oth-3 <font color=\"blue\" >Confirmed Order</font></h6>" + font
                   + "<h5><u>Measure Appointment</u></h5>Tue 21 May 09:00<br>From: Other &lt;One&gt;"
                     "<h5><u>Customer</u></h5>Mr Brown</font>";

        // A length no int holds is no length, as the order itself reads it;
        // it once wrapped around to 90 minutes.
        QJsonObject beyond = receipt;
        // The number is 4294967296 + 90, so keeping just its low 32 bits would leave 90. A double
        // holds it exactly, so the reader really gets the oversized value.
        beyond.insert("apmins", 4294967386.0);
        beyond.remove("orderNotes");
        QTest::newRow("appointment length beyond an int")
            << "240514-me-9" << 1 << beyond
            << "<h6>240514-me-9 <font color=\"green\" >Receipt</font></h6>" + font
                   + "<h5><u>Fitting Appointment</u></h5>Mon 20 May 10:30"
                     "<h5><u>Customer</u></h5>Mrs Smith<br>1 High St<br>0779 123<br>a@b.org</font>";

        QJsonObject timed = receipt;
        timed.insert("xfrom", "oth");
        timed.remove("orderNotes");
        // A length already brings a line break after its bracket, so the sender line must not add
        // a second one. Compare the row above without a length, where the break stands before
        // "From:".
        QTest::newRow("appointment with length, from another user")
            << "240514-oth-8" << 1 << timed
            << "<h6>240514-oth-8 <font color=\"green\" >Receipt</font></h6>" + font
                   + "<h5><u>Fitting Appointment</u></h5>Mon 20 May 10:30 [1.5 hrs]<br>From: Other &lt;One&gt;"
                     "<h5><u>Customer</u></h5>Mrs Smith<br>1 High St<br>0779 123<br>a@b.org</font>";

        // The document names both a sender and a receiver, but for this sent order only the
        // receiver is shown.
        QTest::newRow("sent, transferred to another user")
            << "240514-me-4" << 4 << QJsonObject{{"confirm", true}, {"xto", "two"}, {"xfrom", "oth"}, {"custAddr", "Mr Brown"}}
            << "<h6>240514-me-4 <font color=\"blue\" >Confirmed Order</font></h6>" + font
                   + "<br>To: Two<h5><u>Customer</u></h5>Mr Brown</font>";

        // With no appointment above it, "From:" starts without a line break. The Customer heading
        // stays although there is no address.
        QTest::newRow("own user ID maps to own name")
            << "240514-me-5" << 1 << QJsonObject{{"xfrom", "me"}}
            << "<h6>240514-me-5 Quote</h6>" + font + "From: Me Myself<h5><u>Customer</u></h5></font>";

        QTest::newRow("tracking card: no heading, no sender")
            << "240514-me-6" << 1 << QJsonObject{{"xfrom", "VelaTime"}, {"custAddr", "Card"}}
            << "<h5><u>Customer</u></h5>Card</font>";

        // An ID in this older form would mean nothing to the reader, so the heading is dropped
        // while the customer part stays.
        QTest::newRow("old identifier: no heading")
            << "0f8fad5b-d9cb-469f-a165-70867728950e" << 2 << QJsonObject{{"custAddr", "Old"}}
            << "<h5><u>Customer</u></h5>Old</font>";

        QTest::newRow("placeholder number: no heading")
            << "240514-me-00000000" << 2 << QJsonObject{{"custAddr", "P"}} << "<h5><u>Customer</u></h5>P</font>";

        // Order data is shown as typed, never read as markup.
        QTest::newRow("markup in the order is text")
            << "240514-me-<b>7" << 2
            << QJsonObject{{"custAddr", "<script>alert(1)</script>\nFlat & Co"},
                           {"custPhone", "<img src=x onerror=alert(2)>"},
                           {"custEmail", "\"a\"@b.org"},
                           {"apmnt", "2024-05-20T10:00:00.000"},
                           {"apType", "<i>Fit</i>"},
                           {"orderNotes", "</font><h1>big"}}
            << "<h6>240514-me-&lt;b&gt;7 Quote</h6>" + font
                   + "<h5><u>&lt;i&gt;Fit&lt;/i&gt; Appointment</u></h5>Mon 20 May 10:00"
                     "<h5><u>Customer</u></h5>&lt;script&gt;alert(1)&lt;/script&gt;<br>Flat &amp; Co"
                     "<br>&lt;img src=x onerror=alert(2)&gt;<br>&quot;a&quot;@b.org"
                     "<h5><u>Notes</u></h5>&lt;/font&gt;&lt;h1&gt;big</font>";
    }

    // Needs no lists: infoText() finds the file by ID and state and reads it afresh, so the
    // collection is used without createModels().
    void infoText()
    {
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(QJsonObject, doc);
        QFETCH(QString, html);

        // The state serves as index into the folder table, so a row here must use a state that the
        // table has.
        writeOrder(Utils::stateFolders.at(state) + id, doc);
        SavedOrders saved;
        QCOMPARE(saved.infoText(id, state), html);
    }

    // Nothing is read for a state outside the folders or an ID that is not a
    // plain file name; a missing or broken file gives an empty text.
    void infoTextRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");

        // 9 and -1 lie on either side of the folder table and must be turned down before it is
        // indexed.
        QTest::newRow("state 9") << "X" << 9 << "^Invalid orderState.  \"X\"$";
        QTest::newRow("state -1") << "X" << -1 << "^Invalid orderState.  \"X\"$";
        // State 4 is "posted/", so this name leads to "outside" in the orders folder, which the
        // test does create. The empty result therefore comes from refusing the name, not from a
        // missing file.
        QTest::newRow("parent folder") << "../outside" << 4 << "^infoText: Couldn't open order\\.";
        // State 2 is the orders folder itself, so "in/X" would reach a file that exists but
        // belongs to state 1.
        QTest::newRow("into a folder") << "in/X" << 2 << "^infoText: Couldn't open order\\.";
        QTest::newRow("backslash") << "..\\outside" << 4 << "^infoText: Couldn't open order\\.";
        QTest::newRow("missing") << "nothing" << 4 << "^infoText: Couldn't open order\\.";
        QTest::newRow("broken") << "broken" << 4 << "^!Invalid file";
    }

    void infoTextRefused()
    {
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(QString, message);

        // Every file a refused name might reach holds this address, so a leak would give a text
        // that is not empty.
        const QJsonObject doc{{"custAddr", "Must not show"}};
        writeOrder(QStringLiteral("in/X"), doc);
        writeOrder(QStringLiteral("outside"), doc);
        QVERIFY(TestSupport::writeFile(orders() + QStringLiteral("posted/broken"), "{"));
        // Lies above the orders folder, where resetOrders() does not reach; each row simply
        // overwrites it.
        QVERIFY(TestSupport::writeFile(orders() + QStringLiteral("../outside"), QJsonDocument(doc).toJson()));

        SavedOrders saved;
        // The announced type has to match too. A broken document is logged as debug, the other
        // refusals as critical: "Invalid orderState" does not contain "Invalid file" and so counts
        // as critical.
        const QtMsgType type = message.contains("Invalid file") ? QtDebugMsg : QtCriticalMsg;
        QTest::ignoreMessage(type, QRegularExpression(message));
        QCOMPARE(saved.infoText(id, state), QString());
    }

    void durationText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");

        // No length gives an empty text, not "0 mins".
        QTest::newRow("0") << 0 << "";
        QTest::newRow("45") << 45 << "45 mins";
        QTest::newRow("59") << 59 << "59 mins";
        QTest::newRow("60") << 60 << "1 hour";
        QTest::newRow("75") << 75 << "1 hour 15 mins";
        // A remainder of exactly 30 minutes is written as a decimal, while others are spelled out:
        // 75 is 60 + 15 and gives "1 hour 15 mins", 185 is 3 x 60 + 5 and gives "3 hrs 5 mins".
        QTest::newRow("90") << 90 << "1.5 hrs";
        QTest::newRow("120") << 120 << "2 hrs";
        QTest::newRow("150") << 150 << "2.5 hrs";
        QTest::newRow("185") << 185 << "3 hrs 5 mins";
    }

    void durationText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(SavedOrders::durationText(minutes), text);
    }

    // Deleting keeps a backup copy and refreshes the lists.
    void deleteOrder_data()
    {
        // State -1 means that the state is not known. The folders are then tried in turn, in
        // progress, queued, sent, and the first hit is the one deleted.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("after");

        using L = QStringList;
        // Three orders share the ID; one call removes the first and leaves the other two alone.
        QTest::newRow("in progress first") << L{"X", "post/X", "posted/X"} << "X" << -1 << true
                                           << L{"b/X-b", "post/X", "posted/X"};
        QTest::newRow("then queued") << L{"post/X", "posted/X"} << "X" << -1 << true << L{"b/X-b", "posted/X"};
        QTest::newRow("then sent") << L{"posted/X"} << "X" << -1 << true << L{"b/X-b"};
        // A received order is deleted only when its state is given, as in the next row.
        QTest::newRow("inbox not searched without state") << L{"in/X"} << "X" << -1 << false << L{"in/X"};
        QTest::newRow("given state: inbox") << L{"X", "in/X"} << "X" << 1 << true << L{"X", "b/X-b"};
        QTest::newRow("given state: transfer") << L{"xfer/X"} << "X" << 5 << true << L{"b/X-b"};
        // With a state given, no other folder is tried, even though the order exists in one.
        QTest::newRow("given state only") << L{"X"} << "X" << 4 << false << L{"X"};
        QTest::newRow("state outside the folders") << L{"X"} << "X" << 9 << false << L{"X"};
        // State 1 is "in/", and from there "../X" leads to the existing order X. It must stay, so
        // the name itself is refused.
        QTest::newRow("parent folder refused") << L{"X"} << "../X" << 1 << false << L{"X"};
        QTest::newRow("sub-folder refused") << L{"posted/X"} << "posted/X" << -1 << false << L{"posted/X"};
        QTest::newRow("backslash refused") << L{"X"} << "in\\..\\X" << 1 << false << L{"X"};
    }

    // Checks three things after one call: the result, the files on disk and the lists, which
    // deleteOrder() has to refresh without another readAll().
    void deleteOrder()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(bool, result);
        QFETCH(QStringList, after);

        // Each file holds its own path as the address, so the backup can be traced to the file it
        // was made from.
        for (const QString &f : before)
            writeOrder(f, QJsonObject{{"custAddr", f}});
        Lists lists;
        lists.readAll();

        if (!result)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to find order in any folder")));
        QCOMPARE(lists.saved.deleteOrder(id, state), result);
        QCOMPARE(filesBelowOrders(), after);

        // What the lists show is what is on disk now.
        auto count = [](QQmlObjectListModel<SavedItem> *m) { return m->count(); };
        // contains() compares whole entries, so "X" does not match "post/X". The bool turned into
        // an int is the expected number of rows.
        QCOMPARE(count(lists.saved.inProgressOrdersModel()), int(after.contains("X")));
        QCOMPARE(count(lists.saved.toPostOrdersModel()), int(after.contains("post/X")) + int(after.contains("xfer/X")));
        QCOMPARE(count(lists.saved.postedOrdersModel()), int(after.contains("posted/X")));
        QCOMPARE(count(lists.saved.receivedOrdersModel()), int(after.contains("in/X")));
        if (result) {
            // The backup is the deleted file.
            const QJsonObject copy = QJsonDocument::fromJson(TestSupport::readFile(orders() + "b/X-b")).object();
            QVERIFY(before.contains(copy.value("custAddr").toString()));
        }
    }

    // Without its backup copy an order is not deleted.
    void deleteOrderNeedsBackup()
    {
        writeOrder(QStringLiteral("X"), QJsonObject{});
        QDir(orders() + QStringLiteral("b")).removeRecursively();
        // A plain file now has the folder's name, so no copy can be created below it. Unlike
        // taking away permissions, this also holds for the super-user.
        QVERIFY(TestSupport::writeFile(orders() + QStringLiteral("b"), "not a folder"));
        SavedOrders saved;
        // Two messages are due: the failed copy as information, the refused deletion as critical.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\"Failed to copy backup")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to delete")));
        QVERIFY(!saved.deleteOrder(QStringLiteral("X")));
        QVERIFY(QFileInfo::exists(orders() + QStringLiteral("X")));
        QFile::remove(orders() + QStringLiteral("b"));
    }

    // A full disk: an order the lists delete keeps its file and its place
    // in the lists, and an older backup of it stays whole, until its backup
    // copy can be made; then it goes with a whole backup.
    void deleteOrderOnAFullDisk_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("nothing fits") << 0;
        QTest::newRow("a few bytes") << 3;
        // The order file is 415 bytes long: 400 letters plus 15 for the braces, the key and the
        // quotes. A limit of 200 lets the copy start and then cuts it short.
        QTest::newRow("inside the order file") << 200;
    }
    void deleteOrderOnAFullDisk()
    {
        QFETCH(int, limit);
        writeOrder(QStringLiteral("posted/X"), QJsonObject{{"custAddr", QString(400, QLatin1Char('a'))}});
        // Has the very name the new copy will take, so writing directly over it would destroy it
        // before the new copy is complete.
        writeOrder(QStringLiteral("b/X-b"), QJsonObject{{"custAddr", "older backup"}});
        const QByteArray bytes = TestSupport::readFile(orders() + QStringLiteral("posted/X"));
        const QByteArray older = TestSupport::readFile(orders() + QStringLiteral("b/X-b"));
        Lists lists;
        lists.readAll();
        {
            // Holds for this inner block only. Writing has to work again for the second deletion
            // further down.
            FileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isSet());
            QVERIFY(!lists.saved.deleteOrder(QStringLiteral("X")));
        }
        // Exactly the two files from before, so a half-written copy must not stay behind either.
        QCOMPARE(filesBelowOrders(), (QStringList{"b/X-b", "posted/X"}));
        QCOMPARE(TestSupport::readFile(orders() + QStringLiteral("posted/X")), bytes);
        QCOMPARE(TestSupport::readFile(orders() + QStringLiteral("b/X-b")), older);
        QCOMPARE(lists.saved.postedOrdersModel()->count(), 1);

        // The same call now succeeds, and the older backup gives way to a copy that equals the
        // order byte for byte.
        QVERIFY(lists.saved.deleteOrder(QStringLiteral("X")));
        QCOMPARE(filesBelowOrders(), QStringList{"b/X-b"});
        QCOMPARE(TestSupport::readFile(orders() + QStringLiteral("b/X-b")), bytes);
        QCOMPARE(lists.saved.postedOrdersModel()->count(), 0);
    }

    // Purging by age: in progress and received only on request and after
    // more than 10 days; sent orders and backups after d2r_i days, at least 30.
    void purge_data()
    {
        QTest::addColumn<QVariant>("keepdysB");
        QTest::addColumn<QVariant>("keepdysI");
        QTest::addColumn<QVariant>("d2r");
        QTest::addColumn<QStringList>("gone");

        // An invalid value means that the setting is left absent, not that it is stored empty.
        const QVariant none;
        using L = QStringList;
        QTest::newRow("defaults") << none << none << none << L{"posted/p121"};
        QTest::newRow("keep days asked, no count") << QVariant(true) << none << none << L{"posted/p121"};
        // A count of 10 or less is ignored altogether. It is not raised to 11, so even the
        // 15-day-old orders stay.
        QTest::newRow("keep 10 days is too few") << QVariant(true) << QVariant(10) << none << L{"posted/p121"};
        QTest::newRow("keep 11 days") << QVariant(true) << QVariant(11) << none << L{"ip12", "ip15", "in/r15", "posted/p121"};
        // The same settings as text, a form in which a settings file may hand them back; the
        // result must equal that of the row above.
        QTest::newRow("keep 11 days, as stored text") << QVariant("true") << QVariant("11") << QVariant("120")
                                                      << L{"ip12", "ip15", "in/r15", "posted/p121"};
        // Only files older than the limit go: with 12 days, "ip12" stays and "ip15" goes.
        QTest::newRow("keep 12 days: 12 days old stays") << QVariant(true) << QVariant(12) << none
                                                         << L{"ip15", "in/r15", "posted/p121"};
        QTest::newRow("keep days not asked") << QVariant(false) << QVariant(11) << none << L{"posted/p121"};
        // With the limit at 30, "b30" stays and "b31" goes. Taken literally, 5 days would also
        // remove "b29" and "b30".
        QTest::newRow("d2r 5 is raised to 30") << none << none << QVariant(5)
                                               << L{"b/b31", "posted/p119", "posted/p121", "posted/p31"};
        QTest::newRow("d2r 60") << none << none << QVariant(60) << L{"posted/p119", "posted/p121"};
        // Nothing goes, not even the 400-day-old files in "post/" and "xfer/", which are missing
        // from the "gone" column of every row: orders still waiting to be sent do not expire.
        QTest::newRow("d2r 200") << none << none << QVariant(200) << L{};
    }

    void purge()
    {
        QFETCH(QVariant, keepdysB);
        QFETCH(QVariant, keepdysI);
        QFETCH(QVariant, d2r);
        QFETCH(QStringList, gone);

        // The ages sit just on either side of the limits, such as 29, 30 and 31, or 119 and 121,
        // so a limit that is off by a day or two changes the result.
        const QList<QPair<QString, int>> files{{"ip12", 12},         {"ip15", 15},         {"in/r15", 15},
                                               {"in/r5", 5},         {"b/b29", 29},        {"b/b30", 30},
                                               {"b/b31", 31},        {"posted/p31", 31},   {"posted/p119", 119},
                                               {"posted/p121", 121}, {"post/q400", 400},   {"xfer/x400", 400}};
        QStringList all;
        for (const auto &f : files) {
            writeOrder(f.first, QJsonObject{}, daysAgo(f.second));
            all << f.first;
        }
        if (keepdysB.isValid())
            Utils::settings->setValue(QStringLiteral("keepdys_b"), keepdysB);
        if (keepdysI.isValid())
            Utils::settings->setValue(QStringLiteral("keepdys_i"), keepdysI);
        if (d2r.isValid())
            Utils::settings->setValue(QStringLiteral("d2r_i"), d2r);

        // Works on the files alone; no lists have been made here.
        SavedOrders::purgeOldOrders();

        // Expected is whatever was written and not named as gone, so deleting too much fails as
        // surely as deleting too little.
        QStringList expected;
        for (const QString &f : all) {
            if (!gone.contains(f))
                expected << f;
        }
        expected.sort();
        QCOMPARE(filesBelowOrders(), expected);
        // The state folders themselves stay.
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QVERIFY(QFileInfo(orders() + QLatin1String(sub)).isDir());
    }

    // The age has to exceed the limit: 40 days is more than 39 and goes, 1 day stays. The folder
    // is passed without a trailing slash.
    void deleteOldFilesLogs()
    {
        writeOrder(QStringLiteral("b/240101-me-1-b"), QJsonObject{}, daysAgo(40));
        writeOrder(QStringLiteral("b/fresh-b"), QJsonObject{}, daysAgo(1));
        // Given as plain text the message has to match exactly, including the folder, the file
        // name and the age in days.
        QTest::ignoreMessage(QtInfoMsg, "delete old \"b\" \"240101-me-1-b\" age= 40");
        SavedOrders::deleteOldFiles(orders() + QStringLiteral("b"), 39);
        QCOMPARE(filesBelowOrders(), QStringList{"b/fresh-b"});
    }

    // Published names on the QML root context, the users combo, toPost.
    void createModels()
    {
        // Declared before the lists, so it is destroyed after them.
        QQmlEngine engine;
        Lists lists(&engine);
        QQmlContext *ctx = engine.rootContext();
        // An unknown name gives an invalid value, which turns into a null pointer here.
        auto object = [ctx](const char *name) { return ctx->contextProperty(QLatin1String(name)).value<QObject *>(); };
        // The null check keeps a missing property from passing when the accessor returns null as
        // well.
        auto same = [](QObject *a, QObject *b) { return a && a == b; };
        SavedOrders &s = lists.saved;
        QVERIFY(same(object("savedOrders"), &s));
        QVERIFY(same(object("receivedOrdersProxyModel"), s.receivedOrdersProxyModel()));
        QVERIFY(same(object("inProgressOrdersProxyModel"), s.inProgressOrdersProxyModel()));
        QVERIFY(same(object("toPostOrdersModel"), s.toPostOrdersModel()));
        QVERIFY(same(object("toPostOrdersProxyModel"), s.toPostOrdersProxyModel()));
        QVERIFY(same(object("postedOrdersModel"), s.postedOrdersModel()));
        QVERIFY(same(object("postedOrdersProxyModel"), s.postedOrdersProxyModel()));
        QVERIFY(same(object("backupOrdersModel"), s.backupOrdersModel()));
        QVERIFY(same(object("backupOrdersProxyModel"), s.backupOrdersProxyModel()));
        QVERIFY(same(object("usersCBModel"), s.usersCBModel()));
        // For these two lists only the proxy is published, so QML has no way to the unsorted
        // source.
        QVERIFY(!ctx->contextProperty(QStringLiteral("receivedOrdersModel")).isValid());
        QVERIFY(!ctx->contextProperty(QStringLiteral("inProgressOrdersModel")).isValid());

        // The lists belong to the parent given; the proxies to the collection.
        QCOMPARE(s.postedOrdersModel()->parent(), &lists.modelsParent);
        QCOMPARE(s.postedOrdersProxyModel()->parent(), &s);
        QCOMPARE(s.postedOrdersProxyModel()->sourceModel(), s.postedOrdersModel());
        // Ties the display role to the date that the proxies sort by.
        QCOMPARE(s.postedOrdersModel()->displayRoleName(), QByteArray("sortDate"));
        QCOMPARE(s.backupOrdersProxyModel()->filterCaseSensitivity(), Qt::CaseInsensitive);

        QCOMPARE(s.property("toPost").toInt(), 0);
        // Starts with an empty entry, which stands for no user chosen; the names follow in their
        // stored order.
        QCOMPARE(s.usersCBModel()->comboList(), (QStringList{"", "Other <One>", "Two"}));
    }

    void setUserList_data()
    {
        QTest::addColumn<QVariant>("users");
        QTest::addColumn<QStringList>("list");

        // Without users the list is entirely empty: the blank first entry appears only when there
        // are names to follow it.
        QTest::newRow("absent") << QVariant() << QStringList{};
        QTest::newRow("empty") << QVariant(QStringList{}) << QStringList{};
        QTest::newRow("list") << QVariant(QStringList{"Ann", "Bob"}) << QStringList{"", "Ann", "Bob"};
        // Names stored as one text with commas are split and give the same list as a real string
        // list.
        QTest::newRow("comma text") << QVariant("Ann,Bob") << QStringList{"", "Ann", "Bob"};
    }

    void setUserList()
    {
        QFETCH(QVariant, users);
        QFETCH(QStringList, list);

        // init() does not reset "users", and other tests rely on the names from initTestCase(), so
        // the old value is kept and put back at the end.
        const QVariant kept = Utils::settings->value(QStringLiteral("users"), QVariant());
        if (users.isValid())
            Utils::settings->setValue(QStringLiteral("users"), users);
        else
            Utils::settings->remove(QStringLiteral("users"));
        SavedOrders saved;
        saved.setUserList();
        QCOMPARE(saved.usersCBModel()->comboList(), list);
        Utils::settings->setValue(QStringLiteral("users"), kept);
    }

    // Today's heading follows the application's clock, in the form of the
    // lists' day headings, whatever the machine's language.
    void todayHeading_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("heading");

        QTest::newRow("midday") << kNow << "Tue 14 May 2024";
        // One second past midnight already belongs to the new day; the row below checks the last
        // second of a day and a year.
        QTest::newRow("just after midnight") << QDateTime(QDate(2024, 5, 15), QTime(0, 0, 1)) << "Wed 15 May 2024";
        QTest::newRow("last minute of the day") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << "Tue 31 Dec 2024";
    }

    void todayHeading()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, heading);
        // Set before anything is read, since the heading and the date written below both have to
        // come from the same moment.
        m_clock.set(now);
        SavedOrders saved;
        QCOMPARE(saved.todayHeading(), heading);
        // Today's orders are listed under that very heading.
        writeOrder(QStringLiteral("posted/S1"), QJsonObject{{"date", now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}});
        Lists lists;
        lists.readAll();
        // Compares the two texts themselves, so a change of format in just one of the two places
        // fails here.
        QCOMPARE(lists.saved.postedOrdersModel()->at(0)->sortDate_s(), heading);
        // The clock is shared with the tests that follow, and init() does not set it back.
        m_clock.set(kNow);
    }

    // An order is found by its ID in the folder of its state only, and a
    // name that could reach another folder finds nothing.
    void hasOrder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("found");

        QTest::newRow("received") << "in/X" << "X" << 1 << true;
        QTest::newRow("in progress") << "X" << "X" << 2 << true;
        QTest::newRow("queued") << "post/X" << "X" << 3 << true;
        QTest::newRow("sent") << "posted/X" << "X" << 4 << true;
        QTest::newRow("transfer") << "xfer/X" << "X" << 5 << true;
        // A backup's "-b" belongs to its ID, so it is looked up as "X-b".
        QTest::newRow("backup") << "b/X-b" << "X-b" << 7 << true;
        QTest::newRow("other state") << "posted/X" << "X" << 3 << false;
        QTest::newRow("moved to progress") << "X" << "X" << 1 << false;
        QTest::newRow("other ID") << "posted/X" << "Y" << 4 << false;
        QTest::newRow("state below the folders") << "X" << "X" << -1 << false;
        QTest::newRow("state beyond the folders") << "X" << "X" << 9 << false;
        // With state 2 an empty name would point at the orders folder itself, which exists but is
        // no order.
        QTest::newRow("empty ID") << "X" << "" << 2 << false;
        QTest::newRow("parent folder") << "X" << "../Orders/X" << 1 << false;
        // From the orders folder this path leads to a file that exists, so the answer has to come
        // from refusing the name.
        QTest::newRow("sub-folder") << "posted/X" << "posted/X" << 2 << false;
        // "post" does exist in that folder, but as a folder; only a file counts as an order.
        QTest::newRow("folder itself") << "post/X" << "post" << 2 << false;
    }

    // Asks the disk directly: the collection has no lists here, so a hit does not depend on an
    // earlier reading.
    void hasOrder()
    {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(int, state);
        QFETCH(bool, found);
        writeOrder(file, QJsonObject{});
        SavedOrders saved;
        QCOMPARE(saved.hasOrder(id, state), found);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below; without
// it the class has no meta-object and the program does not link.
VELA_TEST_MAIN(TestSavedOrders)
#include "tst_savedorders.moc"
