// Catalogue files are read once and kept until they change: a file written
// again (by a catalogue download, by hand, by another program) must be seen
// by the next reader and the next price at once, however it was written:
// in place with the same size within the same tick of the file system's
// clock, replaced by a new file, or with its old modification time put back
// (as an archive's extraction does).
#include "testorder.h"

#include "appsettings.h"
#include "csvparser.h"
#include "inifile.h"
#include "optiongroup.h"
#include "platform.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTest>

namespace {

const QString product = QStringLiteral("Kept Shade");
const QString root = QStringLiteral("V3VelaData/Products/Kept Shade/");

enum class Write { InPlace, Replaced, OldTimeKept };

// Writes `bytes` over the file at `path` the way asked.
void rewrite(const QString &path, const QByteArray &bytes, Write how)
{
    const QDateTime before = QFileInfo(path).lastModified();
    if (how == Write::Replaced) {
        QSaveFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QVERIFY(f.commit());
        return;
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
    f.close();
    if (how == Write::OldTimeKept)
        QVERIFY(Platform::setFileTimes(path, before));
}

// A product of the test's own: one range, grids A and B, flat settings, a
// fixed-price option.
void writeProduct()
{
    QVERIFY(TestSupport::writeDataFile(root + "Ranges/Sup.csv",
                                       "Range,Colour,Band,Max Width,Min Width,Max Drop,Pattern Direction,Turnable,"
                                       "Type Code,Fabric Code,Max Area,Min Drop,Max Installation Height,"
                                       "Min Installation Height\nR1,White,A,3000,0,3000,v,,KS,KSW,0,0,0,0\n"));
    QVERIFY(TestSupport::writeDataFile(root + "Prices/A.csv", "mm,1000,2000\n1000,10.00,20.00\n2000,30.00,40.00\n"));
    QVERIFY(TestSupport::writeDataFile(root + "Prices/B.csv", "mm,1000,2000\n1000,55.00,65.00\n2000,75.00,85.00\n"));
    QVERIFY(TestSupport::writeDataFile(root + "Prices/setting.ini",
                                       "[all_bands]\ntrade=true\ndiscount=0\nmarkup=0\napplyVat=false\ndoRound=false\n"));
    QVERIFY(TestSupport::writeDataFile(root + "Extras/Cord.csv", "Extra,Code,Pricing A,Cost A\nLong Cord,,fixed,5\n"));
    QVERIFY(TestSupport::writeDataFile(root + "Extras/Prices/setting.ini",
                                       "[all_bands]\ndiscount=0\nmarkup=0\napplyVat=false\n"));
}

} // namespace

Q_DECLARE_METATYPE(Write)

class TestCatalogueUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Utils::init(); }

    void init()
    {
        Utils::settings->clear();
        QVERIFY(TestSupport::freshCatalogue());
        writeProduct();
    }

    void priceFollowsTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<Write>("how");
        QTest::addColumn<double>("itemPrice");
        QTest::addColumn<QString>("optionPrice");

        // The same size each time: a size of its own would tell the change
        // without any reading.
        const QByteArray grid("mm,1000,2000\n1000,70.00,20.00\n2000,30.00,40.00\n");
        const QByteArray settings("[all_bands]\ntrade=true\ndiscount=0\nmarkup=9\napplyVat=false\ndoRound=false\n");
        const QByteArray extras("Extra,Code,Pricing A,Cost A\nLong Cord,,fixed,8\n");
        const struct
        {
            const char *name;
            Write how;
        } writes[] = {{"in place", Write::InPlace}, {"replaced", Write::Replaced}, {"old time kept", Write::OldTimeKept}};
        for (const auto &w : writes) {
            // Grid cell 10.00 becomes 70.00.
            QTest::addRow("grid, %s", w.name) << root + "Prices/A.csv" << grid << w.how << 70.0 << "5.00";
            // Markup 9: 10.00 x 1.09.
            QTest::addRow("settings, %s", w.name) << root + "Prices/setting.ini" << settings << w.how << 10.9 << "5.00";
            QTest::addRow("extras, %s", w.name) << root + "Extras/Cord.csv" << extras << w.how << 10.0 << "8.00";
        }
    }

    void priceFollowsTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, changed);
        QFETCH(Write, how);
        QFETCH(double, itemPrice);
        QFETCH(QString, optionPrice);

        TestOrder o;
        VelaOrderItem *item = o.addItem(product, QStringLiteral("Sup"), QStringLiteral("R1"), QStringLiteral("White"), 900, 900);
        OptionGroup *cord = TestOrder::addOption(item, QStringLiteral("Cord"), QStringLiteral("Long Cord"));
        o.process(item);
        QCOMPARE(item->item_price(), 10.0);
        QCOMPARE(cord->price(), QStringLiteral("5.00"));
        // Once more from what was kept.
        o.process(item);
        QCOMPARE(item->item_price(), 10.0);

        const QString path = Utils::dataFolder + QLatin1Char('/') + file;
        QCOMPARE(QFileInfo(path).size(), qint64(changed.size()));
        rewrite(path, changed, how);
        o.process(item);
        QCOMPARE(item->item_price(), itemPrice);
        QCOMPARE(cord->price(), optionPrice);
    }

    // The range table the order holds for the selection in hand is read
    // again by a re-pricing of the order, which must see the file as it is.
    void rePricingReadsTheRangeTableAgain_data()
    {
        QTest::addColumn<Write>("how");
        QTest::newRow("in place") << Write::InPlace;
        QTest::newRow("replaced") << Write::Replaced;
        QTest::newRow("old time kept") << Write::OldTimeKept;
    }

    void rePricingReadsTheRangeTableAgain()
    {
        QFETCH(Write, how);
        TestOrder o;
        VelaOrderItem *item = o.addItem(product, QStringLiteral("Sup"), QStringLiteral("R1"), QStringLiteral("White"), 900, 900);
        o->recalcPrices();
        QCOMPARE(item->item_price(), 10.0);
        QCOMPARE(item->btypeCode, QStringLiteral("KS"));
        // Band B (55.00) and another type code, in as many bytes.
        rewrite(Utils::dataFolder + QLatin1Char('/') + root + "Ranges/Sup.csv",
                "Range,Colour,Band,Max Width,Min Width,Max Drop,Pattern Direction,Turnable,Type Code,Fabric Code,"
                "Max Area,Min Drop,Max Installation Height,Min Installation Height\nR1,White,B,3000,0,3000,v,,KT,KSW,0,0,0,0\n",
                how);
        o->recalcPrices();
        QCOMPARE(item->item_price(), 55.0);
        QCOMPARE(item->btypeCode, QStringLiteral("KT"));
    }

    // A file kept long enough for its stamp alone to vouch for it is still
    // read again after a write that keeps its size and its time.
    void fileKeptOnItsStampIsReadAgainAfterAWrite()
    {
        const QString csv = Utils::dataFolder + QStringLiteral("/kept.csv");
        const QString ini = Utils::dataFolder + QStringLiteral("/kept.ini");
        QVERIFY(TestSupport::writeFile(csv, "Name,Price\nA,1.00\n"));
        QVERIFY(TestSupport::writeFile(ini, "[g]\nk=1\n"));
        // Past the file system's time resolution, so that what is kept
        // stands on the stamp alone.
        QTest::qWait(2700);
        QCOMPARE(csvParser(csv).lookup("name", "A", "price"), QStringLiteral("1.00"));
        QCOMPARE(IniFile(ini).text("g/k"), QStringLiteral("1"));
        QCOMPARE(csvParser(csv).lookup("name", "A", "price"), QStringLiteral("1.00"));
        QCOMPARE(IniFile(ini).text("g/k"), QStringLiteral("1"));

        rewrite(csv, "Name,Price\nA,2.00\n", Write::OldTimeKept);
        rewrite(ini, "[g]\nk=2\n", Write::OldTimeKept);
        QCOMPARE(csvParser(csv).lookup("name", "A", "price"), QStringLiteral("2.00"));
        QCOMPARE(IniFile(ini).text("g/k"), QStringLiteral("2"));
    }

    // Readers of a file that went or came see that at once too.
    void fileRemovedAndBack()
    {
        const QString csv = Utils::dataFolder + QStringLiteral("/gone.csv");
        QVERIFY(TestSupport::writeFile(csv, "Name,Price\nA,1.00\n"));
        QCOMPARE(csvParser(csv).rows.size(), 1);
        QVERIFY(QFile::remove(csv));
        QCOMPARE(csvParser(csv, true).rows.size(), 0);
        QVERIFY(TestSupport::writeFile(csv, "Name,Price\nA,1.00\nB,3.00\n"));
        QCOMPARE(csvParser(csv).rows.size(), 2);

        const QString ini = Utils::dataFolder + QStringLiteral("/gone.ini");
        QVERIFY(TestSupport::writeFile(ini, "[g]\nk=1\n"));
        QVERIFY(IniFile(ini).exists());
        QVERIFY(QFile::remove(ini));
        QVERIFY(!IniFile(ini).exists());
        QCOMPARE(IniFile(ini).text("g/k", "none"), QStringLiteral("none"));
    }
};

VELA_TEST_MAIN(TestCatalogueUpdates)
#include "tst_catalogueupdates.moc"
