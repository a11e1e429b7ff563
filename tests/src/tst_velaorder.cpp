/*
 * Checks an order object that holds blinds grouped by room: its property setters, clearing, model
 * set-up, room operations, copying, loading from JSON and the sorted, filtered view. Qt Test runs
 * init() before and cleanup() after each test or data row, so each run starts from cleared
 * settings, a fresh order and models owned by a separate object. The tests drive the order through
 * its public calls, then compare the rooms list, the list for the current room, the current item
 * and the signals counted by spies. Teardown has a set order: testers, order, models' owner, then
 * a flush of deferred deletes.
 */
#include "appsettings.h"
#include "ordersortfilterproxymodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One spy on every notify signal of an object.
struct AllSignals
{
    // Walks the meta-object from propertyOffset(), so properties inherited from QObject, such as
    // objectName, are left out. Spies count from construction on, so build this before the call
    // under test.
    explicit AllSignals(QObject *o)
    {
        const QMetaObject *mo = o->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (!p.hasNotifySignal())
                continue;
            // The name is added only together with its spy, after the check above, so index i
            // means the same property in both containers. fired() relies on that.
            names.append(QString::fromLatin1(p.name()));
            // The string constructor of QSignalSpy wants the form that the SIGNAL() macro
            // produces, which is the signature with "2" in front. Without the prefix the spy would
            // not connect.
            spies.emplace_back(std::make_unique<QSignalSpy>(o, QByteArray("2") + p.notifySignal().methodSignature()));
        }
    }
    // Names of the properties that notified, each with its count.
    QStringList fired() const
    {
        // A property custName that notified once becomes "custNamex1". Silence gives an empty
        // list, so a failed comparison with QStringList() points at a property that notified.
        QStringList out;
        for (size_t i = 0; i < spies.size(); ++i)
            if (spies[i]->count() > 0)
                out << QStringLiteral("%1x%2").arg(names.at(int(i))).arg(spies[i]->count());
        return out;
    }
    // Sets the counts back to zero but keeps the spies connected, so counting goes on from here.
    void reset()
    {
        for (auto &s : spies)
            s->clear();
    }
    QStringList names;
    // QSignalSpy can't be copied or moved, so the vector holds pointers and may grow without
    // disturbing live connections.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// Carries out pending deleteLater() calls at once. A plain processEvents() can leave deferred
// deletes waiting, so they are sent by type first; otherwise a QPointer check could still see an
// object that is due to go.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Reads the rooms list in model order, so callers compare the position of each room as well as its
// name.
QStringList rooms(const VelaOrder &order)
{
    QStringList out;
    for (const QVariant &v : order.roomsModel()->list())
        out << v.toString();
    return out;
}

} // namespace

class TestVelaOrder : public QObject
{
    Q_OBJECT

    // A fresh order with its models for every test, and model testers on
    // every one of them.
    std::unique_ptr<QObject> m_modelParent;
    // Declared after the models' owner and before the testers. Members are destroyed in reverse,
    // so even without cleanup() the testers would go first, then the order, then the owner.
    std::unique_ptr<VelaOrder> m_order;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;

    VelaOrder *order() { return m_order.get(); }

    // Rows count from 0 within the room now shown, while an item's own indexInRoom() counts from
    // 1: roomItem(0) carries number 1. The pointer depends on the current room, so the same row
    // can mean another item after a room switch.
    VelaOrderItem *roomItem(int row) { return order()->roomItemsModel()->at(row); }

private slots:
    // Runs once, ahead of the first init(), which already uses Utils::settings.
    void initTestCase()
    {
        Utils::init();
    }

    void init()
    {
        // Drops keys that an earlier test wrote, such as ignoreFailWarnings. It has to come before
        // the order is built, because the constructor reads settings, as constructorDefaults
        // shows.
        Utils::settings->clear();
        // The account's lists that the selection chain fills the combos from.
        Utils::settings->setValue(QStringLiteral("msr_sl"), QStringLiteral("Recess,Exact"));
        Utils::settings->setValue(QStringLiteral("cntlr_sl"), QStringLiteral("Chain"));
        Utils::settings->setValue(QStringLiteral("cntlv_sl"), QStringLiteral("Chain"));
        Utils::settings->setValue(QStringLiteral("fix_sl"), QStringLiteral("Top fix"));
        m_modelParent = std::make_unique<QObject>();
        m_order = std::make_unique<VelaOrder>();
        // Runs before the testers and combo lists below, which need the models to exist. No QML
        // engine is passed; createModelsPublishesContextProperties covers that case. The owner is
        // a separate object, so the lists don't die with the order.
        m_order->createModels(nullptr, m_modelParent.get());
        m_testers.clear();
        // In this mode a breach of the item model rules, for example a wrong row count during an
        // insert, fails the running test. Each test that adds or removes blinds therefore checks
        // the models' signalling too.
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m_order->orderItemsModel(), mode));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m_order->roomItemsModel(), mode));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m_order->roomsModel(), mode));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m_order->orderItemsProxyModel(), mode));
        // Short lists with one real choice each, so "top element" is that choice.
        m_order->measureTypeCBModel()->set_comboList({QString(), QStringLiteral("Recess"), QStringLiteral("add...")});
        // The blank first row is not meant to count as a choice: firstItemOfARoom expects a new
        // blind to start with Chain, not with an empty value.
        m_order->controlsCBModel()->set_comboList({QString(), QStringLiteral("Chain")});
        m_order->fixtypeCBModel()->set_comboList({QStringLiteral("Top fix")});
    }

    // The testers watch the models, so they go while the models are still there. The flush comes
    // last, to finish deletions that the earlier steps may have queued before the next test
    // starts.
    void cleanup()
    {
        m_testers.clear();
        m_order.reset();
        m_modelParent.reset();
        flushDeletes();
    }

    // Pins the interface that QML sees: 50 own properties, with custAddress first and currentItem
    // last. Adding or removing a property, or changing which one stands at either end, means
    // updating these numbers and names.
    void declaredShape()
    {
        const QMetaObject *mo = &VelaOrder::staticMetaObject;
        QCOMPARE(mo->propertyCount() - mo->propertyOffset(), 50);
        QCOMPARE(QString::fromLatin1(mo->property(mo->propertyOffset()).name()), QStringLiteral("custAddress"));
        QCOMPARE(QString::fromLatin1(mo->property(mo->propertyCount() - 1).name()), QStringLiteral("currentItem"));
        // Every property notifies, including the document and the account,
        // which change at run time.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            QVERIFY2(mo->property(i).hasNotifySignal(), mo->property(i).name());
        // keyToValue() returns -1 for an unknown key, so these checks catch a renamed state as
        // well as a renumbered one.
        const QMetaEnum states = QMetaEnum::fromType<VelaOrder::OrderState>();
        QCOMPARE(states.keyCount(), 9);
        QCOMPARE(states.keyToValue("ForPosting"), 3);
        QCOMPARE(states.keyToValue("ToSupplier"), 8);
        QCOMPARE(VelaOrder::stateDisplayNames,
                 QStringList({"", "Received", "In Progress", "Queued for sending", "Sent", "Queued for sending"}));
        // Read-only for QML.
        QVERIFY(!order()->setProperty("orderID", QStringLiteral("x")));
        // setProperty() returns false for a declared property without a writer. That keeps orderID
        // read-only here, although C++ can still call set_orderID(); bdaccnt has a writer and
        // takes the value.
        QVERIFY(order()->setProperty("bdaccnt", QStringLiteral("Trade")));
        QCOMPARE(order()->bdaccnt(), QStringLiteral("Trade"));
    }

    void constructorDefaults()
    {
        Utils::settings->setValue(QStringLiteral("fit_d"), QStringLiteral("25.5"));
        Utils::settings->setValue(QStringLiteral("qprc_b"), QStringLiteral("true"));
        // A local order is needed because the one from init() was built before these two settings
        // were written. The text "25.5" must come out as the number 25.5. createModels() is not
        // called on it, so the null and -1 results below also show what the getters return without
        // models.
        VelaOrder o;
        QCOMPARE(o.apmins(), 30);
        QVERIFY(o.sendEmailToCustomer());
        QCOMPARE(o.fittingCost(), 25.5);
        QVERIFY(o.perItemPrice());
        QVERIFY(o.perItemDiscShow());
        QCOMPARE(o.productCBModel()->name(), QStringLiteral("product"));
        QCOMPARE(o.supplierCBModel()->name(), QStringLiteral("supplier"));
        QCOMPARE(o.rangeCBModel()->name(), QStringLiteral("range"));
        QCOMPARE(o.colourCBModel()->name(), QStringLiteral("colour"));
        QVERIFY(o.getVelaOrderItem() == nullptr);
        QVERIFY(o.getOptionsProxyModel() == nullptr);
        QVERIFY(o.getOption(0) == nullptr);
        QCOMPARE(o.indexInRoom(), -1);
    }

    // Both forms of clear() run on an order that is already empty. A reset that notified without
    // comparing old and new values would show up here by property name.
    void clearOnClearOrderEmitsNothing()
    {
        AllSignals all(order());
        order()->clear();
        order()->clear(true);
        QCOMPARE(all.fired(), QStringList());
    }

    // Each value must differ from what a fresh order holds, because the first call is expected to
    // report a change. For example, apmins starts at 30, so the row uses 45.
    void setterNotifiesOnce_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("custName") << QByteArray("custName") << QVariant(QStringLiteral("Ann Lee"));
        QTest::newRow("discount") << QByteArray("discount") << QVariant(5.0);
        QTest::newRow("apmins") << QByteArray("apmins") << QVariant(45);
        QTest::newRow("confirmed") << QByteArray("confirmed") << QVariant(true);
        QTest::newRow("appointment") << QByteArray("appointment")
                                     << QVariant(QDateTime(QDate(2026, 3, 4), QTime(10, 30)));
        QTest::newRow("properties") << QByteArray("properties")
                                    << QVariant(QVariantMap{{"a", 1}, {"b", QStringLiteral("x")}});
        QTest::newRow("manOrderID") << QByteArray("manOrderID") << QVariant(QStringLiteral("PO-7"));
        QTest::newRow("bdaccnt") << QByteArray("bdaccnt") << QVariant(QStringLiteral("Trade"));
    }

    void setterNotifiesOnce()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        const QMetaObject *mo = order()->metaObject();
        const QMetaProperty prop = mo->property(mo->indexOfProperty(name));
        QSignalSpy spy(order(), QByteArray("2") + prop.notifySignal().methodSignature());
        const QByteArray slot = "set_" + name;
        // The setter is looked up by name: custName of type QString gives "set_custName(QString)".
        // normalizedSignature() brings it to the form moc stores. A setter that is not known to
        // the meta-object yields -1 and fails the next check.
        const int slotIndex = mo->indexOfMethod(
            QMetaObject::normalizedSignature(slot + "(" + prop.typeName() + ")").constData());
        QVERIFY2(slotIndex >= 0, slot.constData());
        const QMetaMethod method = mo->method(slotIndex);
        QVariant arg = value;
        // QGenericArgument passes a bare pointer, so the variant must hold exactly the property's
        // type. Without the conversion the setter could read memory of another type.
        QVERIFY(arg.convert(prop.userType()));
        // The first pass stores a new value and must return true; the second passes the same value
        // and must return false. The result starts as the opposite of what is expected, so a call
        // that never wrote it would fail.
        for (bool expected : {true, false}) {
            bool changed = !expected;
            QVERIFY(method.invoke(order(), Qt::DirectConnection, Q_RETURN_ARG(bool, changed),
                                  QGenericArgument(prop.typeName(), arg.constData())));
            QCOMPARE(changed, expected);
        }
        QCOMPARE(spy.count(), 1);
        // The signal carries the new value.
        QCOMPARE(spy.at(0).at(0), arg);
        QCOMPARE(prop.read(order()), arg);
    }

    // NaN is unequal to everything, itself included, so a setter that compares old and new sees a
    // change each time. Two identical calls therefore give two true results and two signals.
    void doubleSetterTreatsNaNAsChange()
    {
        QSignalSpy spy(order(), &VelaOrder::depositChanged);
        QVERIFY(order()->set_deposit(std::nan("")));
        QVERIFY(order()->set_deposit(std::nan("")));
        QCOMPARE(spy.count(), 2);
    }

    // The fields checked below first get a value other than their cleared one, since a field still
    // at its default would pass even if clear() missed it. For example, apmins goes from 30 to 60
    // and back to 30. read() comes first, so what it loads can't overwrite the values set after
    // it.
    void clearResetsEveryField()
    {
        VelaOrder &o = *order();
        // The tracking fields come from a document.
        o.read(QJsonObject{{"kvid", "kv"}, {"staffID", 4}});
        o.set_custName(QStringLiteral("Ann"));
        o.set_custAddress(QStringLiteral("1 High St"));
        o.set_discount(10);
        o.set_deposit(50);
        o.set_paytype(QStringLiteral("Card"));
        o.set_balance(120);
        o.set_manOrderID(QStringLiteral("PO-7"));
        o.set_properties({{"k", 1}});
        o.set_bdaccnt(QStringLiteral("Trade"));
        o.set_orderState(VelaOrder::Posted);
        o.set_hideExtra(2);
        o.set_apmins(60);
        o.set_sendEmailToCustomer(false);
        o.set_date(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
        o.set_orderID(QStringLiteral("260102-u1-1"));
        o.update_json(QJsonObject{{"custName", "Ann"}, {"extraKey", 1}});
        o.update_itemsTradeCosts(180);
        o.update_optsTradeCosts(25);

        // Connected only after the set-up, so the counts belong to clear() alone.
        QSignalSpy discount(&o, &VelaOrder::discountChanged);
        QSignalSpy paytype(&o, &VelaOrder::paytypeChanged);
        o.clear();
        // The document keeps the keys the order does not model.
        QCOMPARE(o.json().value("extraKey").toInt(), 1);
        QCOMPARE(discount.count(), 1);
        QCOMPARE(paytype.count(), 1);
        QCOMPARE(o.custName(), QString());
        QCOMPARE(o.custAddress(), QString());
        QCOMPARE(o.discount(), 0.0);
        QCOMPARE(o.deposit(), 0.0);
        QCOMPARE(o.balance(), 0.0);
        QCOMPARE(o.paytype(), QString());
        QCOMPARE(o.manOrderID(), QString());
        QVERIFY(o.properties().isEmpty());
        QCOMPARE(o.bdaccnt(), QString());
        QCOMPARE(o.orderState(), int(VelaOrder::Unknown));
        QCOMPARE(o.hideExtra(), 0);
        QCOMPARE(o.apmins(), 30);
        QVERIFY(o.sendEmailToCustomer());
        QVERIFY(!o.date().isValid());
        QCOMPARE(o.orderID(), QString());
        QVERIFY(o.kvid().isEmpty());
        QCOMPARE(o.staffID(), 0);
        QCOMPARE(o.itemsTradeCosts(), 0.0);
        QCOMPARE(o.optsTradeCosts(), 0.0);

        // The fields are already clear, but the document still holds extraKey, so clear(true) has
        // something to drop and must notify once. On an empty document the same call stays silent,
        // as clearOnClearOrderEmitsNothing checks.
        QSignalSpy json(&o, &VelaOrder::jsonChanged);
        o.clear(true);
        QVERIFY(o.json().isEmpty());
        QCOMPARE(json.count(), 1);
    }

    void clearEmptiesModelsAndFreesItems()
    {
        VelaOrder &o = *order();
        // A QPointer turns null when its object is destroyed, which lets the test prove that the
        // items were freed and not merely taken out of the lists.
        QList<QPointer<VelaOrderItem>> items;
        for (const char *room : {"Kitchen", "Hall", "Kitchen", "Bed 1"}) {
            o.addBlind(QString::fromLatin1(room));
            items << o.getVelaOrderItem();
        }
        QCOMPARE(rooms(o), QStringList({"Kitchen", "Hall", "Bed 1"}));
        // Four blinds go, yet the current item may notify only once, on its way to null.
        QSignalSpy current(&o, &VelaOrder::currentItemChanged);
        o.clear();
        QCOMPARE(o.orderItemsModel()->count(), 0);
        QCOMPARE(o.roomItemsModel()->count(), 0);
        QCOMPARE(o.roomsModel()->count(), 0);
        QCOMPARE(o.currentRoom(), QString());
        QVERIFY(o.currentItem() == nullptr);
        QCOMPARE(current.count(), 1);
        flushDeletes();
        for (const auto &p : items)
            QVERIFY(p.isNull());
    }

    void createModelsPublishesContextProperties()
    {
        // Declared first so that it is destroyed last, after the order and the models it was given
        // as context properties.
        QQmlEngine engine;
        QObject parent;
        VelaOrder o;
        o.createModels(&engine, &parent);
        const QStringList names = {"orderItemsModel", "orderItemsProxyModel", "roomItemsModel", "roomsModel",
                                   "roomNamesCBModel", "controlsCBModel", "fixtypeCBModel", "measureTypeCBModel",
                                   "productCBModel", "supplierCBModel", "rangeCBModel", "colourCBModel",
                                   "bandCBModel"};
        // A name that was never published gives an invalid variant, which converts to a null
        // pointer, so the failure message names the missing model.
        for (const QString &n : names)
            QVERIFY2(engine.rootContext()->contextProperty(n).value<QObject *>() != nullptr, qPrintable(n));
        QCOMPARE(engine.rootContext()->contextProperty("colourCBModel").value<QObject *>(), o.colourCBModel());
        // Ownership is split: the lists belong to the parent passed in, while the proxy belongs to
        // the order. Each side can be destroyed on its own, which the next test relies on.
        QCOMPARE(o.orderItemsModel()->parent(), &parent);
        QCOMPARE(o.roomItemsModel()->parent(), &parent);
        QCOMPARE(o.orderItemsProxyModel()->parent(), &o);
        QCOMPARE(o.orderItemsProxyModel()->sourceModel(), o.orderItemsModel());
        QCOMPARE(o.roomsModel()->parent(), &parent);
        // The item list serves the room as its display value.
        QCOMPARE(o.orderItemsModel()->roleNames().value(Qt::DisplayRole), QByteArray("display"));
        // The list for the current room has no display role, so a view that reads Qt::DisplayRole
        // must use the list of all items or its proxy.
        QVERIFY(!o.roomItemsModel()->roleNames().contains(Qt::DisplayRole));
    }

    // The lists belong to the owner given to createModels and go with it,
    // the rooms list too; the order then adds no items and does not crash.
    void listsGoWithTheirOwner()
    {
        auto owner = std::make_unique<QObject>();
        VelaOrder o;
        o.createModels(nullptr, owner.get());
        const QPointer<QQmlVariantListModel> rooms = o.roomsModel();
        const QPointer<QQmlObjectListModel<VelaOrderItem>> items = o.orderItemsModel();
        // Deleting a QObject deletes its children, here the lists, while the order lives on. From
        // now on the order must answer with null instead of a dangling pointer.
        owner.reset();
        QVERIFY(rooms.isNull());
        QVERIFY(items.isNull());
        QVERIFY(!o.roomsModel());
        // Must be registered before the call that logs, and it fails the test if the message never
        // comes. The 0 returned below can't be mistaken for a success, as the first blind in a
        // room gives 1.
        QTest::ignoreMessage(QtCriticalMsg, "addBlind before the order's models exist");
        QCOMPARE(o.addBlind("Lounge"), 0);
    }

    // The rows spell out the rule: a warning counts when it starts with "fail" in any letter case,
    // wherever it stands in the list. "will fail" doesn't count, and the ignore setting turns the
    // result to false even for a real match.
    void anyFailWarnings_data()
    {
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("plain") << QStringList{"Drop over range"} << false << false;
        QTest::newRow("fail any case") << QStringList{"ok", "FAIL: width"} << false << true;
        QTest::newRow("fail inside") << QStringList{"will fail"} << false << false;
        QTest::newRow("ignored") << QStringList{"fail: width"} << true << false;
    }

    void anyFailWarnings()
    {
        QFETCH(QStringList, warnings);
        QFETCH(bool, ignore);
        QFETCH(bool, expected);
        // The function is static and takes only the warnings, so the flag reaches it through the
        // settings and has to be stored before the call.
        Utils::settings->setValue(QStringLiteral("ignoreFailWarnings"), ignore);
        QCOMPARE(VelaOrder::anyFailWarnings(warnings), expected);
    }

    // ---- rooms and items --------------------------------------------

    void firstItemOfARoom()
    {
        VelaOrder &o = *order();
        QSignalSpy current(&o, &VelaOrder::currentItemChanged);
        QCOMPARE(o.addBlind(QStringLiteral("Kitchen")), 1);
        QCOMPARE(rooms(o), QStringList{"Kitchen"});
        QCOMPARE(o.currentRoom(), QStringLiteral("Kitchen"));
        VelaOrderItem *item = o.getVelaOrderItem();
        QVERIFY(item);
        QCOMPARE(o.currentItem(), item);
        QCOMPARE(current.count(), 1);
        QCOMPARE(item->parent(), &o);
        QCOMPARE(item->room(), QStringLiteral("Kitchen"));
        QCOMPARE(item->bl_measureType(), QStringLiteral("Recess"));
        QCOMPARE(item->bl_controls(), QStringLiteral("Chain"));
        QCOMPARE(item->bl_fixType(), QStringLiteral("Top fix"));
        QVERIFY(item->itemID > 0);
        QCOMPARE(item->indexInRoom(), 1);
        // The order counts rows from 0 and the item counts from 1, so the first blind gives 0 here
        // and 1 above. addToAnotherExistingRoom shows the next pair, 1 and 2.
        QCOMPARE(o.indexInRoom(), 0);
    }

    void nextItemFollowsThePrevious_data()
    {
        QTest::addColumn<bool>("copySettings");
        QTest::newRow("copy") << true;
        QTest::newRow("top elements") << false;
    }

    // Product, supplier, range and colour carry over to the next blind in either case. Fixing
    // height, measure type, controls and fixing type carry over only when their settings are on;
    // otherwise they start at 0 or at the top element of their list.
    void nextItemFollowsThePrevious()
    {
        QFETCH(bool, copySettings);
        for (const char *key : {"cpmeas_b", "cpcont_b", "cpfxht_b", "cpfxty_b"})
            Utils::settings->setValue(QString::fromLatin1(key), copySettings ? "true" : "false");
        Utils::settings->setValue(QStringLiteral("inches_b"), "true");
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Kitchen"));
        VelaOrderItem *first = o.getVelaOrderItem();
        first->set_bl_product(QStringLiteral("Roller"));
        first->set_bl_supplier(QStringLiteral("Acme"));
        first->set_bl_range(QStringLiteral("Alpha"));
        first->set_bl_color(QStringLiteral("White"));
        first->set_bl_width(1200);
        first->set_bl_drop(1500);
        first->set_bl_fixheight(2100);
        // These three differ from the top elements Recess, Chain and Top fix, so the second blind
        // shows plainly whether a value was copied or taken from a list.
        first->set_bl_measureType(QStringLiteral("Exact"));
        first->set_bl_controls(QStringLiteral("Spring"));
        first->set_bl_fixType(QStringLiteral("Face fix"));

        QCOMPARE(o.addBlind(QStringLiteral("Kitchen")), 2);
        VelaOrderItem *second = o.getVelaOrderItem();
        QVERIFY(second != first);
        QCOMPARE(o.currentItem(), second);
        QCOMPARE(o.roomItemsModel()->getLast(), second);
        QCOMPARE(second->bl_product(), QStringLiteral("Roller"));
        QCOMPARE(second->bl_supplier(), QStringLiteral("Acme"));
        QCOMPARE(second->bl_range(), QStringLiteral("Alpha"));
        QCOMPARE(second->bl_color(), QStringLiteral("White"));
        // Sizes are measured per window, never copied.
        QCOMPARE(second->bl_width(), 0);
        QCOMPARE(second->bl_drop(), 0);
        QVERIFY(second->bl_inches());
        QCOMPARE(second->bl_fixheight(), copySettings ? 2100 : 0);
        QCOMPARE(second->bl_measureType(), copySettings ? QStringLiteral("Exact") : QStringLiteral("Recess"));
        QCOMPARE(second->bl_controls(), copySettings ? QStringLiteral("Spring") : QStringLiteral("Chain"));
        QCOMPARE(second->bl_fixType(), copySettings ? QStringLiteral("Face fix") : QStringLiteral("Top fix"));
        QCOMPARE(second->indexInRoom(), 2);
    }

    void addToAnotherExistingRoom()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Hall"));
        VelaOrderItem *hall1 = o.getVelaOrderItem();
        o.addBlind(QStringLiteral("Kitchen"));
        QCOMPARE(o.currentRoom(), QStringLiteral("Kitchen"));
        QSignalSpy roomSpy(&o, &VelaOrder::currentRoomChanged);
        QCOMPARE(o.addBlind(QStringLiteral("Hall")), 2);
        QCOMPARE(o.currentRoom(), QStringLiteral("Hall"));
        // The room's list holds the same item objects as before and not copies, so a pointer taken
        // before the switch to Kitchen is still good.
        QCOMPARE(roomItem(0), hall1);
        QCOMPARE(roomItem(1), o.getVelaOrderItem());
        QCOMPARE(o.currentItem(), o.getVelaOrderItem());
        QCOMPARE(rooms(o), QStringList({"Hall", "Kitchen"}));
        QCOMPARE(o.orderItemsModel()->count(), 3);
        QCOMPARE(o.getVelaOrderItem()->indexInRoom(), 2);
        QCOMPARE(o.indexInRoom(), 1);
    }

    void setRoomItemsModelShowsTheRoom()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Hall"));
        VelaOrderItem *hall = o.getVelaOrderItem();
        o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Kitchen"));
        o.setRoomItemsModel(QStringLiteral("Hall"));
        QCOMPARE(o.roomItemsModel()->count(), 1);
        QCOMPARE(o.getVelaOrderItem(), hall);
        QCOMPARE(o.currentItem(), hall);
        // A room with no items yet leaves the current item alone.
        o.setRoomItemsModel(QStringLiteral("Loft"));
        QCOMPARE(o.currentRoom(), QStringLiteral("Loft"));
        QCOMPARE(o.roomItemsModel()->count(), 0);
        QCOMPARE(o.currentItem(), hall);
        // The current item is still the one from Hall, which has no row in Loft's empty list,
        // hence -1.
        QCOMPARE(o.indexInRoom(), -1);
    }

    void removeTheLastItemOfARoom()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Hall"));
        QPointer<VelaOrderItem> hall = o.getVelaOrderItem();
        o.set_changed(false); // as after a save
        QSignalSpy changed(&o, &VelaOrder::changedChanged);
        o.removeBlind(QStringLiteral("Hall"), 0);
        QCOMPARE(rooms(o), QStringList{"Kitchen"});
        // Removing a room's last blind removes the room as well. No other room is opened in its
        // place: Kitchen still has a blind, yet the current room is empty and the current item
        // null.
        QCOMPARE(o.currentRoom(), QString());
        QCOMPARE(o.roomItemsModel()->count(), 0);
        QCOMPARE(o.orderItemsModel()->count(), 1);
        QVERIFY(o.currentItem() == nullptr);
        QVERIFY(o.getVelaOrderItem() == nullptr);
        QVERIFY(o.changed());
        QCOMPARE(changed.count(), 1);
        flushDeletes();
        QVERIFY(hall.isNull());
    }

    void removeRenumbersTheRoom()
    {
        VelaOrder &o = *order();
        for (int i = 0; i < 3; ++i)
            o.addBlind(QStringLiteral("Kitchen"));
        // Fetched before the removal, because rows shift afterwards: this item moves from row 2 to
        // row 1, and its number drops from 3 to 2.
        VelaOrderItem *third = roomItem(2);
        o.removeBlind(QStringLiteral("Kitchen"), 0);
        QCOMPARE(o.roomItemsModel()->count(), 2);
        QCOMPARE(o.currentRoom(), QStringLiteral("Kitchen"));
        QCOMPARE(third->indexInRoom(), 2);
        QCOMPARE(roomItem(0)->indexInRoom(), 1);
    }

    void removeOutsideTheRoomOnlyLogs()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Kitchen"));
        // Adding blinds may mark the order as changed, so the flag is cleared to make the final
        // check speak only for the refused removal.
        o.set_changed(false);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("removeBlind.*Kitchen.*5.*does not exist"));
        o.removeBlind(QStringLiteral("Kitchen"), 5);
        QCOMPARE(o.roomItemsModel()->count(), 2);
        QCOMPARE(o.orderItemsModel()->count(), 2);
        QVERIFY(!o.changed());
    }

    // A rename has to reach three places: the entry in the rooms list, which keeps its position,
    // the current room, and the room stored on each of its items. The room signal fires once
    // although two items change.
    void renameRoom()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Hall"));
        o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Kitchen"));
        o.set_changed(false);
        QSignalSpy roomSpy(&o, &VelaOrder::currentRoomChanged);
        QSignalSpy itemRoom(roomItem(0), &VelaOrderItem::roomChanged);
        o.changeRoomName(QStringLiteral("Kitchen"), QStringLiteral("Kitchen 2"));
        QCOMPARE(rooms(o), QStringList({"Hall", "Kitchen 2"}));
        QCOMPARE(o.currentRoom(), QStringLiteral("Kitchen 2"));
        QCOMPARE(roomSpy.count(), 1);
        QCOMPARE(itemRoom.count(), 1);
        QCOMPARE(roomItem(0)->room(), QStringLiteral("Kitchen 2"));
        QCOMPARE(roomItem(1)->room(), QStringLiteral("Kitchen 2"));
        QCOMPARE(o.orderItemsModel()->at(0)->room(), QStringLiteral("Hall"));
        QVERIFY(o.changed());
    }

    void renameRefusals_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("unknown room") << "Loft" << "Attic";
        QTest::newRow("empty name") << "Kitchen" << "";
        QTest::newRow("blank name") << "Kitchen" << "  ";
        QTest::newRow("same name") << "Kitchen" << "Kitchen";
    }

    void renameRefusals()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Kitchen"));
        o.set_changed(false);
        // Only the empty and blank names log a warning. Expecting one for the other rows would
        // fail them, because ignoreMessage() insists that the message arrives.
        if (to.trimmed().isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("empty room name"));
        o.changeRoomName(from, to);
        QCOMPARE(rooms(o), QStringList{"Kitchen"});
        QCOMPARE(o.currentRoom(), QStringLiteral("Kitchen"));
        QCOMPARE(roomItem(0)->room(), QStringLiteral("Kitchen"));
        QVERIFY(!o.changed());
    }

    void renameOntoAnExistingRoomMerges()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Hall"));
        VelaOrderItem *hall = o.getVelaOrderItem();
        o.addBlind(QStringLiteral("Kitchen"));
        VelaOrderItem *kitchen = o.getVelaOrderItem();
        o.addBlind(QStringLiteral("Bed 1"));
        // Adding the blind in Bed 1 made that the current room. Going back to Kitchen lets the
        // test check that the current room follows the merge.
        o.setRoomItemsModel(QStringLiteral("Kitchen"));
        o.changeRoomName(QStringLiteral("Kitchen"), QStringLiteral("Hall"));
        QCOMPARE(rooms(o), QStringList({"Hall", "Bed 1"}));
        QCOMPARE(o.currentRoom(), QStringLiteral("Hall"));
        QCOMPARE(o.roomItemsModel()->count(), 2);
        QCOMPARE(roomItem(0), hall);
        QCOMPARE(roomItem(1), kitchen);
        QCOMPARE(o.currentItem(), kitchen);
        // The merged list is the old Hall blind followed by the Kitchen one, so the latter goes
        // from number 1 to number 2 while staying the current item.
        QCOMPARE(kitchen->indexInRoom(), 2);
    }

    void copyToRoomSkipsUnmarkedItems()
    {
        VelaOrder &o = *order();
        for (int i = 0; i < 3; ++i)
            o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Hall"));
        VelaOrderItem *hall = o.getVelaOrderItem();
        o.setRoomItemsModel(QStringLiteral("Kitchen"));
        VelaOrderItem *source = roomItem(0);
        source->set_bl_product(QStringLiteral("Vertical"));
        source->set_bl_range(QStringLiteral("Beta"));
        roomItem(2)->set_copyTo(false);
        o.setRoomItemsModel(QStringLiteral("Kitchen"));

        // The arguments are a room and a row in it. Row 1 never had its copyTo set and still
        // receives the values, so items take part unless switched off; row 2 opted out, and the
        // blind in Hall lies outside the room.
        o.copyToRoom(QStringLiteral("Kitchen"), 0);
        QCOMPARE(roomItem(1)->bl_product(), QStringLiteral("Vertical"));
        QCOMPARE(roomItem(1)->bl_range(), QStringLiteral("Beta"));
        QCOMPARE(roomItem(2)->bl_product(), QString());
        QCOMPARE(hall->bl_product(), QString());
        QCOMPARE(o.getVelaOrderItem(), source);
        QCOMPARE(o.currentItem(), source);

        // A source outside the named room, or a row outside the room, copies nothing.
        o.copyToRoom(QStringLiteral("Hall"), 0);
        o.copyToRoom(QStringLiteral("Kitchen"), 7);
        QCOMPARE(hall->bl_product(), QString());
        QCOMPARE(roomItem(2)->bl_product(), QString());
    }

    void copyToAllSkipsARowThatRefuses()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Kitchen"));
        o.addBlind(QStringLiteral("Hall"));
        VelaOrderItem *hall = o.getVelaOrderItem();
        o.addBlind(QStringLiteral("Bed 1"));
        VelaOrderItem *bed = o.getVelaOrderItem();
        bed->set_copyTo(false);
        o.setRoomItemsModel(QStringLiteral("Kitchen"));
        VelaOrderItem *source = roomItem(1);
        source->set_bl_product(QStringLiteral("Venetian"));
        // getVelaOrderItem() and currentItem() are checked apart: after copying to all, the first
        // must be the source, while the second must not move from this item.
        VelaOrderItem *shownBefore = o.currentItem();

        o.copyToAll(QStringLiteral("Kitchen"), 1);
        QCOMPARE(roomItem(0)->bl_product(), QStringLiteral("Venetian"));
        QCOMPARE(hall->bl_product(), QStringLiteral("Venetian"));
        QCOMPARE(bed->bl_product(), QString());
        QCOMPARE(o.getVelaOrderItem(), source);
        QCOMPARE(o.currentItem(), shownBefore);

        o.copyToAll(QStringLiteral("Kitchen"), 9);
        QCOMPARE(bed->bl_product(), QString());
    }

    void roomIndexesCountPerRoom()
    {
        VelaOrder &o = *order();
        o.addBlind(QStringLiteral("A"));
        o.addBlind(QStringLiteral("B"));
        o.addBlind(QStringLiteral("A"));
        o.addBlind(QStringLiteral("A"));
        QList<int> numbers;
        for (int i = 0; i < o.orderItemsModel()->count(); ++i)
            numbers << o.orderItemsModel()->at(i)->indexInRoom();
        // The list keeps the order of adding, A, B, A, A, and each room counts for itself: A gets
        // 1, 2 and 3 on rows 0, 2 and 3, and B gets 1 on row 1.
        QCOMPARE(numbers, QList<int>({1, 1, 2, 3}));
    }

    // The rooms are numbered again only after a change that can move a
    // number: a room set on an item from outside the room operations (the
    // screens may set it) or an item removed is seen by the next processing.
    void processingRenumbersAfterARoomOrListChange()
    {
        VelaOrder &o = *order();
        for (const char *room : {"A", "B", "A", "A"})
            o.addBlind(QString::fromLatin1(room));
        auto numbers = [&o] {
            QList<int> out;
            for (int i = 0; i < o.orderItemsModel()->count(); ++i)
                out << o.orderItemsModel()->at(i)->indexInRoom();
            return out;
        };
        VelaOrderItem *second = o.orderItemsModel()->at(1);
        // Bypasses changeRoomName(), so nothing is renumbered through a room operation. The
        // numbers 1, 1, 2, 3 are out of date until the next processing makes them 1, 2, 3, 4.
        second->set_room(QStringLiteral("A"));
        // Processes the last item and not the one that changed, to show that a pass over one item
        // brings the numbers of the others up to date too.
        o.setCurrentOrderItem(o.orderItemsModel()->at(3));
        o.processOrderItem(true);
        QCOMPARE(numbers(), QList<int>({1, 2, 3, 4}));

        // Taken straight out of the model instead of through removeBlind(). The three left over
        // held 2, 3 and 4 and must become 1, 2 and 3.
        o.orderItemsModel()->remove(0);
        o.processOrderItem(true);
        QCOMPARE(numbers(), QList<int>({1, 2, 3}));
    }

    // A loaded order shows "Kitchen #2" on its rows before any item is
    // processed again.
    void loadedItemsAreNumberedPerRoom()
    {
        VelaOrder &o = *order();
        QJsonArray items;
        for (const char *room : {"Kitchen", "Hall", "Kitchen", "Kitchen"})
            items.append(QJsonObject{{"room", QString::fromLatin1(room)}});
        // read() alone must number the items; processOrderItem() is deliberately not called before
        // the check.
        o.read(QJsonObject{{"orderID", "260102-u1-1"}, {"items", items}});
        QList<int> numbers;
        for (int i = 0; i < o.orderItemsModel()->count(); ++i)
            numbers << o.orderItemsModel()->at(i)->indexInRoom();
        QCOMPARE(numbers, QList<int>({1, 1, 2, 3}));
    }

    void sortAndFilterTheItems()
    {
        // Set before the first blind is added, so that the expected order doesn't hang on the
        // machine's locale. That order ignores case: by character code "back kitchen" would come
        // last. The default locale is shared by the whole process, so the end of the test sets
        // another.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        VelaOrder &o = *order();
        for (const char *room : {"Kitchen", "back kitchen", "Hall", "Bay (left)"})
            o.addBlind(QString::fromLatin1(room));
        QAbstractItemModel *proxy = o.orderItemsProxyModel();
        auto roomsShown = [proxy] {
            QStringList out;
            for (int r = 0; r < proxy->rowCount(); ++r)
                out << proxy->index(r, 0).data(Qt::DisplayRole).toString();
            return out;
        };
        // addBlind keeps the proxy sorted by room.
        QCOMPARE(roomsShown(), QStringList({"back kitchen", "Bay (left)", "Hall", "Kitchen"}));
        // An empty role name switches sorting off, and the rows return to the order in which they
        // were added.
        o.sortOrdersBy(QByteArray());
        QCOMPARE(roomsShown(), QStringList({"Kitchen", "back kitchen", "Hall", "Bay (left)"}));
        o.sortOrdersBy("room");
        // Sorting leaves the item list's own display value alone.
        QCOMPARE(o.orderItemsModel()->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Kitchen"));
        // The text may match anywhere and in any case, so "kit" finds both "Kitchen" and "back
        // kitchen".
        o.filterOrdersBy("room", QStringLiteral("kit"));
        QCOMPARE(roomsShown(), QStringList({"back kitchen", "Kitchen"}));
        // The filter text is taken literally. Read as a regular expression, the brackets would
        // form a group and the pattern would look for "Bay left", missing this room.
        o.filterOrdersBy("room", QStringLiteral("Bay (left)"));
        QCOMPARE(roomsShown(), QStringList{"Bay (left)"});
        // An empty role with empty text lifts the filter, so all four rows come back.
        o.filterOrdersBy(QByteArray(), QString());
        QCOMPARE(proxy->rowCount(), 4);
        QLocale::setDefault(QLocale::c());
    }
};

// The test class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here,
// after the class. Without it the meta-object that Qt Test uses to find the slots would be
// undefined and the program would not link.
VELA_TEST_MAIN(TestVelaOrder)
#include "tst_velaorder.moc"
