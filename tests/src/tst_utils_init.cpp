#include "appsettings.h"
#include "clock.h"
#include "logrotate.h"
#include "testsupport.h"
#include "utils.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

// Utils::init lays out the data folder; each case starts from an empty one.
class TestUtilsInit : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_data = nullptr;

private slots:
    void init()
    {
        delete m_data;
        m_data = new QTemporaryDir();
        // The store is made once; starting again here would make the tree
        // of the folder just removed, which the store still names.
        if (!Utils::settings)
            Utils::init();
        Utils::settings->clear();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data->path());
        verboseLogging = false;
    }
    void cleanupTestCase() { delete m_data; }

    void createsTheTree()
    {
        Utils::init();
        QCOMPARE(Utils::dataFolder, m_data->path());
        const QStringList folders{"logs", "V3VelaData", "VelaCfg", "Orders", "Orders/in", "Orders/post",
                                  "Orders/posted", "Orders/xfer", "Orders/b", "tmp", "db", "st"};
        for (const QString &f : folders)
            QVERIFY2(QDir(m_data->filePath(f)).exists(), qPrintable(f));
        QCOMPARE(Utils::logsFolder, m_data->path() + "/logs");
        QCOMPARE(Utils::productsFolder, m_data->path() + "/V3VelaData/Products");
        QCOMPARE(Utils::ordersFolder, m_data->path() + "/Orders/");
        QCOMPARE(Utils::stateFolders, (QStringList{"", "in/", "", "post/", "posted/", "xfer/", "", "b/", "posted/"}));
        QCOMPARE(Utils::settings->value("version").toString(), QStringLiteral("4.1.4"));
        QCOMPARE(Utils::settings->intValue("ver"), 40104);
        QCOMPARE(Utils::settings->value("v3_b"), QVariant(true));
        QCOMPARE(Utils::vatRate, 20.0);
        QCOMPARE(Utils::settings->getList("aptypes_sl").toStringList(),
                 (QStringList{"Survey", "Fitting", "Repair", "See notes"}));
        // A fresh catalogue folder asks for the whole archive next time.
        QVERIFY(Utils::settings->contains("V3VelaData"));
        QCOMPARE(Utils::settings->value("V3VelaData").toString(), QString());
    }

    void defaultDataFolderIsPerUserAppData()
    {
        Utils::settings->remove("datapath");
        Utils::init();
        QCOMPARE(Utils::dataFolder, QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0));
        QVERIFY(Utils::dataFolder.endsWith(QStringLiteral("/Vela/Vela Mobile")));
        QVERIFY(Utils::dataFolder.startsWith(TestSupport::homePath()));
        QVERIFY(!Utils::settings->contains("datapath"));
    }

    void recreatedCatalogueFolderEmptiesItsDate()
    {
        Utils::init();
        Utils::settings->setValue("V3VelaData", "2026-01-01T00:00:00");
        Utils::settings->setValue("VelaCfg", "2026-01-01T00:00:00");
        Utils::init();
        QCOMPARE(Utils::settings->value("V3VelaData").toString(), QStringLiteral("2026-01-01T00:00:00"));
        QVERIFY(QDir(Utils::catalogueFolder).removeRecursively());
        Utils::init();
        QCOMPARE(Utils::settings->value("V3VelaData").toString(), QString());
        QCOMPARE(Utils::settings->value("VelaCfg").toString(), QStringLiteral("2026-01-01T00:00:00"));
    }

    void storedAppointmentTypesStay()
    {
        const QStringList five{"a", "b", "c", "d", "e"};
        Utils::settings->setValue("aptypes_sl", five);
        Utils::init();
        QCOMPARE(Utils::settings->getList("aptypes_sl").toStringList(), five);
    }

    void tmpLosesItsFilesButNotItsFolders()
    {
        Utils::init();
        const QString tmp = m_data->path() + "/tmp";
        QVERIFY(TestSupport::writeFile(tmp + "/scratch.zip", "x"));
        QVERIFY(TestSupport::writeFile(tmp + "/.hidden", "x"));
        QVERIFY(TestSupport::writeFile(tmp + "/keep/inner.txt", "x"));
        Utils::init();
        QVERIFY(!QFile::exists(tmp + "/scratch.zip"));
        QVERIFY(!QFile::exists(tmp + "/.hidden"));
        QVERIFY(QFile::exists(tmp + "/keep/inner.txt"));
    }

    // A save cut short leaves its whole copy "<ID>.XXXXXX" beside the order.
    // The start that holds the data folder removes the ones older than a
    // minute (a save of this very moment is left alone), logging each; real
    // orders and files of other forms stay. A start that does not hold the
    // data folder touches nothing.
    void leftoverSaveFilesRemovedAtStart_data()
    {
        QTest::addColumn<bool>("holdsData");
        QTest::newRow("holding the data folder") << true;
        QTest::newRow("another instance holds it") << false;
    }
    void leftoverSaveFilesRemovedAtStart()
    {
        QFETCH(bool, holdsData);
        // Another instance of the same data folder holds it from the start.
        QLockFile other(m_data->path() + "/.tmp.lock");
        if (!holdsData)
            QVERIFY(other.tryLock(0));
        Utils::init();
        const QString orders = Utils::ordersFolder;
        const QStringList folders{"", "in/", "post/", "posted/", "xfer/", "b/"};
        const QDateTime old = Clock::now().addSecs(-120);
        for (const QString &f : folders) {
            QVERIFY(TestSupport::writeFile(orders + f + "K1", "{\"orderID\":\"K1\"}"));
            QVERIFY(TestSupport::writeFile(orders + f + "K1.bJzltN", "{\"orderID\":\"K1\"}"));
            QVERIFY(Utils::setModified(orders + f + "K1.bJzltN", old));
            QVERIFY(TestSupport::writeFile(orders + f + "K2.Ab12Cd", "{\"orderID\":\"K2\"}"));
            // Not what a save leaves: not ours to remove.
            QVERIFY(TestSupport::writeFile(orders + f + "desktop.ini", "[.ShellClassInfo]"));
            QVERIFY(Utils::setModified(orders + f + "desktop.ini", old));
        }
        if (holdsData) {
            for (const QString &f : folders)
                QTest::ignoreMessage(QtInfoMsg, qPrintable("Removed a leftover save file " + orders + f + "K1.bJzltN"));
        }
        Utils::init();

        for (const QString &f : folders) {
            QVERIFY2(QFileInfo::exists(orders + f + "K1"), qPrintable(f));
            QCOMPARE(QFileInfo::exists(orders + f + "K1.bJzltN"), !holdsData);
            QVERIFY2(QFileInfo::exists(orders + f + "K2.Ab12Cd"), qPrintable(f));
            QVERIFY2(QFileInfo::exists(orders + f + "desktop.ini"), qPrintable(f));
        }
    }

    // The same for the writes of whole files elsewhere in the data folder,
    // the catalogue and configuration trees and the logs: what one killed
    // before its rename leaves, "<name>.<extension>.XXXXXX", is removed at
    // the next start by the instance that holds the data folder, once older
    // than a minute; the files it was writing and files of other forms stay.
    void leftoverDataSaveFilesRemovedAtStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("ageSecs");
        QTest::addColumn<bool>("holdsData");
        QTest::addColumn<bool>("removed");
        QTest::newRow("catalogue archive") << "Acme.zip.AbC123" << 120 << true << true;
        QTest::newRow("installer") << "tmpInstaller.exe.QwErTy" << 120 << true << true;
        QTest::newRow("catalogue file") << "V3VelaData/Products/Roller/prices.csv.aBcDeF" << 120 << true << true;
        QTest::newRow("configuration file") << "VelaCfg/templates/quote.html.XyZzYx" << 120 << true << true;
        QTest::newRow("log file") << "logs/diag2.txt.LmNoPq" << 120 << true << true;
        QTest::newRow("product database") << "db/products.db3.RsTuVw" << 120 << true << true;
        QTest::newRow("advertisement weights") << "ad_data/ad_weights.ini.GhIjKl" << 120 << true << true;
        QTest::newRow("of this minute") << "Acme.zip.AbC123" << 10 << true << false;
        QTest::newRow("another instance holds it") << "Acme.zip.AbC123" << 120 << false << false;
        QTest::newRow("one extension") << "V3VelaData/Products/notes.backup" << 120 << true << false;
        QTest::newRow("platform file") << "VelaCfg/desktop.ini" << 120 << true << false;
        QTest::newRow("seven characters") << "Acme.zip.AbC1234" << 120 << true << false;
        QTest::newRow("a word as the last extension") << "V3VelaData/Products/colours.list.backup" << 120 << true << false;
        QTest::newRow("a word in capitals") << "VelaCfg/NOTES.TXT.BACKUP" << 120 << true << false;
    }
    void leftoverDataSaveFilesRemovedAtStart()
    {
        QFETCH(QString, file);
        QFETCH(int, ageSecs);
        QFETCH(bool, holdsData);
        QFETCH(bool, removed);
        QLockFile other(m_data->path() + "/.tmp.lock");
        if (!holdsData)
            QVERIFY(other.tryLock(0));
        Utils::init();
        const QString path = m_data->filePath(file);
        const QString written = path.left(path.lastIndexOf('.'));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(TestSupport::writeFile(written, "whole"));
        QVERIFY(TestSupport::writeFile(path, "cut"));
        QVERIFY(Utils::setModified(path, Clock::now().addSecs(-ageSecs)));
        QVERIFY(Utils::setModified(written, Clock::now().addSecs(-ageSecs)));
        if (removed)
            QTest::ignoreMessage(QtInfoMsg, qPrintable("Removed a leftover save file " + path));
        Utils::init();
        QCOMPARE(QFileInfo::exists(path), !removed);
        QCOMPARE(TestSupport::readFile(written), QByteArray("whole"));
    }

    void verboseSwitchAcrossStarts_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("firstVerbose");
        QTest::addColumn<bool>("keyKept");
        QTest::addColumn<bool>("secondVerbose");
        QTest::newRow("absent") << 0 << false << false << false;
        QTest::newRow("next start only") << 1 << true << false << false;
        QTest::newRow("until removed") << 2 << true << true << true;
        QTest::newRow("larger") << 5 << true << true << true;
    }
    void verboseSwitchAcrossStarts()
    {
        QFETCH(int, stored);
        QFETCH(bool, firstVerbose);
        QFETCH(bool, keyKept);
        QFETCH(bool, secondVerbose);
        if (stored)
            Utils::settings->setValue("restart_verbLog", stored);
        Utils::init();
        QCOMPARE(verboseLogging, firstVerbose);
        QCOMPARE(Utils::settings->contains("restart_verbLog"), keyKept);
        verboseLogging = false; // the next start is a new process
        Utils::init();
        QCOMPARE(verboseLogging, secondVerbose);
    }
};

VELA_TEST_MAIN(TestUtilsInit)
#include "tst_utils_init.moc"
