// Saves of an order keep each item's saved form and write again only the
// items that changed. Whatever changed (through a setter, with the signals
// blocked, in a plain field, in the item's own object, in its option groups,
// in the catalogue behind its product), the file must hold exactly what a
// save built from scratch writes: every item written again and the whole
// document serialised by Qt's writer. The order totals, which keep each
// item's unit figures likewise, must match totals worked out from scratch.
#include "testorder.h"

#include "appsettings.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalBlocker>

#include <functional>

namespace {

const QString roller = QStringLiteral("Roller");
const QString acme = QStringLiteral("Acme Blinds");

using Change = std::function<void(TestOrder &)>;

VelaOrderItem *itemAt(TestOrder &o, int row)
{
    return o->orderItemsModel()->at(row);
}

// A priced order of four items in two rooms with options, saved once.
void fillOrder(TestOrder &o)
{
    o->set_orderID(QStringLiteral("240601-ab-1"));
    o->set_custName(QStringLiteral("Ann Smith"));
    o->set_custAddress(QStringLiteral("Ann Smith\n1 High Street\nTown"));
    const int widths[] = {1200, 1500, 900, 2000};
    for (int i = 0; i < 4; ++i) {
        VelaOrderItem *item = o.addItem(roller, acme, QStringLiteral("Alpha"), QStringLiteral("White"), widths[i], 1500);
        item->set_room(i < 2 ? QStringLiteral("Lounge") : QStringLiteral("Hall"));
        TestOrder::addOption(item, QStringLiteral("Chain"), QStringLiteral("Metal Chain"));
        TestOrder::addOption(item, QStringLiteral("Fascia"), QStringLiteral("Fascia Round"));
        OptionGroup *finish = TestOrder::addOption(item, QStringLiteral("Finish"), QStringLiteral("Gloss"), true, 2);
        finish->addCode(QStringLiteral("GL"), QStringLiteral("Gloss"));
        o.process(item);
    }
}

// What a save of the order from scratch writes: the header as the save
// left it, every item and option group written again into copies of their
// objects (as before anything was kept), and the whole document serialised
// at once.
QByteArray fromScratch(TestOrder &o)
{
    QJsonObject doc = o->json();
    QJsonArray items;
    for (VelaOrderItem *item : o->orderItemsModel()->toList()) {
        QJsonObject object = item->json;
        item->write(object);
        if (!item->calcMap().isEmpty())
            object.insert(QStringLiteral("calc"), QJsonObject::fromVariantMap(item->calcMap()));
        if (!item->dataMap().isEmpty())
            object.insert(QStringLiteral("data"), QJsonObject::fromVariantMap(item->dataMap()));
        QJsonArray options;
        for (OptionGroup *g : item->optionGroups()) {
            QJsonObject option;
            if (!g->write(option))
                continue;
            if (!g->optsCalcMap().isEmpty())
                option.insert(QStringLiteral("calc"), QJsonObject::fromVariantMap(g->optsCalcMap()));
            options.append(option);
        }
        object.insert(QStringLiteral("options"), options);
        items.append(object);
    }
    if (items.isEmpty())
        doc.remove(QStringLiteral("items"));
    else
        doc.insert(QStringLiteral("items"), items);
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QByteArray fileOf(TestOrder &o)
{
    return TestSupport::readFile(Utils::ordersFolder + o->orderID());
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestOrderSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Utils::init(); }

    void init()
    {
        Utils::settings->clear();
        Utils::settings->setValue(QStringLiteral("fixMissingCodes"), false);
        QVERIFY(TestSupport::freshCatalogue());
    }

    void savedFileIsTheWholeDocument_data()
    {
        QTest::addColumn<Change>("change");

        QTest::newRow("nothing changed") << Change([](TestOrder &) {});
        QTest::newRow("header field") << Change([](TestOrder &o) { o->set_jobNotes(QStringLiteral("Ladder needed")); });
        QTest::newRow("width of one item") << Change([](TestOrder &o) {
            itemAt(o, 2)->set_bl_width(1333);
            o.process(itemAt(o, 2));
        });
        QTest::newRow("option chosen with signals blocked") << Change([](TestOrder &o) {
            OptionGroup *g = itemAt(o, 1)->getOptionGroup(QStringLiteral("Chain"));
            const QSignalBlocker quiet(g);
            g->set_description(QStringLiteral("Plastic Chain"));
        });
        QTest::newRow("item setter with signals blocked") << Change([](TestOrder &o) {
            const QSignalBlocker quiet(itemAt(o, 0));
            itemAt(o, 0)->set_bl_notes(QStringLiteral("Quietly noted"));
        });
        QTest::newRow("option code set directly") << Change([](TestOrder &o) {
            itemAt(o, 3)->getOptionGroup(QStringLiteral("Fascia"))->m_optionCode = QStringLiteral("FR-9");
        });
        QTest::newRow("code table of a group without a code") << Change([](TestOrder &o) {
            OptionGroup *g = itemAt(o, 0)->getOptionGroup(QStringLiteral("Chain"));
            g->m_optionCode.clear();
            g->addCode(QStringLiteral("MC-1"), QStringLiteral("Metal Chain"));
        });
        QTest::newRow("range codes set directly") << Change([](TestOrder &o) {
            itemAt(o, 1)->btypeCode = QStringLiteral("ZZ");
            itemAt(o, 1)->fabricCode = QStringLiteral("QQQ");
            itemAt(o, 2)->turn = !itemAt(o, 2)->turn;
        });
        QTest::newRow("item ID set directly") << Change([](TestOrder &o) { itemAt(o, 0)->itemID = 42; });
        QTest::newRow("item's own object") << Change([](TestOrder &o) {
            itemAt(o, 2)->json.insert(QStringLiteral("fitterNote"), QStringLiteral("from another tool"));
        });
        QTest::newRow("option calculation map") << Change([](TestOrder &o) {
            OptionGroup *g = itemAt(o, 3)->getOptionGroup(QStringLiteral("Finish"));
            QVariantMap calc = g->optsCalcMap();
            calc.insert(QStringLiteral("custDiscVal"), 1.5);
            g->set_optsCalcMap(calc);
        });
        QTest::newRow("option group added") << Change([](TestOrder &o) {
            TestOrder::addOption(itemAt(o, 1), QStringLiteral("Tassel"), QStringLiteral("Wooden Tassel"));
        });
        QTest::newRow("option group taken out") << Change([](TestOrder &o) { itemAt(o, 0)->m_optionsModel->remove(0); });
        QTest::newRow("option groups reordered") << Change([](TestOrder &o) { itemAt(o, 2)->m_optionsModel->move(0, 2); });
        QTest::newRow("item copied from another") << Change([](TestOrder &o) { itemAt(o, 3)->copyFrom(*itemAt(o, 0)); });
        QTest::newRow("item cleared silently") << Change([](TestOrder &o) { itemAt(o, 1)->clearFrom(0); });
        QTest::newRow("item removed") << Change([](TestOrder &o) { o->orderItemsModel()->remove(1); });
        QTest::newRow("item added") << Change([](TestOrder &o) {
            VelaOrderItem *item = o.addItem(roller, acme, QStringLiteral("Beta"), QStringLiteral("Sand"), 1000, 1200);
            o.process(item);
        });
        QTest::newRow("room renamed") << Change([](TestOrder &o) {
            o->changeRoomName(QStringLiteral("Lounge"), QStringLiteral("Living room"));
        });
        QTest::newRow("order re-priced") << Change([](TestOrder &o) {
            Utils::settings->setValue(QStringLiteral("vr_d"), 5);
            o->recalcPrices();
        });
        QTest::newRow("prices fixed") << Change([](TestOrder &o) { o->fixPrices(); });
        QTest::newRow("product became a partner product") << Change([](TestOrder &o) {
            // The partner catalogue now has a folder for it: the file names
            // the product with its partner prefix.
            QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/Vela Partners/Products/__Roller")));
            Q_UNUSED(o)
        });
    }

    void savedFileIsTheWholeDocument()
    {
        QFETCH(Change, change);
        TestOrder o;
        fillOrder(o);
        o->set_changed(true);
        QVERIFY(o->saveOrder(0));
        QCOMPARE(fileOf(o), fromScratch(o));

        change(o);
        o->set_changed(true);
        QVERIFY(o->saveOrder(0));
        const QByteArray saved = fileOf(o);
        QCOMPARE(saved, QJsonDocument(o->json()).toJson(QJsonDocument::Compact));
        QCOMPARE(saved, fromScratch(o));

        // A second save of the same state writes the same bytes.
        o->set_changed(true);
        QVERIFY(o->saveOrder(0));
        QCOMPARE(fileOf(o), saved);
    }

    // An order read from a file (with keys this version does not model)
    // and edited is saved as a save from scratch would write it.
    void loadedOrderSavedAfterAnEdit_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("golden order") << QStringLiteral("orders/golden_order.json");
        QTest::newRow("posting order") << QStringLiteral("posting/orders/B-2");
    }

    void loadedOrderSavedAfterAnEdit()
    {
        QFETCH(QString, fixture);
        QJsonObject doc = QJsonDocument::fromJson(TestSupport::readFile(TestSupport::dataPath(fixture))).object();
        QVERIFY(!doc.isEmpty());
        doc.insert(QStringLiteral("orderID"), QStringLiteral("loaded-1"));
        QVERIFY(TestSupport::writeFile(Utils::ordersFolder + QStringLiteral("loaded-1"),
                                       QJsonDocument(doc).toJson(QJsonDocument::Compact)));
        TestOrder o;
        QVERIFY(o->loadOrder(QStringLiteral("loaded-1"), VelaOrder::InProgress, false));
        QVERIFY(o->orderItemsModel()->count() > 0);
        o->set_changed(true);
        QVERIFY(o->saveOrder(0));
        QCOMPARE(fileOf(o), fromScratch(o));

        VelaOrderItem *last = itemAt(o, o->orderItemsModel()->count() - 1);
        last->set_bl_drop(last->bl_drop() + 7);
        o->set_changed(true);
        QVERIFY(o->saveOrder(0));
        QCOMPARE(fileOf(o), fromScratch(o));
    }

    // The totals refresh only the items whose prices changed; they must be
    // the totals of every item worked out again.
    void totalsFollowEdits_data()
    {
        QTest::addColumn<Change>("change");

        QTest::newRow("hand price") << Change([](TestOrder &o) {
            o->setCurrentOrderItem(itemAt(o, 1));
            o->manualBlindPrice(QStringLiteral("150"));
        });
        QTest::newRow("quantity") << Change([](TestOrder &o) { itemAt(o, 2)->set_bl_multiple(3); });
        QTest::newRow("excluded item") << Change([](TestOrder &o) { itemAt(o, 0)->set_bl_exclude(true); });
        QTest::newRow("option discount with signals blocked") << Change([](TestOrder &o) {
            OptionGroup *g = itemAt(o, 3)->getOptionGroup(QStringLiteral("Fascia"));
            QVariantMap calc = g->optsCalcMap();
            calc.insert(QStringLiteral("custDiscVal"), 2.0);
            const QSignalBlocker quiet(g);
            g->set_optsCalcMap(calc);
        });
        QTest::newRow("option quantity") << Change([](TestOrder &o) {
            itemAt(o, 0)->getOptionGroup(QStringLiteral("Finish"))->set_multiple(4);
        });
        QTest::newRow("item re-priced") << Change([](TestOrder &o) {
            itemAt(o, 1)->set_bl_width(2300);
            o.process(itemAt(o, 1));
        });
        QTest::newRow("item removed") << Change([](TestOrder &o) { o->orderItemsModel()->remove(2); });
        QTest::newRow("item copied from another") << Change([](TestOrder &o) { itemAt(o, 2)->copyFrom(*itemAt(o, 3)); });
    }

    void totalsFollowEdits()
    {
        QFETCH(Change, change);
        TestOrder o;
        fillOrder(o);
        o->calcBalance();
        change(o);
        o->calcBalance();
        const QList<double> kept{o->partsPrice(), o->itemsMargin(), o->optsMargin(), o->itemsTradeCosts(),
                                 o->optsTradeCosts(), o->balance()};

        // The review rows work out the figures of their item every time.
        for (int row = 0; row < o->orderItemsModel()->count(); ++row)
            QVERIFY(!o->reviewData(row).isEmpty());
        o->calcBalance();
        const QList<double> scratch{o->partsPrice(), o->itemsMargin(), o->optsMargin(), o->itemsTradeCosts(),
                                    o->optsTradeCosts(), o->balance()};
        QCOMPARE(kept, scratch);
    }
};

VELA_TEST_MAIN(TestOrderSaves)
#include "tst_ordersaves.moc"
