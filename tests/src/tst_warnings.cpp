// Warnings of item processing: the table of cases with the exact texts in
// the order they are added, the fail-warning rule, the codes and band from
// the range table, and the batch re-pricing of an order.
#include "testorder.h"

#include "appglobals.h"
#include "appsettings.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QSignalSpy>

namespace {

// Ranges of a test supplier of Roller; band A is the fixture's grid (widths
// to 2400, drops to 2500).
const QByteArray rollerRanges =
    "Range,Colour,Band,Max Width,Min Width,Max Drop,Pattern Direction,Turnable,Type Code,Fabric Code,Max Area,"
    "Min Drop,Max Installation Height,Min Installation Height\n"
    "Plain,White,A,2000,400,2400,,Yes,RP,PW,0,0,0,0\n"
    "Plain,Grey,A,2000,400,2400,,no,RP,PG,0,0,0,0\n"
    "Horiz,White,A,2000,400,2400,h,Yes,RH,HW,0,0,0,0\n"
    "Vert,White,A,2000,400,2400,v,Yes,RV,VW,0,0,0,0\n"
    "Open,White,A,0,0,0,h,Yes,RO,OW,0,0,0,0\n"
    "Limits,White,A,2400,300,2400,v,Yes,RL,LW,2.5,500,2500,1000\n"
    "Nogrid,White,Missing,2000,0,0,,Yes,RN,NW,0,0,0,0\n";

// A product that is not a roller: turning applies only where the range
// fills the turnable cell. Band V1: widths to 3000, drops to 3000.
const QByteArray verticalRanges = "Range,Colour,Band,Max Width,Min Width,Max Drop,Pattern Direction,Turnable\n"
                                  "Louvre,White,V1,2500,600,3000,v,\n"
                                  "Turning,White,V1,2500,600,3000,v,y\n";

const QString turnedFabric2000 =
    QStringLiteral("Fabric will be turned as range indicates turnable and width exceeds fabric width of 2000mm.");

} // namespace

class TestWarnings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Utils::init(); }

    void init()
    {
        Utils::settings->clear();
        QVERIFY(TestSupport::freshCatalogue());
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Ranges/Warn Test.csv", rollerRanges));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Vertical 127/Ranges/Warn Test.csv", verticalRanges));
        // A louvre product whose grid counts slats across.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Wood Slats Only/Prices/S.csv",
                                           "slats,2,4,6,8\n2500,10.00,20.00,30.00,40.00\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Wood Slats Only/Ranges/Warn Test.csv",
                                           "Range,Colour,Band,Max Width,Min Width\nOak,Brown,S,6,2\n"));
        // A product that lists its own measure types only.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Blind/prod.ini",
                                           "measures=Recess, Exact\nincStdMeasures_b=false\n"));
    }

    void warnings_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("fixHeight");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("nonLocal");
        // "group:description" adds a chosen option, "!group" a required
        // group left without a choice.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("expected");

        const QString R = "Roller";
        const QString W = "Warn Test";
        const QVariantMap none;
        const QVariantMap swarn{{"swarn_b", "true"}};
        auto row = [&](const char *name, const QString &product, const QString &supplier, const QString &range,
                       const QString &colour, int width, int drop, const QStringList &expected,
                       const QVariantMap &settings = QVariantMap(), int fixHeight = 2100,
                       const QString &measure = "Recess", const QString &controls = "Chain Left", bool nonLocal = false,
                       const QString &option = QString()) {
            QTest::newRow(name) << product << supplier << range << colour << width << drop << fixHeight << measure
                                << controls << settings << nonLocal << option << expected;
        };

        row("clean", R, W, "Plain", "White", 1200, 1500, {});

        // Fabric turning: wider than the roll (2000) the fabric is turned,
        // and the drop must then fit across it less rw_d (default 300).
        row("turned, turnable", R, W, "Plain", "White", 2100, 1600, {turnedFabric2000});
        row("turned, not turnable", R, W, "Plain", "Grey", 2100, 1600,
            {"Fabric must be turned but range is not marked turnable. (Width exceeds fabric width of 2000mm.)"});
        row("turned, drop too long", R, W, "Plain", "White", 2100, 1800,
            {"Fabric must be turned but drop exceeds fabric width of 2000mm less 300mm."});
        row("turned, drop too long, not turnable", R, W, "Plain", "Grey", 2100, 1800,
            {"Fabric must be turned but drop exceeds fabric width of 2000mm less 300mm. \nAlso range is not marked "
             "turnable."});
        row("short text", R, W, "Plain", "White", 2100, 1800, {"Drop exceeds maximum. Please select another fabric."},
            swarn);
        row("short text, not turnable", R, W, "Plain", "Grey", 2100, 1800,
            {"Drop exceeds maximum. Please select another fabric. \nAlso range is not marked turnable."}, swarn);
        row("allowance 250", R, W, "Plain", "White", 2100, 1800,
            {"Fabric must be turned but drop exceeds fabric width of 2000mm less 250mm."}, {{"rw_d", "250"}});
        row("allowance 250.5", R, W, "Plain", "White", 2100, 1800,
            {"Fabric must be turned but drop exceeds fabric width of 2000mm less 250.5mm."}, {{"rw_d", "250.5"}});
        row("allowance 200 fits", R, W, "Plain", "White", 2100, 1800, {turnedFabric2000}, {{"rw_d", "200"}});
        // A horizontal pattern is always turned; no text while it fits.
        row("horizontal fits", R, W, "Horiz", "White", 1800, 1600, {});
        row("horizontal too long", R, W, "Horiz", "White", 1800, 1800,
            {"Drop exceeds horizontal fabric width of 2000mm less 300mm."});
        row("horizontal short text", R, W, "Horiz", "White", 1800, 1800,
            {"Drop exceeds maximum. Please select another fabric"}, swarn);
        row("vertical pattern label", R, W, "Vert", "White", 2100, 1600,
            {"Vertical fabric will be turned as range indicates turnable and width exceeds fabric width of 2000mm."});
        // A range without a width limit has no roll width to test the drop
        // against.
        row("no width limit", R, W, "Open", "White", 1800, 2000, {});

        // Not turned: the drop against the range's maximum drop (2400).
        row("drop within allowance", R, W, "Plain", "White", 1200, 2100, {});
        row("drop beyond allowance", R, W, "Plain", "White", 1200, 2200,
            {"Drop exceeds maximum fabric drop of 2400mm less 300mm."});
        row("drop beyond maximum", R, W, "Plain", "White", 1200, 2450,
            {"Drop exceeds maximum fabric drop of 2400mm less 300mm.", "Drop exceeds maximum of 2400mm."});
        row("height beyond maximum", R, W, "Plain", "White", 1200, 2450,
            {"Drop exceeds maximum fabric drop of 2400mm less 300mm.", "Height exceeds maximum of 2400mm."}, none,
            2100, "Recess", "Chain Left", true);
        row("narrow", R, W, "Plain", "White", 300, 1500, {"Width is less than the range minimum of 400mm."});
        row("narrow and turned", R, W, "Horiz", "White", 300, 1500, {"Width is less than the range minimum of 400mm."});

        // Range limits, in their order: minimum drop, installation heights,
        // width rules, maximum drop, area.
        row("area", R, W, "Limits", "White", 1600, 1600, {"Area exceeds maximum of 2.5sqm"});
        row("installation height below", R, W, "Limits", "White", 1200, 1500,
            {"Installation height below minimum of 1000mm."}, none, 900);
        row("limits in order", R, W, "Limits", "White", 2450, 400,
            {"Drop below minimum of 500mm.", "Installation height exceeds maximum of 2500mm.",
             "Vertical fabric will be turned as range indicates turnable and width exceeds fabric width of 2400mm.",
             "Width is greater than maximum in price band (2400)."},
            none, 2600);
        row("height below minimum", R, W, "Limits", "White", 1200, 400, {"Height below minimum of 500mm."}, none, 2100,
            "Recess", "Chain Left", true);

        // Prices: a grid warning stands for the missing price.
        row("no grid file", R, W, "Nogrid", "White", 1200, 1500, {"No price for this width and drop"});
        row("beyond the grid's drops", R, W, "Open", "White", 1200, 2600,
            {"Drop is greater than maximum in price band (2500mm)."});
        // The option's lookup of a larger size repeats the item's grid
        // warning; it is kept once.
        row("grid warning once", R, W, "Limits", "White", 2450, 1500,
            {"Vertical fabric will be turned as range indicates turnable and width exceeds fabric width of 2400mm.",
             "Area exceeds maximum of 2.5sqm", "Width is greater than maximum in price band (2400)."},
            none, 2100, "Recess", "Chain Left", false, "Finish:Wider Finish");

        // Not a roller, turnable cell empty: plain width limits.
        row("other product too wide", "Vertical 127", W, "Louvre", "White", 2600, 1500,
            {"Width is greater than the range maximum of 2500mm."});
        row("other product narrow", "Vertical 127", W, "Louvre", "White", 500, 1500,
            {"Width is less than the range minimum of 600mm."});
        row("other product, turnable range", "Vertical 127", W, "Turning", "White", 2600, 1500,
            {"Vertical fabric will be turned as range indicates turnable and width exceeds fabric width of 2500mm."});
        // A width counted in slats has no limits in millimetres.
        row("slats within range", "Wood Slats Only", W, "Oak", "Brown", 7, 1500, {}, none, 0);
        row("slats beyond the grid", "Wood Slats Only", W, "Oak", "Brown", 10, 1500,
            {"Number of slats is greater than maximum in price band (8)."}, none, 0);

        // Fixing height, by product name (no supplier: no range checks).
        row("no fixing height", R, "", "", "", 1200, 1500, {"No fixing height"}, none, 0);
        row("awning needs none", "Patio Awning", "", "", "", 1200, 1500, {}, none, 0);
        row("motor needs none", "Motorised Blind", "", "", "", 1200, 1500, {}, none, 0);
        row("perfect fit needs none", "Perfect Fit Pleated", "", "", "", 1200, 1500, {}, none, 0);
        row("slats only need none", "Oak Slats Only", "", "", "", 1200, 1500, {}, none, 0);
        row("only without louvres", "Fabric Only", "", "", "", 1200, 1500, {"No fixing height"}, none, 0);

        // Measure and control types.
        row("no measure type, standard types included", R, "", "", "", 1200, 1500, {"No measure type"}, none, 2100, " ");
        row("no measure type, own types only", "Test Blind", "", "", "", 1200, 1500, {"Fail: No measure type"}, none,
            2100, " ");
        row("no control type, own types only", R, "", "", "", 1200, 1500, {"Fail: No control type"}, none, 2100,
            "Recess", "");
        row("no control type, no types listed", "Test Blind", "", "", "", 1200, 1500, {"No control type"}, none, 2100,
            "Recess", " ");
        // A partner product's prod.ini is found in the partner tree.
        row("partner product's own controls", "__Shade Pro", "", "", "", 1200, 1500, {"Fail: No control type"}, none,
            2100, "Recess", " ");
        row("no prod.ini", "Vertical 127", "", "", "", 1200, 1500, {"No measure type", "No control type"}, none, 2100,
            " ", " ");

        // Sizes.
        row("no sizes", R, "", "", "", 0, 0, {"No width set", "No drop set"});
        row("no sizes needed, N/A", R, "", "", "", 0, 0, {}, none, 2100, "N/A");
        row("no sizes needed, na", R, "", "", "", 0, 0, {}, none, 2100, "na");
        row("no sizes for a roof blind", "Roof Blind", "", "", "", 0, 0, {});
        row("no sizes for a velux", "Velux Blackout", "", "", "", 0, 0, {});
        row("no width in a range", R, W, "Plain", "White", 0, 1500, {"No width set", "No price for this width and drop"});

        // A required option group without a choice fails first.
        row("required option", R, W, "Plain", "White", 1200, 1500, {"Fail: You must select extra \"Brackets\""}, none,
            2100, "Recess", "Chain Left", false, "!Brackets");
        row("everything missing", R, W, "Plain", "White", 0, 0,
            {"Fail: You must select extra \"Side\"", "No fixing height", "No measure type", "Fail: No control type",
             "No width set", "No drop set", "No price for this width and drop"},
            none, 0, " ", " ", false, "!Side");
    }

    void warnings()
    {
        QFETCH(QString, product);
        QFETCH(QString, supplier);
        QFETCH(QString, range);
        QFETCH(QString, colour);
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(int, fixHeight);
        QFETCH(QString, measure);
        QFETCH(QString, controls);
        QFETCH(QVariantMap, settings);
        QFETCH(bool, nonLocal);
        QFETCH(QString, option);
        QFETCH(QStringList, expected);

        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            Utils::settings->setValue(it.key(), it.value());
        nonLocalCatalogue = nonLocal;
        TestOrder o;
        VelaOrderItem *item = o.addItem(product, supplier, range, colour, width, drop);
        item->set_bl_fixheight(fixHeight);
        item->set_bl_measureType(measure);
        item->set_bl_controls(controls);
        if (option.startsWith('!')) {
            OptionGroup *g = TestOrder::addOption(item, option.mid(1), QString());
            g->update_isReqd(true);
        } else if (!option.isEmpty()) {
            TestOrder::addOption(item, option.section(':', 0, 0), option.section(':', 1));
        }
        o.process(item);
        nonLocalCatalogue = false;
        QCOMPARE(item->m_warnings(), expected);
        QCOMPARE(o->numWarns(), expected.size());
        QCOMPARE(o->warning(), expected.join('\n'));
        const bool fail = std::any_of(expected.cbegin(), expected.cend(), [](const QString &w) { return w.startsWith("Fail"); });
        QCOMPARE(o->warningfail(), fail);
    }

    void failWarnings()
    {
        TestOrder o;
        VelaOrderItem *clean = o.addItem("Roller", "Warn Test", "Plain", "White", 1200, 1500);
        o.process(clean);
        QVERIFY(!o->hasWarnings());
        QVERIFY(!o->anyFailWarnings());

        VelaOrderItem *turned = o.addItem("Roller", "Warn Test", "Plain", "White", 2100, 1600);
        o.process(turned);
        QVERIFY(o->hasWarnings());
        QVERIFY(!o->anyFailWarnings());
        QVERIFY(!o->warningfail());

        QSignalSpy failSpy(o.get(), &VelaOrder::warningfailChanged);
        QSignalSpy countSpy(o.get(), &VelaOrder::numWarnsChanged);
        QSignalSpy textSpy(o.get(), &VelaOrder::warningChanged);
        VelaOrderItem *failing = o.addItem("Roller", "Warn Test", "Plain", "White", 1200, 1500);
        failing->set_bl_controls(" ");
        o.process(failing);
        QVERIFY(o->warningfail());
        QVERIFY(o->anyFailWarnings());
        QCOMPARE(failSpy.count(), 1);
        QCOMPARE(countSpy.count(), 0); // one warning before, one now
        QCOMPARE(textSpy.count(), 1);
        // Processing again changes nothing, so nothing notifies.
        o.process(failing);
        QCOMPARE(failSpy.count(), 1);
        QCOMPARE(textSpy.count(), 1);

        // The setting makes no warning a fail warning.
        Utils::settings->setValue("ignoreFailWarnings", "true");
        QVERIFY(!o->anyFailWarnings());
        QVERIFY(!VelaOrder::anyFailWarnings(QStringList{"fail: lower case too"}));
        o.process(failing);
        QVERIFY(!o->warningfail());
        QCOMPARE(o->numWarns(), 1);
        Utils::settings->setValue("ignoreFailWarnings", "false");
        QVERIFY(VelaOrder::anyFailWarnings(QStringList{"ok", "FAIL in capitals"}));
        QVERIFY(!VelaOrder::anyFailWarnings(QStringList{"Not a fail warning"}));
    }

    void processOnlyWhenChanged()
    {
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Warn Test", "Plain", "White", 2100, 1600);
        o.process(item);
        QCOMPARE(item->m_warnings(), QStringList{turnedFabric2000});
        o->set_changed(false);
        item->set_bl_width(1200);
        o->processOrderItem(false);
        // Unchanged order: nothing ran.
        QCOMPARE(item->m_warnings(), QStringList{turnedFabric2000});
        QVERIFY(!o->changed());
        o->optionPriceEdited();
        QCOMPARE(item->m_warnings(), QStringList());
        QCOMPARE(item->item_price(), 101.99); // 1200 x 1500 in band A
    }

    void codesFromTheRange()
    {
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 2500, 1500);
        o.process(item);
        QCOMPARE(item->btypeCode, QStringLiteral("RB"));
        QCOMPARE(item->fabricCode, QStringLiteral("ALW"));
        QVERIFY(item->turn);
        // No colour chosen in a range of several colours: the fabric is not
        // known yet; the first row's band and limits apply.
        item->set_bl_color(QString());
        item->set_bl_width(1200);
        o.process(item);
        QCOMPARE(item->fabricCode, QStringLiteral("ZZZ"));
        QCOMPARE(item->bl_band(), QStringLiteral("A"));
        QVERIFY(!item->turn);
        item->set_bl_width(1600);
        item->set_bl_drop(2000);
        item->set_bl_fixheight(2100);
        o.process(item);
        QVERIFY(item->m_warnings().contains("Area exceeds maximum of 5.5sqm") == false);
        item->set_bl_width(2400);
        item->set_bl_drop(2400);
        o.process(item);
        QVERIFY(item->m_warnings().contains("Area exceeds maximum of 5.5sqm"));
        // A range of one colour gives its fabric code.
        item->set_bl_range("Gamma Blackout");
        item->set_bl_width(1200);
        item->set_bl_drop(1500);
        o.process(item);
        QCOMPARE(item->fabricCode, QStringLiteral("GBK"));
        QCOMPARE(item->btypeCode, QStringLiteral("RBO"));
        QCOMPARE(item->bl_band(), QStringLiteral("C"));
        // An unknown colour falls back to the range alone.
        item->set_bl_color("Purple");
        o.process(item);
        QCOMPARE(item->fabricCode, QStringLiteral("GBK"));
        QCOMPARE(item->bl_band(), QStringLiteral("C"));
        // An unknown range has no row at all.
        item->set_bl_range("Nope");
        QTest::ignoreMessage(QtCriticalMsg, "selectWhere failed (Nope, Purple)");
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("C")); // stored pricing keeps the band it had
    }

    void rangeFileWithoutColours()
    {
        // Venetian ranges have no colour column; a colour on the item is
        // ignored and the range row is used.
        TestOrder o;
        VelaOrderItem *item = o.addItem("Venetian", "Slatco", "Wood 50mm", "Oak", 2500, 1500);
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("S2"));
        QCOMPARE(item->m_warnings(), QStringList({"Width is greater than the range maximum of 2400mm.",
                                                  "Width is greater than maximum in price band (2400)."}));
    }

    void staleRangeReaderIsNotUsed()
    {
        // The chain's cached range reader is for another supplier: the item
        // must be banded from its own supplier's file.
        TestOrder o;
        o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        o->loadRanges(QStringLiteral("Acme Blinds"));
        VelaOrderItem *item = o.addItem("Roller", "blindco", "Epsilon", "Rose", 1800, 2200);
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("B"));
        QCOMPARE(item->fabricCode, QStringLiteral("ERS"));
        QCOMPARE(item->item_price(), 244.8); // 102.00 x 2 x 1.2
    }

    void recalcPrices()
    {
        TestOrder o;
        o->set_orderID("RECALC-1");
        VelaOrderItem *a = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        VelaOrderItem *b = o.addItem("Roller", "blindco", "Epsilon", "Rose", 1800, 2200);
        VelaOrderItem *c = o.addItem("Vertical 127", "Acme Blinds", "Louvre", "White", 1500, 2000);
        o->setCurrentOrderItem(a);
        o->set_currentItem(a);
        QSignalSpy currentSpy(o.get(), &VelaOrder::currentItemChanged);
        o->recalcPrices();
        QCOMPARE(a->item_price(), 101.99); // band A, 62.50 x 1.62, rounded
        QCOMPARE(b->item_price(), 244.8);  // band B, 102.00 x 2.4
        QCOMPARE(c->item_price(), 60.0);   // V1, 2000 column, 3000 line, no settings to apply
        QCOMPARE(o->partsPrice(), 406.79);
        QCOMPARE(o->balance(), 406.79);
        QVERIFY(o->currentOrderItem() == a);
        QCOMPARE(currentSpy.count(), 0);
        // The order file holds the new prices.
        QJsonObject saved;
        QVERIFY(Utils::dataToJsonObject(TestSupport::readFile(Utils::ordersFolder + "RECALC-1"), saved));
        QCOMPARE(saved.value("partsPrice").toVariant().toDouble(), 406.79);
    }
};

VELA_TEST_MAIN(TestWarnings)
#include "tst_warnings.moc"
