// Review rows, margins, totals, hand-typed prices and frozen prices, all
// recomputed from the calculation maps; and an order that is saved, loaded
// and re-priced gives the same figures.
#include "testorder.h"

#include "appglobals.h"
#include "appsettings.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <cmath>

class TestTotals : public QObject
{
    Q_OBJECT

    // The worked item of the margin rules: trade 100 less 10% = 90, sold at
    // 100% markup = 180, 20% VAT = 216, 6.00 given off.
    static QVariantMap workedItemMap()
    {
        return {{"tradePrice", 100.0}, {"tradeDisc", 10.0}, {"markup", 100.0}, {"applyVat", true},
                {"vatRate", 20.0},     {"doRound", false},  {"custDiscVal", 6.0}};
    }

    // node with the value at path ("items/0/calc/markup") set, or removed
    // when the value is undefined.
    static QJsonValue withValueAt(const QJsonValue &node, QStringList path, const QJsonValue &value)
    {
        const QString key = path.takeFirst();
        if (node.isArray()) {
            QJsonArray array = node.toArray();
            const int i = key.toInt();
            array[i] = withValueAt(array.at(i), path, value);
            return array;
        }
        QJsonObject object = node.toObject();
        if (!path.isEmpty())
            object.insert(key, withValueAt(object.value(key), path, value));
        else if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return object;
    }

    // Every figure the order shows of itself, its items and its payments
    // as loaded, and its review rows, totals and margins; then the same once
    // it is re-priced. Each number goes in as its full text, so a NaN or an
    // infinity shows, and compares, as what it is.
    static QStringList shownFigures(TestOrder &o)
    {
        QStringList shown;
        auto add = [&shown](const QString &what, double value) {
            shown << what + QLatin1Char('=') + QString::number(value, 'g', 17);
        };
        auto addOrder = [&](const QString &when) {
            add(when + " fitting", o->fittingCost());
            add(when + " discount", o->discount());
            add(when + " deposit", o->deposit());
            add(when + " balance", o->balance());
            add(when + " parts", o->partsPrice());
            add(when + " paid", o->totalPayments());
            for (int i = 0; i < o->orderItemsModel()->count(); ++i) {
                VelaOrderItem *item = o->orderItemsModel()->at(i);
                const QString which = when + QStringLiteral(" item %1 ").arg(i);
                add(which + "item_price", item->item_price());
                add(which + "extras_price", item->extras_price());
                add(which + "customer discount", item->totalCustDiscount());
                for (const QString &row : o->reviewData(i))
                    shown << which + row;
            }
            add(when + " summed parts", o->sumPartsPrice());
            add(when + " items margin", o->itemsMargin());
            add(when + " options margin", o->optsMargin());
            add(when + " items trade", o->itemsTradeCosts());
            add(when + " options trade", o->optsTradeCosts());
            add(when + " summed balance", o->calcBalance());
        };
        addOrder("loaded");
        o->recalcPrices();
        addOrder("re-priced");
        return shown;
    }

    static QStringList figuresOfDocument(const QJsonObject &doc)
    {
        const QString id = doc.value("orderID").toString();
        if (!TestSupport::writeFile(Utils::ordersFolder + id, QJsonDocument(doc).toJson()))
            return {"not written"};
        TestOrder o;
        if (!o->loadOrder(id, VelaOrder::InProgress, false))
            return {"not loaded"};
        return shownFigures(o);
    }

private slots:
    void initTestCase() { Utils::init(); }

    void init()
    {
        Utils::settings->clear();
        QVERIFY(TestSupport::freshCatalogue());
    }

    void reviewRowsFromTheMaps()
    {
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        item->set_bl_multiple(2);
        item->set_calcMap(workedItemMap());
        item->set_item_price(210);
        item->set_dataMap({{"Ref", 12}, {"Fabric", "Blue"}});
        // One option 3 times per item: trade 25 at 20% markup = 30 each,
        // margin 5, no VAT; 3 x 2 = 6 of them.
        OptionGroup *motor = TestOrder::addOption(item, "Motor", "Solva Motor", true, 3);
        motor->set_optsCalcMap({{"tradePrice", 25.0}, {"markup", 20.0}});
        // A typed price without calculation data, once per item.
        OptionGroup *typed = TestOrder::addOption(item, "Tassel", "Gold");
        typed->set_price("12.50");
        // A yes/no option, a hidden one and one without a choice.
        TestOrder::addOption(item, "Motorised", "true");
        TestOrder::addOption(item, "Hidden-", "Secret")->set_price("99.00");
        TestOrder::addOption(item, "Valance", QString());

        const QStringList rows = o->reviewData(0);
        // price 216 x 2 = 432.00; discount 6.00 (per item, as given);
        // margin 180 - 90 - 6 / 1.2 = 85, x 2 = 170.00; net 216 - 6 = 210,
        // x 2 = 420.00.
        const QStringList expected{
            "Roller, Acme Blinds, Alpha, White|432.00|6.00|170.00|420.00",
            "Control: Chain Left",
            "Motor : Solva Motor  x 3|180.00||30.00|180.00",
            "Tassel : Gold|25.00|||25.00",
            "Motorised : Yes||||",
            "Fabric: Blue|||",
            "Ref: 12|||",
        };
        QCOMPARE(rows, expected);
        for (const QString &r : rows)
            QVERIFY(r.count('|') == 4 || r.count('|') == 3 || !r.contains('|'));
        QCOMPARE(item->m_itemMargin, 85.0);
        QCOMPARE(item->m_itemTradeCost, 90.0);
        QCOMPARE(motor->m_unitMargin, 5.0);
        // Per item: 3 x 5 of the motor; trade 3 x 25.
        QCOMPARE(item->m_optsMargin, 15.0);
        QCOMPARE(item->m_optsTradeCost, 75.0);

        // Controls chosen "in" the options give no row.
        item->set_bl_controls("Select in options");
        QVERIFY(!o->reviewData(0).contains("Control: Select in options"));
        QVERIFY(o->reviewData(1).isEmpty());
        QVERIFY(o->reviewData(-1).isEmpty());
    }

    void itemRowKeptToTheCent()
    {
        // 12.50 trade less 5%, no markup, VAT or rounding: 11.875, charged
        // as 11.88. Twice: 23.76 in the row as in the parts price, no margin.
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        item->set_bl_multiple(2);
        item->set_calcMap({{"tradePrice", 12.5}, {"tradeDisc", 5.0}});
        item->set_item_price(11.88);
        QCOMPARE(o->reviewData(0).first(), QStringLiteral("Roller, Acme Blinds, Alpha, White|23.76|||23.76"));
        QCOMPARE(o->sumPartsPrice(), 23.76);
        // Typed down to 10.00: 1.88 off; margin 11.875 - 11.875 - 1.88 =
        // -1.88 each; the net is the typed price, 2 x 10.00.
        o->manualBlindPrice("10");
        QCOMPARE(item->item_price(), 10.0);
        QCOMPARE(o->reviewData(0).first(), QStringLiteral("Roller, Acme Blinds, Alpha, White|23.76|1.88|-3.76|20.00"));
    }

    void optionRowsShowWhatWasCharged()
    {
        // Ceiling brackets: fixed 6 plus width 2 on 1600 (3.20) = 9.20; a
        // metal chain: drop 5 on 1500 (7.50), its second pair (-5) does not
        // count. The rows show those prices, not one pair's.
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1600, 1500);
        TestOrder::addOption(item, "Brackets", "Ceiling");
        TestOrder::addOption(item, "Chain", "Metal Chain");
        o.process(item);
        QCOMPARE(item->extras_price(), 16.7);
        const QStringList rows = o->reviewData(0);
        QCOMPARE(rows.mid(2), QStringList({"Brackets : Ceiling|9.20|||9.20", "Chain : Metal Chain|7.50|||7.50"}));
    }

    // An option at 30 (trade 25, 20% on top) a number of times on each of a
    // number of items: the row is worth both counts, however large.
    void optionRowQuantities_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("price");
        QTest::newRow("3 on each of 2") << 2 << 3 << "180.00";
        QTest::newRow("65536 on each of 65536") << 65536 << 65536 << "128849018880.00";
        QTest::newRow("2147483647 on each of 2") << 2 << 2147483647 << "128849018820.00";
    }
    void optionRowQuantities()
    {
        QFETCH(int, items);
        QFETCH(int, options);
        QFETCH(QString, price);
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        item->set_bl_multiple(items);
        OptionGroup *motor = TestOrder::addOption(item, "Motor", "Solva Motor", true, options);
        motor->set_optsCalcMap({{"tradePrice", 25.0}, {"markup", 20.0}});
        QCOMPARE(o->reviewData(0).last().section('|', 1, 1), price);
    }

    // A pelmet box (perimeter 3 a metre) through extras settings of 5% off
    // and 25% on top: the row shows what the option was charged, also where
    // that lies on a half cent.
    void optionRowOnAHalfCent_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<QString>("price");
        // (1600 + 1500) x 2 x 3 / 1000 = 18.60 trade: 22.0875.
        QTest::newRow("plain") << 1600 << 1500 << "22.09";
        // (1900 + 2300) x 2 x 3 / 1000 = 25.20 trade: 29.925.
        QTest::newRow("half a cent") << 1900 << 2300 << "29.93";
    }
    void optionRowOnAHalfCent()
    {
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(QString, price);
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Extras/Prices/setting.ini",
                                           "[all_bands]\nmarkup=25\ndiscount=5\n"));
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", width, drop);
        const OptionGroup *pelmet = TestOrder::addOption(item, "Pelmet", "Pelmet Box");
        o.process(item);
        QCOMPARE(pelmet->price(), price);
        QCOMPARE(o->reviewData(0).last().section('|', 0, 1), "Pelmet : Pelmet Box|" + price);
    }

    // An option that comes out at nothing after a change shows no money and
    // counts in no margin or trade cost: its map must not keep the trade
    // price of the pricing before. Roller Alpha 1600 x 1500, twice, with the
    // battery motor: band A prices it from Batteries_A at 110 trade, 132.00
    // (margin 22, trade 110 per motor); band B has no battery table.
    void optionPricedAtNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("reviewed");
        QTest::addColumn<double>("optsMargin");
        QTest::addColumn<double>("optsTradeCosts");
        QTest::newRow("colour moved to band B") << "band B" << 0 << 0.0 << 0.0;
        // The new item copies the motor and its map from the first; only
        // the first item's two motors still count.
        QTest::newRow("next item copied onto band B") << "copy to band B" << 1 << 2 * 22.0 << 2 * 110.0;
        QTest::newRow("row gone from the extras file") << "no row" << 0 << 0.0 << 0.0;
        QTest::newRow("cost no longer a number") << "bad cost" << 0 << 0.0 << 0.0;
    }
    void optionPricedAtNothing()
    {
        QFETCH(QString, change);
        QFETCH(int, reviewed);
        QFETCH(double, optsMargin);
        QFETCH(double, optsTradeCosts);

        TestOrder o;
        VelaOrderItem *a = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1600, 1500);
        a->set_bl_multiple(2);
        TestOrder::addOption(a, "Motor", "Battery Motor");
        o.process(a);
        QCOMPARE(a->getOptionGroup("Motor")->price(), QStringLiteral("132.00"));
        QCOMPARE(o->reviewData(0).last(), QStringLiteral("Motor : Battery Motor|264.00||44.00|264.00"));

        VelaOrderItem *item = a;
        const QString motorCsv = "V3VelaData/Products/Roller/Extras/Motor.csv";
        if (change == "band B") {
            a->set_bl_color("Charcoal");
        } else if (change == "copy to band B") {
            QCOMPARE(o->addBlind("Lounge"), 2);
            item = o->orderItemsModel()->at(1);
            item->set_bl_width(1600);
            item->set_bl_drop(1500);
            item->set_bl_multiple(2);
            item->set_bl_color("Charcoal");
        } else if (change == "no row") {
            QVERIFY(TestSupport::writeDataFile(motorCsv, "extra,code,default,pricing a,cost a,pricing b,cost b\n"
                                                         "Solva Motor,M1,,price table,Motors,fixed,25\n"));
        } else if (change == "bad cost") {
            QVERIFY(TestSupport::writeDataFile(motorCsv, "extra,code,default,pricing a,cost a,pricing b,cost b\n"
                                                         "Battery Motor,M2,,fixed,abc,,\n"));
        }
        o.process(item);
        QCOMPARE(item->getOptionGroup("Motor")->price(), QString());
        QCOMPARE(item->extras_price(), 0.0);

        const QStringList rows = o->reviewData(reviewed);
        QCOMPARE(rows.last(), QStringLiteral("Motor : Battery Motor||||"));
        QCOMPARE(item->m_optsMargin, 0.0);
        QCOMPARE(item->m_optsTradeCost, 0.0);
        o->sumPartsPrice();
        QCOMPARE(o->optsMargin(), optsMargin);
        QCOMPARE(o->optsTradeCosts(), optsTradeCosts);
    }

    // A "fixed" 12 through rounding to whole units is rounded a second time
    // by the extras pricing and charged 14.00 (15 is charged 17.00): the row
    // shows that, and freezing the price gives no discount against it.
    void optionRoundedTwiceShowsWhatWasCharged_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("row");
        QTest::newRow("12 charged 14.00") << "Fascia Square" << "Fascia : Fascia Square|28.00|||28.00";
        QTest::newRow("15 charged 17.00") << "Fascia Round" << "Fascia : Fascia Round|34.00|||34.00";
    }
    void optionRoundedTwiceShowsWhatWasCharged()
    {
        QFETCH(QString, description);
        QFETCH(QString, row);
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1600, 1500);
        item->set_bl_multiple(2);
        OptionGroup *fascia = TestOrder::addOption(item, "Fascia", description);
        o.process(item);
        QCOMPARE(o->reviewData(0).last(), row);

        o->fixPrices();
        QVERIFY(fascia->manualPrice());
        o.process(item);
        QCOMPARE(fascia->optsCalcMap().value("custDiscVal").toDouble(), 0.0);
        QCOMPARE(o->reviewData(0).last(), row);
    }

    void totals()
    {
        TestOrder o;
        VelaOrderItem *a = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        a->set_bl_multiple(2);
        a->set_calcMap(workedItemMap());
        a->set_item_price(210);
        OptionGroup *motor = TestOrder::addOption(a, "Motor", "Solva Motor", true, 3);
        motor->set_optsCalcMap({{"tradePrice", 25.0}, {"markup", 20.0}});
        a->update_extras_price(90); // 3 x 30
        // Quantity 0 shows as 1 but counts nothing; an excluded item shows
        // but counts nothing.
        VelaOrderItem *none = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        none->set_bl_multiple(0);
        none->set_item_price(50);
        none->set_calcMap({{"tradePrice", 50.0}});
        VelaOrderItem *excluded = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        excluded->set_bl_exclude(true);
        excluded->set_item_price(70);
        excluded->set_calcMap({{"tradePrice", 70.0}});

        QCOMPARE(o->reviewData(1).first(), QStringLiteral("Roller, Acme Blinds, Alpha, White|50.00|||50.00"));
        QCOMPARE(o->reviewData(2).first(), QStringLiteral("Roller, Acme Blinds, Alpha, White|70.00|||70.00"));

        QSignalSpy partsSpy(o.get(), &VelaOrder::partsPriceChanged);
        QSignalSpy optsSpy(o.get(), &VelaOrder::optsMarginChanged);
        // (210 + 90) x 2
        QCOMPARE(o->sumPartsPrice(), 600.0);
        QCOMPARE(o->partsPrice(), 600.0);
        QCOMPARE(o->itemsMargin(), 170.0);     // 2 x 85
        QCOMPARE(o->optsMargin(), 30.0);       // 2 x 3 x 5
        QCOMPARE(o->itemsTradeCosts(), 180.0); // 2 x 90
        QCOMPARE(o->optsTradeCosts(), 150.0);  // 2 x 3 x 25
        QCOMPARE(partsSpy.count(), 1);
        QCOMPARE(optsSpy.count(), 1);
        o->sumPartsPrice();
        QCOMPARE(partsSpy.count(), 1);

        // 50 fitting + 600 parts = 650, less 10% = 585, less 100 deposit.
        o->set_fittingCost(50);
        o->set_discount(10);
        o->set_deposit(100);
        QSignalSpy balanceSpy(o.get(), &VelaOrder::balanceChanged);
        QCOMPARE(o->calcBalance(), 485.0);
        QCOMPARE(o->balance(), 485.0);
        QCOMPARE(balanceSpy.count(), 1);
    }

    void balanceExample()
    {
        // Fitting 50, parts 450, discount 10%, deposit 100: 500 - 50 - 100.
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "", "", "", 1200, 1500);
        item->set_item_price(450);
        o->set_fittingCost(50);
        o->set_discount(10);
        o->set_deposit(100);
        QCOMPARE(o->calcBalance(), 350.0);
    }

    void setCalcDiscount_data()
    {
        QTest::addColumn<QVariantMap>("calc");
        QTest::addColumn<double>("charged");
        QTest::addColumn<QVariant>("discount");

        QTest::newRow("worked item charged 200") << workedItemMap() << 200.0 << QVariant(16.0); // 216 - 200
        QTest::newRow("kept to the cent") << workedItemMap() << 199.999 << QVariant(16.0);
        // Band A: 62.50 x 1.62 = 101.25, quoted rounded as 101.99. Confirming
        // the quoted price is no discount.
        const QVariantMap bandA{{"tradePrice", 62.5}, {"tradeDisc", 10.0}, {"markup", 50.0},
                                {"applyVat", true},   {"vatRate", 20.0},   {"doRound", true}};
        QTest::newRow("quoted price confirmed") << bandA << 101.99 << QVariant(0.0);
        QTest::newRow("rounded quote less 10") << bandA << 91.99 << QVariant(10.0);
        // 12.50 trade less 5%, nothing else: 0.95 x 12.50 = 11.875, quoted
        // to the cent as 11.88. Confirming 11.88 is no discount; against the
        // unrounded 11.875 it would record -0.01.
        const QVariantMap halfCent{{"tradePrice", 12.5}, {"tradeDisc", 5.0}, {"markup", 0.0}, {"doRound", false}};
        QTest::newRow("half-cent quote confirmed") << halfCent << 11.88 << QVariant(0.0);
        QTest::newRow("half-cent quote less 1") << halfCent << 10.88 << QVariant(1.0);
        QTest::newRow("no trade price") << QVariantMap{{"markup", 50.0}} << 20.0 << QVariant();
    }

    void setCalcDiscount()
    {
        QFETCH(QVariantMap, calc);
        QFETCH(double, charged);
        QFETCH(QVariant, discount);
        TestOrder o;
        o->setCalcDiscount(&calc, charged);
        QCOMPARE(calc.value("custDiscVal"), discount);
    }

    void manualBlindPrice()
    {
        // Band B, no rounding: 1000 x 1500 is 55.00 x 2 x 1.2 = 132.00.
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "Charcoal", 1000, 1500);
        o.process(item);
        QCOMPARE(item->item_price(), 132.0);
        o->set_changed(false);

        o->manualBlindPrice("2*60+5");
        QCOMPARE(item->item_price(), 125.0);
        QVERIFY(item->manualPrice());
        QCOMPARE(item->bl_bandOverride(), QStringLiteral(" "));
        QCOMPARE(item->calcMap().value("custDiscVal").toDouble(), 7.0); // 132 - 125
        QCOMPARE(o->blindprice(), QStringLiteral("125.00"));
        QVERIFY(o->changed());
        // A hand-priced item keeps its band and price through processing.
        QCOMPARE(item->bl_band(), QStringLiteral("B"));
        item->set_bl_width(1600);
        o.process(item);
        QCOMPARE(item->bl_band(), QStringLiteral("B"));
        QCOMPARE(item->item_price(), 125.0);
        // The review row: 132.00 quoted, 7.00 off, margin 110 - 55 -
        // 7 / 1.2 = 49.17, net 125.00.
        QCOMPARE(o->reviewData(0).first(), QStringLiteral("Roller, Acme Blinds, Alpha, Charcoal|132.00|7.00|49.17|125.00"));

        // Text that does not evaluate, or to no finite number, changes
        // nothing.
        const QVariantMap calc = item->calcMap();
        o->set_changed(false);
        o->manualBlindPrice("abc");
        o->manualBlindPrice("1/0");
        o->manualBlindPrice("");
        QCOMPARE(item->item_price(), 125.0);
        QCOMPARE(item->calcMap(), calc);
        QVERIFY(!o->changed());

        // The shown price confirmed as it is records no discount.
        VelaOrderItem *rounded = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1200, 1500);
        o.process(rounded);
        QCOMPARE(rounded->item_price(), 101.99);
        o->manualBlindPrice("101.99");
        QVERIFY(rounded->manualPrice());
        QCOMPARE(rounded->calcMap().value("custDiscVal").toDouble(), 0.0);
        QCOMPARE(rounded->bl_band(), QStringLiteral("A"));
    }

    void fixPrices()
    {
        TestOrder o;
        VelaOrderItem *item = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1600, 1500);
        OptionGroup *pelmet = TestOrder::addOption(item, "Pelmet", "Pelmet Wood");
        OptionGroup *chain = TestOrder::addOption(item, "Chain", "Plastic Chain (Default)");
        OptionGroup *empty = TestOrder::addOption(item, "Valance", QString());
        o.process(item);
        QCOMPARE(pelmet->price(), QStringLiteral("20.00"));
        QCOMPARE(chain->price(), QString());

        o->fixPrices();
        QVERIFY(item->manualPrice());
        QVERIFY(pelmet->manualPrice());
        QVERIFY(!chain->manualPrice());
        QVERIFY(!empty->manualPrice());

        // A catalogue change no longer moves a frozen price.
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Extras/Pelmet.csv",
                                           "Extra,Pricing A,Cost A\nPelmet Wood,fixed,99\n"));
        QVERIFY(TestSupport::writeDataFile("V3VelaData/Products/Roller/Prices/A.csv", "mm,5000\n5000,1.00\n"));
        o.process(item);
        QCOMPARE(item->item_price(), 121.99);
        QCOMPARE(pelmet->price(), QStringLiteral("20.00"));
        QCOMPARE(item->extras_price(), 20.0);
        QCOMPARE(o->blindpriceex(), QStringLiteral("141.99"));
    }

    // The review of a two-item order as the capture screen builds it.
    void twoItemOrder()
    {
        TestOrder o;
        // Roller Alpha White 1600 x 1500 twice: band A, 75.00 trade.
        // Trade after 10% = 67.50, sold at 50% = 101.25, with VAT 121.50,
        // rounded 121.99; margin 101.25 - 67.50 = 33.75.
        VelaOrderItem *a = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1600, 1500);
        a->set_bl_multiple(2);
        TestOrder::addOption(a, "Pelmet", "Pelmet Wood");       // 20.00 trade and price, no margin
        TestOrder::addOption(a, "Finish", "Gloss", true, 3);     // 10% of the item: see below
        // blindco Epsilon Rose 1800 x 2200: band B, 102.00 trade, sold at
        // 100% = 204.00, with VAT 244.80; margin 102.00.
        VelaOrderItem *b = o.addItem("Roller", "blindco", "Epsilon", "Rose", 1800, 2200);
        b->set_bl_controls("Chain Right");
        o.process(a);
        o.process(b);
        // Typed down to 230.00: 14.80 off, margin 102 - 14.80 / 1.2 = 89.67.
        o->manualBlindPrice("230");

        // Gloss: the item's map with 10% of its trade (7.50): trade 6.75,
        // sold 10.125, with VAT 12.15, rounded 12.99; margin 3.375 = 3.38.
        // 3 per item, 6 in all.
        QCOMPARE(o->reviewData(0), QStringList({"Roller, Acme Blinds, Alpha, White|243.98||67.50|243.98",
                                                 "Control: Chain Left",
                                                 "Pelmet : Pelmet Wood|40.00|||40.00",
                                                 "Finish : Gloss  x 3|77.94||20.28|77.94"}));
        QCOMPARE(o->reviewData(1), QStringList({"Roller, blindco, Epsilon, Rose|244.80|14.80|89.67|230.00",
                                                 "Control: Chain Right"}));

        // Parts: (121.99 + 20 + 3 x 12.99) x 2 + 230.
        QCOMPARE(o->sumPartsPrice(), 591.92);
        QCOMPARE(o->itemsMargin(), 2 * 33.75 + (204.0 - 102.0 - 14.8 / 1.2));
        QCOMPARE(o->optsMargin(), 2 * 3 * 3.38);
        QCOMPARE(o->itemsTradeCosts(), 2 * 67.5 + 102.0);
        QCOMPARE(o->optsTradeCosts(), 2 * (20.0 + 3 * 6.75));
        QCOMPARE(o->balance(), 591.92);
    }

    // Saved and loaded through the order file, the order reviews the same
    // and re-prices to the same figures from the catalogue.
    void saveReloadReprice()
    {
        auto optionMaps = [](VelaOrderItem *item) {
            QMap<QString, QVariant> maps;
            for (OptionGroup *g : item->optionGroups()) {
                if (!g->description().isEmpty())
                    maps.insert(g->optionGroup() + ": " + g->description() + " " + g->price(), g->optsCalcMap());
            }
            return maps;
        };
        QStringList rows0, rows1;
        QVariantMap calc0, calc1;
        QMap<QString, QVariant> options0;
        double parts = 0;
        double price0 = 0;
        {
            TestOrder o;
            o->set_orderID("RT-1");
            // The groups come from the catalogue with their defaults, as on
            // the capture screen.
            VelaOrderItem *a = o.addItem("Roller", "Acme Blinds", "Alpha", "White", 1600, 1500);
            a->set_bl_multiple(2);
            o->loadOptions();
            o->optionSelected("Pelmet", "Pelmet Wood", 0);
            o->optionSelected("Motor", "Battery Motor", 0);
            o->optionSelected("Finish", "Gloss", 0);
            a->getOptionGroup("Finish")->set_multiple(3);
            o->optionSelected("Fascia", "Fascia Square", 0);
            VelaOrderItem *b = o.addItem("Roller", "Acme Blinds", "Gamma Blackout", "Black", 2345, 1234);
            o->loadOptions();
            o.process(a);
            o.process(b);
            o->manualBlindPrice("100");
            QCOMPARE(a->getOptionGroup("Motor")->price(), QStringLiteral("132.00"));
            QCOMPARE(a->getOptionGroup("Fascia")->price(), QStringLiteral("14.00"));
            rows0 = o->reviewData(0);
            rows1 = o->reviewData(1);
            calc0 = a->calcMap();
            calc1 = b->calcMap();
            options0 = optionMaps(a);
            parts = o->partsPrice();
            price0 = a->item_price();
            QVERIFY(parts > 0);
            o->set_changed(true);
            QVERIFY(o->saveOrder(0));
        }
        QVERIFY(QFileInfo::exists(Utils::ordersFolder + "RT-1"));

        TestOrder o;
        QVERIFY(o->loadOrder("RT-1", VelaOrder::InProgress, false));
        QCOMPARE(o->orderItemsModel()->count(), 2);
        VelaOrderItem *a = o->orderItemsModel()->at(0);
        VelaOrderItem *b = o->orderItemsModel()->at(1);
        QCOMPARE(a->calcMap(), calc0);
        QCOMPARE(b->calcMap(), calc1);
        QCOMPARE(optionMaps(a), options0);
        QCOMPARE(o->reviewData(0), rows0);
        QCOMPARE(o->reviewData(1), rows1);

        o->recalcPrices();
        QCOMPARE(a->item_price(), price0);
        QCOMPARE(b->item_price(), 100.0);
        QVERIFY(b->manualPrice());
        QCOMPARE(a->calcMap(), calc0);
        QCOMPARE(optionMaps(a), options0);
        QCOMPARE(o->reviewData(0), rows0);
        QCOMPARE(o->reviewData(1), rows1);
        QCOMPARE(o->partsPrice(), parts);
    }

    // A figure of an order from elsewhere that is no finite number ("nan",
    // "inf" and a figure beyond a double parse as numbers) counts as if the
    // order did not give it: every figure shown, loaded and re-priced, is
    // the one of the same order without that key.
    void figuresThatAreNoNumber_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        const QStringList paths{
            "fitting", "partsPrice", "discount", "deposit", "finalPrice", "payments/0/a", "payments/1/a",
            "items/0/item_price", "items/0/extras_price", "items/0/mult",
            "items/0/calc/tradePrice", "items/0/calc/tradeDisc", "items/0/calc/markup", "items/0/calc/vatRate",
            "items/0/calc/custDiscVal",
            "items/0/options/0/mult", "items/0/options/0/calc/tradePrice", "items/0/options/0/calc/tradeDisc",
            "items/0/options/0/calc/markup", "items/0/options/0/calc/custDiscVal",
            "items/0/options/1/price", "items/0/options/1/calc/tradePrice", "items/0/options/1/calc/markup",
            "items/0/options/2/price",
            "items/1/calc/tradePrice", "items/1/calc/markup", "items/1/calc/tradeDisc"};
        for (const QString &path : paths) {
            for (const char *text : {"nan", "NaN", "inf", "-inf", "Infinity", "1e400"})
                QTest::newRow(qPrintable(path + QLatin1Char(' ') + QLatin1String(text))) << path << QString(text);
        }
    }

    void figuresThatAreNoNumber()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        const QJsonObject doc =
            QJsonDocument::fromJson(TestSupport::readFile(TestSupport::dataPath("orders/figures_order.json"))).object();
        QVERIFY(!doc.isEmpty());
        const QStringList keys = path.split(QLatin1Char('/'));
        const QJsonObject bad = withValueAt(doc, keys, text).toObject();
        const QJsonObject without = withValueAt(doc, keys, QJsonValue(QJsonValue::Undefined)).toObject();
        QVERIFY(bad != doc && without != doc);

        const QStringList shown = figuresOfDocument(bad);
        for (const QString &figure : shown) {
            QVERIFY2(!figure.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                         && !figure.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                     qPrintable(figure));
        }
        QCOMPARE(shown, figuresOfDocument(without));
    }

    // Figures that each fit a double but whose products or sums do not:
    // every figure shown is still a number.
    void figuresBeyondADoubleWorkedOut_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("item price of two") << QStringList{"items/0/item_price=1e308", "items/0/man_price=true"};
        QTest::newRow("item and extras price")
            << QStringList{"items/0/item_price=1.5e308", "items/0/extras_price=1.5e308", "items/0/man_price=true"};
        QTest::newRow("items of the order")
            << QStringList{"items/0/item_price=1e308", "items/1/item_price=1e308", "items/0/mult=1",
                           "items/0/man_price=true", "items/1/man_price=true"};
        QTest::newRow("trade price and markup") << QStringList{"items/1/calc/tradePrice=1e308", "items/1/calc/markup=1e308"};
        QTest::newRow("item VAT rate") << QStringList{"items/1/calc/tradePrice=1e300", "items/1/calc/applyVat=true",
                                                      "items/1/calc/vatRate=1e300"};
        QTest::newRow("option trade price of six")
            << QStringList{"items/0/options/0/calc/tradePrice=1e308", "items/0/options/0/calc/markup=50"};
        QTest::newRow("option discount of six") << QStringList{"items/0/options/0/calc/custDiscVal=-1e308"};
        QTest::newRow("customer discounts") << QStringList{"items/0/calc/custDiscVal=1e308",
                                                           "items/0/options/0/calc/custDiscVal=1e308"};
        QTest::newRow("hand price of two") << QStringList{"items/0/options/1/price=1e308"};
        QTest::newRow("typed price of two") << QStringList{"items/0/options/2/price=1e308"};
        QTest::newRow("payments") << QStringList{"payments/0/a=1.7e308", "payments/1/a=1.7e308"};
        QTest::newRow("fitting and deposit") << QStringList{"fitting=1.7e308", "deposit=-1.7e308"};
    }

    void figuresBeyondADoubleWorkedOut()
    {
        QFETCH(QStringList, settings);
        QJsonObject doc =
            QJsonDocument::fromJson(TestSupport::readFile(TestSupport::dataPath("orders/figures_order.json"))).object();
        for (const QString &setting : settings) {
            const QString value = setting.section(QLatin1Char('='), 1);
            const QJsonValue json = value == QLatin1String("true") ? QJsonValue(true) : QJsonValue(value);
            doc = withValueAt(doc, setting.section(QLatin1Char('='), 0, 0).split(QLatin1Char('/')), json).toObject();
        }
        const QStringList shown = figuresOfDocument(doc);
        QVERIFY(shown.size() > 2);
        for (const QString &figure : shown) {
            QVERIFY2(!figure.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                         && !figure.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                     qPrintable(figure));
        }
    }

    // The same order with all its figures as written reads them all.
    void figuresOfTheOrderAsWritten()
    {
        const QJsonObject doc =
            QJsonDocument::fromJson(TestSupport::readFile(TestSupport::dataPath("orders/figures_order.json"))).object();
        const QStringList shown = figuresOfDocument(doc);
        QVERIFY2(shown.contains("loaded paid=70"), qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains("loaded item 0 extras_price=42.5"), qPrintable(shown.join('\n')));
        // 216 x 2 less 6 off; the motor 3 x 2 at 30 less 1.50 off each
        // (margin 30 - 25 - 1.50), the cord 2 at its typed 4.00.
        QVERIFY2(shown.contains("loaded item 0 Roller, Acme Blinds, Alpha, White|432.00|6.00|170.00|420.00"),
                 qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains("loaded item 0 Motor : Solva Motor  x 3|180.00|1.50|21.00|171.00"),
                 qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains("loaded item 0 Cord : Brass|8.00|||8.00"), qPrintable(shown.join('\n')));
        // Trade 80 sold at 50% markup, from the stored map also once
        // re-priced: the catalogue has no band for it.
        QVERIFY2(shown.contains("loaded item 1 Shutter, Elsewhere, Oak, Natural|120.00||40.00|120.00"),
                 qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains("re-priced item 1 item_price=120"), qPrintable(shown.join('\n')));
    }
};

VELA_TEST_MAIN(TestTotals)
#include "tst_totals.moc"
