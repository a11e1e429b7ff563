// Worked prices of items and options on a copy of the catalogue fixture,
// through the order's own pricing methods and the price look-up. Every
// expected number is derived in the row's comment from the grid cell and the
// settings of tests/data/catalogue (VAT from vr_d, 20, unless said otherwise).
#include "testorder.h"

#include "appglobals.h"
#include "appsettings.h"
#include "optiongroup.h"
#include "pricegrid.h"
#include "pricelookup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QSignalSpy>

namespace {

const QString roller = QStringLiteral("Roller");
const QString acme = QStringLiteral("Acme Blinds");

} // namespace

class TestPricing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Utils::init(); }

    void init()
    {
        Utils::settings->clear();
        QVERIFY(TestSupport::freshCatalogue());
    }

    void itemPrice_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("tradePrice");
        QTest::addColumn<double>("price");

        // Band A (Roller/Prices/setting.ini all_bands): discount 10, markup
        // 50, VAT applied, rounded up to .99. Factor 1.5 x 0.9 x 1.2 = 1.62.
        // 1200 falls in the 1500 column, 1500 in the 1800 line: 62.50;
        // 1.62 x 62.50 = 101.25, rounded 101.99.
        QTest::newRow("A inside the bands") << acme << "Alpha" << "White" << 1200 << 1500 << "A" << 62.5 << 101.99;
        // On the band maxima: the 1000 column, the 1200 line: 40.00;
        // 1.62 x 40 = 64.80, rounded 64.99.
        QTest::newRow("A on the band maxima") << acme << "Alpha" << "Cream" << 1000 << 1200 << "A" << 40.0 << 64.99;
        // The 2000 column, the 1800 line: 75.00; 1.62 x 75 = 121.50, rounded
        // 121.99.
        QTest::newRow("A on a column maximum") << acme << "Alpha" << "White" << 2000 << 1800 << "A" << 75.0 << 121.99;
        // Band B (its own group: discount 0, markup 100, no rounding; VAT
        // from all_bands): 999.6 counts as 1000, so 1000 takes that column:
        // 55.00; 2 x 1.2 x 55 = 132.00.
        QTest::newRow("B 999.6 covers 1000") << acme << "Alpha" << "Charcoal" << 1000 << 1500 << "B" << 55.0 << 132.0;
        // 1001 goes to the 1500 column: 68.00; 2 x 1.2 x 68 = 163.20.
        QTest::newRow("B 1001") << acme << "Alpha" << "Charcoal" << 1001 << 1500 << "B" << 68.0 << 163.2;
        // The other supplier's file (lower-case name, headers in mixed case
        // with blanks): Epsilon is band B; 1800 in the 2000 column, 2200 in
        // the 3000 line: 102.00; 2 x 1.2 x 102 = 244.80.
        QTest::newRow("blindco headers") << "blindco" << "Epsilon" << "Rose" << 1800 << 2200 << "B" << 102.0 << 244.8;
        // Band C is priced per square metre (rate 40, minimum 50, smallest
        // size 1000x1000; its group: no markup, discount, VAT or rounding).
        // 500 x 500 is charged as 1 m2 = 40, the minimum 50 wins.
        QTest::newRow("C minimum") << acme << "Gamma Blackout" << "Black" << 500 << 500 << "C" << 50.0 << 50.0;
        // 1200 x 900 is charged as 1200 x 1000 = 1.2 m2 = 48 < 50.
        QTest::newRow("C smallest drop") << acme << "Gamma Blackout" << "Black" << 1200 << 900 << "C" << 50.0 << 50.0;
        // 2000 x 1500 = 3 m2 x 40 = 120 > 50.
        QTest::newRow("C area") << acme << "Gamma Blackout" << "Black" << 2000 << 1500 << "C" << 120.0 << 120.0;
        // 2345 x 1234 = 2.89373 m2 x 40 = 115.7492, kept to the cent.
        QTest::newRow("C cents") << acme << "Gamma Blackout" << "Black" << 2345 << 1234 << "C" << 115.7492 << 115.75;
    }

    void itemPrice()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, range);
        QFETCH(QString, colour);
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(QString, band);
        QFETCH(double, tradePrice);
        QFETCH(double, price);

        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, supplier, range, colour, width, drop);
        o.process(item);
        QCOMPARE(item->m_warnings(), QStringList());
        QCOMPARE(item->bl_band(), band);
        QCOMPARE(item->item_price(), price);
        QCOMPARE(o->blindprice(), QString::number(price, 'f', 2));
        QCOMPARE(o->blindpriceex(), QString::number(price, 'f', 2));
        QCOMPARE(item->calcMap().value("tradePrice").toDouble(), tradePrice);
        QVERIFY(!item->manualPrice());
    }

    void calculationMapKeys()
    {
        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, acme, "Alpha", "White", 1200, 1500);
        o.process(item);
        const QVariantMap expected{{"tradePrice", 62.5}, {"trade", true},     {"tradeDisc", 10.0},
                                   {"markup", 50.0},     {"vatRate", 20.0},   {"applyVat", true},
                                   {"doRound", true},    {"roundDown", false}, {"round00", false}};
        QCOMPARE(item->calcMap(), expected);

        // A zero-rated order stores the integer 0 and no VAT whatever the
        // settings say: 1.5 x 0.9 x 62.50 = 84.375, rounded 84.99.
        o->set_zeroVat(true);
        o.process(item);
        QCOMPARE(item->calcMap().value("vatRate"), QVariant(0));
        QCOMPARE(item->calcMap().value("vatRate").type(), QVariant::Int);
        QCOMPARE(item->calcMap().value("applyVat"), QVariant(false));
        QCOMPARE(item->item_price(), 84.99);
    }

    // trade 25, markup 50, VAT 20: mathematically 45.00, in binary
    // 44.99999999999999; rounding up to .99 must give 45.99, not 44.99.
    void roundingWorksOnCents()
    {
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Ranges/Test Supply.csv",
                                           "Range,Colour,Band\nT,White,D\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/D.csv",
                                           "mm,1000,2000\n1000,25.00,30.00\n2000,35.00,40.00\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/setting.ini",
                                           "[all_bands]\nmarkup=50\napplyVat=true\ndoRound=true\n"));
        TestOrder o;
        VelaOrderItem *item = o.addItem("Test Roller", "Test Supply", "T", "White", 1000, 1000);
        o.process(item);
        QCOMPARE(item->calcMap().value("tradePrice").toDouble(), 25.0);
        QCOMPARE(o->blindprice(), QStringLiteral("45.99"));
    }

    void vatRate_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QVariant>("orderVat");
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<double>("price");

        const QString base = "[all_bands]\napplyVat=true\n";
        // 100 trade, no discount or markup: price = 100 x (1 + rate).
        QTest::newRow("vr_d") << base << QVariant() << 20.0 << 120.0;
        QTest::newRow("order document, number") << base << QVariant(15) << 15.0 << 115.0;
        QTest::newRow("order document, text") << base << QVariant("17.5") << 17.5 << 117.5;
        // A rate that is no number is no rate: the current one, as the
        // customer document takes VAT out at.
        QTest::newRow("order document, no number") << base << QVariant("n/a") << 20.0 << 120.0;
        // A root-level vatRate makes the file's group lookup decide: no
        // group holds it, so 0.
        QTest::newRow("root key without group value") << ("vatRate=5\n" + base) << QVariant(15) << 0.0 << 100.0;
        QTest::newRow("root key, band group") << ("vatRate=5\n" + base + "[D]\nvatRate=12.5\n") << QVariant() << 12.5
                                              << 112.5;
        QTest::newRow("root key, all_bands") << ("vatRate=5\n[all_bands]\napplyVat=true\nvatRate=10\n") << QVariant()
                                             << 10.0 << 110.0;
        // A rate in a group without the root key is not consulted.
        QTest::newRow("group value without root key") << (base + "vatRate=10\n") << QVariant() << 20.0 << 120.0;
        QTest::newRow("VAT not applied") << "[all_bands]\n" << QVariant() << 20.0 << 100.0;
    }

    void vatRate()
    {
        QFETCH(QString, settings);
        QFETCH(QVariant, orderVat);
        QFETCH(double, vatRate);
        QFETCH(double, price);
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Ranges/Test Supply.csv",
                                           "Range,Colour,Band\nT,White,D\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/D.csv", "mm,1000\n1000,100.00\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/setting.ini", settings.toUtf8()));
        TestOrder o;
        if (orderVat.isValid())
            o->update_json(QJsonObject{{"vatRate", QJsonValue::fromVariant(orderVat)}});
        VelaOrderItem *item = o.addItem("Test Roller", "Test Supply", "T", "White", 1000, 1000);
        o.process(item);
        QCOMPARE(item->calcMap().value("vatRate").toDouble(), vatRate);
        QCOMPARE(item->item_price(), price);
    }

    void figuresThatAreNoNumber_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("warnings");

        const QString grid = "mm,1000\n1000,100.00\n";
        // A setting that is no finite number reads 0, as when absent: 100.
        QTest::newRow("markup nan") << grid << "[all_bands]\nmarkup=nan\n" << 100.0 << QStringList();
        QTest::newRow("discount -inf") << grid << "[all_bands]\ndiscount=-inf\n" << 100.0 << QStringList();
        QTest::newRow("VAT rate beyond a double")
            << grid << "vatRate=1e400\n[all_bands]\napplyVat=true\nvatRate=1e400\n" << 100.0 << QStringList();
        // Figures that fit a double each but not their product: no price.
        QTest::newRow("selling price beyond a double") << grid << "[all_bands]\nmarkup=1e306\ndiscount=-1e306\n" << 0.0
                                                       << QStringList{"No price for this width and drop"};
        // Per square metre, the rate "nan" reads 0 and the minimum 50 wins.
        QTest::newRow("rate nan") << "rate,minimum\nsqm,nan,50\n" << "[all_bands]\n" << 50.0 << QStringList();
        // 1e308 a square metre over 4 m2 is beyond a double.
        QTest::newRow("area beyond a double") << "rate,minimum,2000x2000\nsqm,1e308,50\n" << "[all_bands]\n" << 0.0
                                              << QStringList{"No price for this width and drop"};
    }

    void figuresThatAreNoNumber()
    {
        QFETCH(QString, grid);
        QFETCH(QString, settings);
        QFETCH(double, price);
        QFETCH(QStringList, warnings);
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Ranges/Test Supply.csv",
                                           "Range,Colour,Band\nT,White,D\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/D.csv", grid.toUtf8()));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/setting.ini", settings.toUtf8()));
        TestOrder o;
        VelaOrderItem *item = o.addItem("Test Roller", "Test Supply", "T", "White", 1000, 1000);
        o.process(item);
        QCOMPARE(item->item_price(), price);
        QCOMPARE(item->m_warnings(), warnings);
    }

    void orderVatRateGivesWayToTheSettingOnSave()
    {
        // Priced at the order's 15% until its next write stores the current
        // vr_d (20) in the document; the next pricing uses that.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Ranges/Test Supply.csv",
                                           "Range,Colour,Band\nT,White,D\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/D.csv", "mm,1000\n1000,100.00\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Test Roller/Prices/setting.ini",
                                           "[all_bands]\napplyVat=true\n"));
        Utils::settings->setValue("vr_d", "20");
        TestOrder o;
        o->set_orderID("VAT-1");
        o->update_json(QJsonObject{{"vatRate", "15.00"}});
        VelaOrderItem *item = o.addItem("Test Roller", "Test Supply", "T", "White", 1000, 1000);
        o.process(item);
        QCOMPARE(item->item_price(), 115.0);
        QCOMPARE(o->json().value("vatRate").toString(), QStringLiteral("20.00"));
        o.process(item);
        QCOMPARE(item->item_price(), 120.0);
    }

    void settingsLookup_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("bandOverride");
        QTest::addColumn<double>("tradeDisc");
        QTest::addColumn<double>("markup");
        QTest::addColumn<bool>("doRound");
        QTest::addColumn<bool>("round00");

        const QString grid = "V3VelaData/Products/Roller/Prices/A.csv";
        const QString extras = "V3VelaData/Products/Roller/Extras/Prices/Motors.csv";
        QTest::newRow("all_bands") << grid << "" << "A" << "" << 10.0 << 50.0 << true << false;
        QTest::newRow("band group over all_bands") << grid << "" << "B" << "" << 0.0 << 100.0 << false << false;
        QTest::newRow("band override wins") << grid << "" << "A" << "B" << 0.0 << 100.0 << false << false;
        QTest::newRow("unknown band") << grid << "" << "Q" << "" << 10.0 << 50.0 << true << false;
        // An option group with its own xg_ group uses it alone (markup 20,
        // nothing else set).
        QTest::newRow("xg_ group alone") << extras << "Motor" << "A" << "" << 0.0 << 20.0 << false << false;
        QTest::newRow("xg_ group rounding") << extras << "Fascia" << "A" << "" << 0.0 << 0.0 << true << true;
        QTest::newRow("xg_ group exact case") << extras << "motor" << "A" << "" << 0.0 << 0.0 << false << false;
        QTest::newRow("group without xg_") << extras << "Chain" << "A" << "" << 0.0 << 0.0 << false << false;
        // xg_ groups apply to extras price files only.
        QTest::newRow("xg_ ignored for item grids") << grid << "Motor" << "A" << "" << 10.0 << 50.0 << true << false;
        // Partner products: the settings beside the grid in the partner
        // tree, found from a path in the main catalogue (discount 20,
        // markup 60, round00).
        QTest::newRow("partner grid") << "V3VelaData/Products/__Shade Pro/Prices/P1.csv" << "" << "P1" << "" << 20.0
                                      << 60.0 << true << true;
        QTest::newRow("partner extras") << "V3VelaData/Products/__Shade Pro/Extras/Prices/Cassette.csv" << "Cassette"
                                        << "P1" << "" << 0.0 << 0.0 << false << false;
    }

    void settingsLookup()
    {
        QFETCH(QString, file);
        QFETCH(QString, group);
        QFETCH(QString, band);
        QFETCH(QString, bandOverride);
        QFETCH(double, tradeDisc);
        QFETCH(double, markup);
        QFETCH(bool, doRound);
        QFETCH(bool, round00);

        VelaOrderItem item;
        item.set_bl_band(band);
        item.set_bl_bandOverride(bandOverride);
        const PriceLookup lookup(PriceLookup::Context{item.priceBand()});
        QVariantMap calc{{"custDiscVal", 3.0}};
        QVERIFY(lookup.getPriceCalValues(Utils::dataFolder + '/' + file, calc, group.isEmpty() ? nullptr : &group));
        QCOMPARE(calc.value("tradeDisc").toDouble(), tradeDisc);
        QCOMPARE(calc.value("markup").toDouble(), markup);
        QCOMPARE(calc.value("doRound").toBool(), doRound);
        QCOMPARE(calc.value("round00").toBool(), round00);
        QCOMPARE(calc.value("roundDown").toBool(), false);
        QCOMPARE(calc.value("trade").toBool(), true);
        // Keys of others are left alone.
        QCOMPARE(calc.value("custDiscVal").toDouble(), 3.0);
    }

    void missingSettings()
    {
        const PriceLookup lookup(PriceLookup::Context{"A"});
        const QVariantMap before{{"tradePrice", 7.0}, {"markup", 30.0}};
        QVariantMap calc = before;
        const QString outside = TestSupport::homePath() + "/elsewhere/A.csv";
        QTest::ignoreMessage(QtDebugMsg, qPrintable(TestSupport::homePath() + "/elsewhere/setting.ini Not found"));
        QVERIFY(!lookup.getPriceCalValues(outside, calc, nullptr));
        QCOMPARE(calc, before);
        // Without settings the trade price is the price, unrounded.
        QCOMPARE(lookup.applyPriceSettings(12.345, Utils::productsFolder + "/Nowhere/Prices/A.csv", &calc, nullptr),
                 12.345);
        QCOMPARE(calc, before);
        // An empty file recomputes from the map: 7 x 1.3 = 9.10 (tradePrice
        // becomes the new trade price).
        QCOMPARE(lookup.applyPriceSettings(7.0, QString(), &calc, nullptr), 9.1);
    }

    void gridEdges()
    {
        const PriceLookup lookup(PriceLookup::Context{"A"});
        const QString a = Utils::productsFolder + "/Roller/Prices/A";
        QVariantMap calc;
        QStringList warnings;
        auto price = [&](const PriceLookup &l, const QString &file, int width, int drop, QVariantMap &map,
                         bool useMinimum) {
            QString warning;
            const double p = l.priceFromCsv(file, width, drop, map, useMinimum, nullptr, &warning);
            if (!warning.isEmpty())
                warnings << warning;
            return p;
        };
        // No size, no price and no warning.
        QCOMPARE(price(lookup, a, 0, 1500, calc, true), 0.0);
        QCOMPARE(price(lookup, a, 1500, 0, calc, true), 0.0);
        QVERIFY(calc.isEmpty());
        QCOMPARE(warnings, QStringList());
        // Nor a size below 0: the first band (or the corner's drop column)
        // would take it.
        QCOMPARE(price(lookup, a, -5, 1500, calc, true), 0.0);
        QCOMPARE(price(lookup, a, 1500, -1, calc, true), 0.0);
        QVERIFY(calc.isEmpty());
        QCOMPARE(warnings, QStringList());
        // Beyond the grid: the band maxima as written, price 0.
        QCOMPARE(price(lookup, a, 2401, 1500, calc, true), 0.0);
        QCOMPARE(price(lookup, a, 1500, 2501, calc, true), 0.0);
        QCOMPARE(warnings, QStringList({"Width is greater than maximum in price band (2400).",
                                        "Drop is greater than maximum in price band (2500mm)."}));
        // A missing grid: no price, no warning.
        QTest::ignoreMessage(QtDebugMsg, "No price band widths or drops");
        QCOMPARE(price(lookup, Utils::productsFolder + "/Roller/Prices/Nope", 1000, 1000, calc, true), 0.0);
        QCOMPARE(warnings.size(), 2);
        // The per-square-metre form with useMinimum off charges the area but
        // records the minimum's trade price: 40 x 1 m2 = 40.
        const PriceLookup bandC(PriceLookup::Context{"C"}); // no markup, discount, VAT or rounding
        QVariantMap c;
        QCOMPARE(price(bandC, Utils::productsFolder + "/Roller/Prices/C", 500, 500, c, false), 40.0);
        QCOMPARE(c.value("tradePrice").toDouble(), 50.0);
    }

    void extras_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("tradePrice");

        // Extras settings (Extras/Prices/setting.ini all_bands): no discount,
        // markup, VAT or rounding, unless the group has its xg_ group.
        // Item: Roller Alpha White, band A.
        QTest::newRow("width") << 1600 << 1500 << "Pelmet" << "Pelmet Wood" << "20.00" << 20.0; // 1600 x 12.5 / 1000
        QTest::newRow("perimeter") << 1000 << 2000 << "Pelmet" << "Pelmet Box" << "18.00" << 18.0; // (2000+1000) x 2 x 3 / 1000
        QTest::newRow("perimeter odd") << 1600 << 1500 << "Pelmet" << "Pelmet Box" << "18.60" << 18.6; // 3100 x 2 x 3 / 1000
        QTest::newRow("area") << 1600 << 1500 << "Pelmet" << "Pelmet Area" << "48.00" << 48.0; // 2.4 m2 x 20
        QTest::newRow("fixed") << 1600 << 1500 << "Valance" << "Valance" << "10.00" << 10.0;
        QTest::newRow("fixed, word in capitals") << 1600 << 1500 << "Brackets" << "Extension" << "4.50" << 4.5;
        // Two pairs: fixed 6 plus width 2 (1600 x 2 / 1000 = 3.20); both
        // through the same settings, so the trade price is their sum.
        QTest::newRow("two pairs") << 1600 << 1500 << "Brackets" << "Ceiling" << "9.20" << 9.2;
        // 1500 x 5 / 1000; the second pair (-5) does not count, nor do its figures.
        QTest::newRow("drop") << 1600 << 1500 << "Chain" << "Metal Chain" << "7.50" << 7.5;
        QTest::newRow("height") << 1600 << 1500 << "Chain" << "Weighted Chain" << "4.50" << 4.5; // 1500 x 3 / 1000
        QTest::newRow("credit first pair") << 1600 << 1500 << "Chain" << "Discount Chain" << "-5.00" << -5.0;
        QTest::newRow("worth nothing") << 1600 << 1500 << "Chain" << "Plastic Chain (Default)" << "" << 0.0;
        // xg_Fascia rounds to whole units: 12 becomes 13.00 in the settings
        // and 14.00 in the second rounding of the pair.
        QTest::newRow("fixed, round00 twice") << 1600 << 1500 << "Fascia" << "Fascia Square" << "14.00" << 12.0;
        QTest::newRow("fixed 15, round00 twice") << 1600 << 1500 << "Fascia" << "Fascia Round" << "17.00" << 15.0;
        // Motors grid, 1600 in the 3000 column, 1500 in the 2000 line:
        // 150.00; xg_Motor markup 20: 180.00; plus fixed 25 x 1.2 = 30.00.
        // Trade price 150 + 25.
        QTest::newRow("price table plus fixed") << 1600 << 1500 << "Motor" << "Solva Motor" << "210.00" << 175.0;
        // No Batteries.csv: Batteries_A.csv for band A: 110.00 x 1.2.
        QTest::newRow("price table by band") << 1600 << 1500 << "Motor" << "Battery Motor" << "132.00" << 110.0;
        // 10% of the item price (1600 x 1500 in band A: 75.00 x 1.62 =
        // 121.50, rounded 121.99): 12.199, rounded with the item's switches
        // to 12.99; trade price 10% of the item's 75.00.
        QTest::newRow("percent") << 1600 << 1500 << "Finish" << "Gloss" << "12.99" << 7.5;
        // Inc width 50: k = 100 mm. 1000 x 1200 is 40.00 (64.99 sold),
        // 1100 x 1300 is 62.50 (101.99 sold): 37.00, rounded by the item's
        // grid settings to 37.99.
        QTest::newRow("inc width") << 1000 << 1200 << "Finish" << "Wider Finish" << "37.99" << 62.5;
        // 1200 x 1500 and 1300 x 1600 share a cell: no difference, so
        // nothing is charged and the map keeps no trade price to show.
        QTest::newRow("inc width, same cell") << 1200 << 1500 << "Finish" << "Wider Finish" << "" << 0.0;
        QTest::newRow("unknown word") << 1600 << 1500 << "Finish" << "Mystery" << "" << 0.0;
        QTest::newRow("no such row") << 1600 << 1500 << "Finish" << "Matt" << "" << 0.0;
        QTest::newRow("no such group file") << 1600 << 1500 << "Tassels" << "Gold" << "" << 0.0;
    }

    void extras()
    {
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(QString, group);
        QFETCH(QString, description);
        QFETCH(QString, price);
        QFETCH(double, tradePrice);

        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, acme, "Alpha", "White", width, drop);
        OptionGroup *g = TestOrder::addOption(item, group, description);
        if (group == "Tassels")
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to open csv file:.*Tassels"));
        o.process(item);
        QCOMPARE(item->m_warnings(), QStringList());
        QCOMPARE(g->price(), price);
        QCOMPARE(g->optsCalcMap().value("tradePrice").toDouble(), tradePrice);
        QCOMPARE(item->extras_price(), price.toDouble());
        QCOMPARE(o->blindpriceex(), QString::number(item->item_price() + price.toDouble(), 'f', 2));
    }

    void secondPairAlone()
    {
        // Rows priced by their second pair only: fixed 10 through the extras
        // settings (all_bands: no discount, markup, VAT or rounding) is 10.00
        // with trade 10, however often the item is processed; the first
        // pair, empty or of no known word, adds nothing to the figures.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Extras/Trim.csv",
                                           "Extra,Pricing A,Cost A,Pricing B,Cost B\n"
                                           "Braid,,,fixed,10\n"
                                           "Cord,unknown,5,fixed,10\n"));
        for (const QString description : {"Braid", "Cord"}) {
            TestOrder o;
            VelaOrderItem *item = o.addItem(roller, acme, "Alpha", "White", 1600, 1500);
            OptionGroup *g = TestOrder::addOption(item, "Trim", description);
            for (int run = 0; run < 3; ++run) {
                o.process(item);
                QCOMPARE(g->price(), QStringLiteral("10.00"));
                QCOMPARE(g->optsCalcMap().value("tradePrice").toDouble(), 10.0);
            }
            QCOMPARE(o->reviewData(0).last(), "Trim : " + description + "|10.00|||10.00");
        }
    }

    void pairsWithoutSettings_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("price");

        // Without an extras settings file a fixed 12.30 stays 12.30; 10% of
        // the item's 121.99 is 12.199, rounded with the item's switches to
        // 12.99. The item's switches are the percentage's alone, whichever
        // pair comes first and however often the item is priced.
        QTest::newRow("fixed, then percent") << "Gloss Plus,fixed,12.30,percent,10" << "25.29";
        QTest::newRow("percent, then fixed") << "Gloss Plus,percent,10,fixed,12.30" << "25.29";
        QTest::newRow("fixed, then nothing") << "Gloss Plus,fixed,12.30,,," << "12.30";
    }

    void pairsWithoutSettings()
    {
        QFETCH(QString, row);
        QFETCH(QString, price);
        QVERIFY(QFile::remove(Utils::dataFolder + "/V3VelaData/Products/Roller/Extras/Prices/setting.ini"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Extras/Trim.csv",
                                           "Extra,Pricing A,Cost A,Pricing B,Cost B\n" + row.toUtf8() + "\n"));
        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, acme, "Alpha", "White", 1600, 1500);
        OptionGroup *g = TestOrder::addOption(item, "Trim", "Gloss Plus");
        for (int run = 0; run < 3; ++run) {
            o.process(item);
            QCOMPARE(item->item_price(), 121.99);
            QCOMPARE(g->price(), price);
        }
    }

    void invalidCost_data()
    {
        QTest::addColumn<QString>("pricing");
        QTest::addColumn<QString>("cost");

        QTest::newRow("not a number") << "fixed" << "abc";
        // Texts that read as a number that is none: every total of the
        // order would be no number either.
        QTest::newRow("nan") << "fixed" << "nan";
        QTest::newRow("inf") << "width" << "inf";
        QTest::newRow("-inf") << "drop" << "-inf";
        QTest::newRow("beyond a double") << "fixed" << "1e400";
        // A cost that fits but whose price does not (1e308 % of 121.99).
        QTest::newRow("percent beyond a double") << "percent" << "1e308";
        // An allowance whose larger size is no int.
        QTest::newRow("inc width beyond an int") << "Inc Width Allowance" << "1e300";
        QTest::newRow("inc width below an int") << "Inc Width Allowance" << "-2e9";
    }

    void invalidCost()
    {
        QFETCH(QString, pricing);
        QFETCH(QString, cost);
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Extras/Costs.csv",
                                           "Extra,Pricing A,Cost A\nBad Cost," + pricing.toUtf8() + "," + cost.toUtf8()
                                               + "\n"));
        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, acme, "Alpha", "White", 1600, 1500);
        OptionGroup *g = TestOrder::addOption(item, "Costs", "Bad Cost");
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Extras: has invalid price: " + cost));
        o.process(item);
        QCOMPARE(g->price(), QString());
        QCOMPARE(item->extras_price(), 0.0);
        QCOMPARE(item->m_warnings(), QStringList());
        QCOMPARE(o->blindpriceex(), QString::number(item->item_price(), 'f', 2));
    }

    void percentOfAHandPrice()
    {
        // 10% of 245.50 = 24.55; a hand-typed price carries no rounding.
        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, "", "", "", 1600, 1500);
        item->set_manualPrice(true);
        item->set_item_price(245.5);
        OptionGroup *g = TestOrder::addOption(item, "Finish", "Gloss");
        o.process(item);
        QCOMPARE(item->item_price(), 245.5);
        QCOMPARE(g->price(), QStringLiteral("24.55"));
    }

    void optionsTotal()
    {
        // Item 1600 x 1500 in band A: 121.99 (see the percent row).
        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, acme, "Alpha", "White", 1600, 1500);
        item->set_bl_multiple(2);
        TestOrder::addOption(item, "Pelmet", "Pelmet Wood");                  // 20.00
        TestOrder::addOption(item, "Finish", "Gloss", true, 3);                // multi: 3 x 12.99 = 38.97
        OptionGroup *valance = TestOrder::addOption(item, "Valance", "Valance", false, 3); // not multi: 10.00 once
        OptionGroup *typed = TestOrder::addOption(item, "Motor", "Solva Motor");
        typed->set_manualPrice(true); // typed on the options screen: 199.00, not 210.00
        typed->set_price("199.00");
        QSignalSpy exSpy(o.get(), &VelaOrder::blindpriceexChanged);
        o.process(item);
        QCOMPARE(item->item_price(), 121.99);
        QCOMPARE(valance->price(), QStringLiteral("10.00"));
        QCOMPARE(typed->price(), QStringLiteral("199.00"));
        // 20 + 38.97 + 10 + 199 = 267.97
        QCOMPARE(item->extras_price(), 267.97);
        // (267.97 + 121.99) x 2 = 779.92
        QCOMPARE(o->blindpriceex(), QStringLiteral("779.92"));
        QCOMPARE(exSpy.count(), 1);
        // The typed price is recorded as a discount against the computed one
        // (150 trade at 20% markup = 180.00).
        typed->set_optsCalcMap({{"tradePrice", 150.0}, {"markup", 20.0}});
        o.process(item);
        QCOMPARE(typed->optsCalcMap().value("custDiscVal").toDouble(), -19.0); // 180 - 199
    }

    void storedPricing()
    {
        // A range row without a band: the item keeps the price of its stored
        // trade price and settings. 62.50 x 1.62 = 101.25, rounded 101.99.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Ranges/Old Supply.csv",
                                           "Range,Colour,Band\nGone,White,\n"));
        TestOrder o;
        o->productCBModel()->set_comboList({"", "Roller", "Venetian"});
        VelaOrderItem *item = o.addItem(roller, "Old Supply", "Gone", "White", 1200, 1500);
        item->set_bl_band("A");
        item->set_calcMap({{"tradePrice", 62.5}, {"tradeDisc", 10}, {"markup", 50}, {"applyVat", true},
                           {"vatRate", 20}, {"doRound", true}});
        o.process(item);
        QCOMPARE(item->item_price(), 101.99);
        QCOMPARE(item->bl_band(), QStringLiteral("A"));
        QCOMPARE(item->json.value("partnerOrder"), QJsonValue(false));
        QCOMPARE(o->productCBModel()->currentIndex(), 1);
        QCOMPARE(item->m_warnings(), QStringList());

        // Kept to the cent like a grid price: 33.333 x 1.1 = 36.6663.
        item->set_calcMap({{"tradePrice", 33.333}, {"markup", 10}});
        o.process(item);
        QCOMPARE(item->item_price(), 36.67);
        QCOMPARE(o->blindprice(), QStringLiteral("36.67"));

        // A partner product that the list does not hold loses its prefix
        // and the list has no current entry.
        item->set_bl_product("__Gone Shade");
        o.process(item);
        QCOMPARE(item->bl_product(), QStringLiteral("Gone Shade"));
        QCOMPARE(o->productCBModel()->currentIndex(), -1);
    }

    void partnerProduct()
    {
        // Partner grid P1 (discount 20, markup 60, VAT, round00): 1500 in
        // the 2000 column, 2000 in the 2600 line: 100.00;
        // 1.6 x 0.8 x 1.2 x 100 = 153.60, rounded up to 154.00.
        TestOrder o;
        VelaOrderItem *item = o.addItem("__Shade Pro", "Partner Supply", "Classic", "Snow", 1500, 2000);
        item->set_bl_controls("Wand");
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("P1"));
        QCOMPARE(item->m_warnings(), QStringList());
        QCOMPARE(item->item_price(), 154.0);
        // The partner's own band map wins over the range file.
        QVERIFY(TestSupport::writeDataFile("Vela Partners/Products/__Shade Pro/Prices/P2.csv",
                                           "mm,1000,3000\n1500,40.00,45.00\n3000,50.00,55.00\n"));
        QSettings custom(Utils::dataFolder + "/Vela Partners/Products/__Shade Pro/customise.ini", QSettings::IniFormat);
        custom.setValue("rg_Partner Supply/band_hash", QVariantMap{{"Classic", "P2"}});
        custom.sync();
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("P2"));
        // 1500 in the 3000 column, 2000 in the 3000 line: 55.00;
        // 55 x 1.536 = 84.48, rounded up to 85.00.
        QCOMPARE(item->item_price(), 85.0);
        // A customise.ini that cannot be read whole is not asked: the range
        // file's band again.
        const QString customFile = custom.fileName();
        const QByteArray customBytes = TestSupport::readFile(customFile);
        QVERIFY(TestSupport::writeFile(customFile, customBytes + "[unterminated\n"));
        QTest::ignoreMessage(QtInfoMsg, "failed to access customise.ini for __Shade Pro");
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("P1"));
        QVERIFY(TestSupport::writeFile(customFile, customBytes));

        // Price table of a partner option, found by band: Cassette_P1
        // (P1 again once the map is gone): 1500 in the 2500 column: 55.00.
        custom.remove("rg_Partner Supply/band_hash");
        custom.sync();
        OptionGroup *cassette = TestOrder::addOption(item, "Cassette", "Square Cassette");
        o.process(item);
        QCOMPARE(cassette->price(), QStringLiteral("55.00"));
    }

    void slatsOnlyText_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("text");

        QTest::newRow("ordinary product") << "Venetian" << "mm,2,4,6\n1000,1,2,3\n" << "Width";
        QTest::newRow("slats counted") << "Wood Slats Only" << "slats,2,4,6\n1000,1,2,3\n" << "Number of slats";
        QTest::newRow("vanes counted") << "Vanes only 89" << "vanes,4,8,12\n1000,1,2,3\n" << "Number of slats";
        QTest::newRow("widths in mm") << "Louvres Only" << "mm,500,1000,1500\n1000,1,2,3\n" << "Width";
        QTest::newRow("short grid") << "Louvres Only" << "slats,2,4\n1000,1,2\n" << "Width";
        QTest::newRow("Decora") << "Decora slats only" << "slats,2,4,6\n1000,1,2,3\n" << "Width";
    }

    void slatsOnlyText()
    {
        QFETCH(QString, product);
        QFETCH(QString, grid);
        QFETCH(QString, text);
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/" + product + "/Prices/S.csv", grid.toUtf8()));
        TestOrder o;
        QCOMPARE(o->slatsOnlyText(), QStringLiteral("Width")); // no current item
        VelaOrderItem *item = o.addItem(product, "", "", "", 1000, 1000);
        QCOMPARE(o->slatsOnlyText(), QStringLiteral("Width")); // no band
        item->set_bl_band("S");
        QCOMPARE(o->slatsOnlyText(), text);
        item->set_bl_band("X");
        item->set_bl_bandOverride("S");
        QCOMPARE(o->slatsOnlyText(), text);
    }

    void unsafeNamesStayInTheCatalogue()
    {
        // A band or product from an order file must not lead the price
        // lookup outside the catalogue.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Prices/X.csv", "mm,5000\n5000,999.00\n"));
        TestOrder o;
        VelaOrderItem *item = o.addItem(roller, "", "", "", 1000, 1000);
        item->set_bl_bandOverride("../../Prices/X");
        o.process(item);
        QCOMPARE(item->item_price(), 0.0);
        QCOMPARE(item->m_warnings(), QStringList({"No price for this width and drop"}));
        item->set_bl_bandOverride(QString());
        item->set_bl_product("..");
        item->set_bl_supplier("x");
        item->set_bl_range("y");
        OptionGroup *g = TestOrder::addOption(item, "../Prices", "X");
        o.process(item);
        QCOMPARE(g->price(), QString());
    }
};

VELA_TEST_MAIN(TestPricing)
#include "tst_pricing.moc"
