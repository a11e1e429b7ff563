/*
 * Checks how newOrderID picks an ID, using real files in a temporary data folder and a clock that
 * stands still. An ID is either date, user and daily sequence, or, when a usable "ordnum" is
 * stored, that number between a prefix and a suffix. Tests plant files to occupy names, ask a
 * fresh order for an ID, then compare both the ID and the counter left in the settings. The
 * settings and the clock are shared by the whole run, so they are put back before each test and
 * each data row.
 */
#include "appsettings.h"
#include "clock.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QDir>
#include <QSignalSpy>

class TestOrderIds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // 2024-05-14 10:00 local time.
    FixedClock m_clock{QDateTime(QDate(2024, 5, 14), QTime(10, 0))};

    // The models' parent is declared before the order, so it is destroyed after it.
    struct OrderFixture
    {
        QObject modelsParent;
        VelaOrder order;
        OrderFixture() { order.createModels(nullptr, &modelsParent); }
    };

    static QString orders() { return Utils::ordersFolder; }

    // A failed QVERIFY here returns from this helper only; the calling test is marked failed but
    // runs on.
    static void touch(const QString &relative)
    {
        QVERIFY(TestSupport::writeFile(orders() + relative, "{}"));
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        // Run again now that "datapath" is stored, so the orders folder lies in the temporary
        // directory; init() deletes that folder recursively.
        Utils::init();
        Clock::install(&m_clock);
    }

    // The installed pointer refers to a member of this object, so it is withdrawn before the
    // object goes.
    void cleanupTestCase() { Clock::install(nullptr); }

    void init()
    {
        QDir(orders()).removeRecursively();
        for (const char *sub : {"in", "post", "posted", "xfer", "b"})
            QDir().mkpath(orders() + QLatin1String(sub));
        // With these keys gone, IDs take the daily form, the user part reads "x" and the sequence
        // starts at 1.
        for (const char *key : {"doy", "orderSeq", "ordnum", "ordpre", "orderpost", "userID_s"})
            Utils::settings->remove(QLatin1String(key));
        // dailySequence moves the clock on, which would otherwise change the date in later IDs.
        m_clock.set(QDateTime(QDate(2024, 5, 14), QTime(10, 0)));
    }

    void dailySequence()
    {
        OrderFixture f;
        QCOMPARE(f.order.newOrderID(), QStringLiteral("240514-x-1"));
        QCOMPARE(f.order.newOrderID(), QStringLiteral("240514-x-2"));
        QCOMPARE(Utils::settings->intValue("orderSeq"), 2);
        // Day of the year: 31 + 29 + 31 + 30 + 14 = 135, as 2024 is a leap year.
        QCOMPARE(Utils::settings->intValue("doy"), 135);
        m_clock.advanceSecs(24 * 3600);
        QCOMPARE(f.order.newOrderID(), QStringLiteral("240515-x-1"));
    }

    // Every state folder counts, and only a file of exactly that name.
    void takenNamesAreSkipped_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        // The backup's "-b" ending makes it a different name, so number 1 is still free.
        QTest::newRow("backup of the name") << QStringList{"b/240514-x-1-b"} << "240514-x-1";
        QTest::newRow("file in b/") << QStringList{"b/240514-x-1"} << "240514-x-2";
        QTest::newRow("in progress") << QStringList{"240514-x-1"} << "240514-x-2";
        QTest::newRow("received and sent") << QStringList{"in/240514-x-1", "posted/240514-x-2"} << "240514-x-3";
        QTest::newRow("queued and transfer") << QStringList{"post/240514-x-1", "xfer/240514-x-2"} << "240514-x-3";
        // init() makes no such folder; writing the file inside creates it, and the folder alone
        // blocks the name.
        QTest::newRow("a folder of the name") << QStringList{"240514-x-1/inside"} << "240514-x-2";
    }

    void takenNamesAreSkipped()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        for (const QString &f : files)
            touch(f);
        OrderFixture o;
        QCOMPARE(o.order.newOrderID(), expected);
        // A taken candidate still used up its number.
        QCOMPARE(Utils::settings->intValue("orderSeq"), expected.section('-', 2).toInt());
    }

    void userIdInTheName_data()
    {
        QTest::addColumn<QVariant>("userID");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QVariant("ab") << "240514-ab-1";
        // Differs from a missing key, which gives "x": here nothing stands between the two dashes.
        QTest::newRow("stored empty stays empty") << QVariant("") << "240514--1";
        // The ID becomes a file name, so dots, slashes and spaces go: "../a b/c" leaves "abc".
        QTest::newRow("path characters dropped") << QVariant("../a b/c") << "240514-abc-1";
        QTest::newRow("kept: letters digits _ -") << QVariant("Jo_2-x") << "240514-Jo_2-x-1";
    }

    void userIdInTheName()
    {
        QFETCH(QVariant, userID);
        QFETCH(QString, expected);
        Utils::settings->setValue("userID_s", userID);
        OrderFixture o;
        QCOMPARE(o.order.newOrderID(), expected);
    }

    void ownNumbering_data()
    {
        QTest::addColumn<QString>("ordnum");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("nextOrdnum");
        QTest::newRow("first") << "1041" << QStringList{} << "Q1041" << "1042";
        QTest::newRow("taken in posted") << "1041" << QStringList{"posted/Q1041"} << "Q1042" << "1043";
        // An unusable number falls back to the daily form and is left stored as it was.
        QTest::newRow("not a number") << "abc" << QStringList{} << "240514-x-1" << "abc";
        QTest::newRow("negative") << "-5" << QStringList{} << "240514-x-1" << "-5";
        // This is 2^64 - 2 and its successor is the largest unsigned 64-bit value, so signed or
        // narrower arithmetic would fail this row.
        QTest::newRow("large") << "18446744073709551614" << QStringList{} << "Q18446744073709551614"
                               << "18446744073709551615";
    }

    void ownNumbering()
    {
        QFETCH(QString, ordnum);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QFETCH(QString, nextOrdnum);
        Utils::settings->setValue("ordnum", ordnum);
        // Set for the fallback rows too, whose expected IDs show that the prefix is not applied to
        // the daily form.
        Utils::settings->setValue("ordpre", "Q");
        for (const QString &f : files)
            touch(f);
        OrderFixture o;
        QCOMPARE(o.order.newOrderID(), expected);
        QCOMPARE(Utils::settings->stringValue("ordnum"), nextOrdnum);
    }

    void prefixAndSuffix()
    {
        Utils::settings->setValue("ordnum", "7");
        Utils::settings->setValue("ordpre", "JB-");
        Utils::settings->setValue("orderpost", "_w");
        OrderFixture o;
        QCOMPARE(o.order.newOrderID(), QStringLiteral("JB-7_w"));
        QCOMPARE(o.order.newOrderID(), QStringLiteral("JB-8_w"));
    }

    // Out of tries, no taken name is ever handed out (a later save would
    // write over that order).
    void ownNumbersRunOut()
    {
        Utils::settings->setValue("ordnum", "1");
        // No prefix is set, so the bare names 1 to 100 use up all 100 tries.
        for (int n = 1; n <= 100; ++n)
            touch(QStringLiteral("posted/%1").arg(n));
        OrderFixture o;
        // Must come before the call that logs; the test also fails if this exact message never
        // appears.
        QTest::ignoreMessage(QtCriticalMsg, "Cannot create a unique ordernum, at least 100 files already exist with created order nums");
        const QString id = o.order.newOrderID();
        QCOMPARE(id, QStringLiteral("240514-x-1")); // the daily form instead
        // The counter stays past the refused numbers, so the next call gets 101 at once.
        QCOMPARE(Utils::settings->stringValue("ordnum"), QStringLiteral("101"));
        QCOMPARE(o.order.newOrderID(), QStringLiteral("101"));
    }

    void dailyNamesRunOut()
    {
        // Ten more files than the 50 in the message: unlike own numbering, the search goes on
        // after the message and ends at the first free name, 61.
        for (int n = 1; n <= 60; ++n)
            touch(QStringLiteral("in/240514-x-%1").arg(n));
        OrderFixture o;
        QTest::ignoreMessage(QtCriticalMsg, "Cannot create a unique order ID, at least 50 files already exist with created orderIDs");
        QCOMPARE(o.order.newOrderID(), QStringLiteral("240514-x-61"));
    }

    void newOrderStartsClean()
    {
        OrderFixture o;
        o.order.set_custName("previous");
        // Attached before newOrder() so that it catches the ID being set exactly once.
        QSignalSpy id(&o.order, &VelaOrder::orderIDChanged);
        o.order.newOrder();
        QCOMPARE(o.order.orderID(), QStringLiteral("240514-x-1"));
        QCOMPARE(id.count(), 1);
        QCOMPARE(o.order.custName(), QString());
        QCOMPARE(Utils::parseDateTime(o.order.json().value("date_created").toString()), m_clock.currentDateTime());
        QVERIFY(!o.order.changed());
        // Saving an unchanged order succeeds without creating a file; only after set_changed(true)
        // does the same call write one.
        QVERIFY(o.order.saveOrder());
        QVERIFY(!QFileInfo::exists(orders() + "240514-x-1")); // nothing to write yet
        o.order.set_changed(true);
        QVERIFY(o.order.saveOrder());
        QVERIFY(QFileInfo::exists(orders() + "240514-x-1"));
    }
};

VELA_TEST_MAIN(TestOrderIds)
#include "tst_orderids.moc"
