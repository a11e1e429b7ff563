/*
 * Checks an order item and its option groups: defaults taken from settings, the property layout
 * that models expose as roles, clearing, copying, the text summary, discount totals and group
 * handling. Most tests fill an item through its setters, append groups built by a shared helper,
 * run one operation and compare the values left behind. Signal spies show whether a change was
 * announced, and model testers watch the group model and its sorted view while rows change. The
 * settings object is shared by the whole run, so it is initialised once up front, and the test
 * that writes a key removes it again.
 */
#include "appsettings.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorderitem.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

namespace {

// Counts every notify signal of an object, to prove an operation is silent.
class SignalCounter : public QObject
{
public:
    // Attaches one spy to each notify signal the object's own class declares. Signals raised
    // before construction are not counted, so build it after the object has been filled.
    explicit SignalCounter(QObject *watched)
    {
        const QMetaObject *mo = watched->metaObject();
        // Starting at propertyOffset leaves out inherited properties such as objectName. Two
        // properties that share a notify signal would get a spy each, so one emission would count
        // twice.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.hasNotifySignal())
                spies.append(new QSignalSpy(watched, p.notifySignal()));
        }
    }
    // The spies are created without a parent, so this object owns them and has to delete them.
    ~SignalCounter() override { qDeleteAll(spies); }
    // Adds up the emissions recorded by all spies. Zero means that no watched property announced a
    // change since construction.
    int total() const
    {
        int n = 0;
        for (const QSignalSpy *s : spies)
            n += s->count();
        return n;
    }
    QList<QSignalSpy *> spies;
};

// Builds a group without putting it in a model; callers still have to pass it to
// appendOptionGroup. The added flag sets both manualPrice and isAdded, so a group made with true
// stands for an extra with a hand-entered price. Until it is appended, the given parent owns the
// group, and a null parent leaves it to the caller.
OptionGroup *makeGroup(const QString &name, const QString &description, const QString &price, bool added,
                       QObject *parent)
{
    auto *g = new OptionGroup(parent);
    g->set_optionGroup(name);
    g->set_description(description);
    g->set_price(price);
    g->set_manualPrice(added);
    g->update_isAdded(added);
    return g;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row, so column names and types must match the
// QFETCH calls.
class TestVelaOrderItem : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the first test, because newItem reads and writes Utils::settings.
    void initTestCase() { Utils::init(); }

    void newItem_data()
    {
        // An invalid QVariant stands for a missing key, which the test turns into a remove instead
        // of a write.
        QTest::addColumn<QVariant>("jimp");
        QTest::addColumn<bool>("inches");
        QTest::newRow("unset") << QVariant() << false;
        // The text form must be read as a boolean too, since a settings store may hand values back
        // as strings.
        QTest::newRow("true as text") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("false") << QVariant(false) << false;
    }
    void newItem()
    {
        QFETCH(QVariant, jimp);
        QFETCH(bool, inches);
        // The setting has to be in place before the item is constructed, as the defaults checked
        // below are those of a newly built item.
        if (jimp.isValid())
            Utils::settings->setValue(QStringLiteral("jimp_b"), jimp);
        else
            Utils::settings->remove(QStringLiteral("jimp_b"));
        VelaOrderItem item;
        QCOMPARE(item.bl_multiple(), 1);
        QVERIFY(item.copyTo());
        // The one setting decides both unit flags of a new item.
        QCOMPARE(item.bl_inches(), inches);
        QCOMPARE(item.bl_inchesJob(), inches);
        QCOMPARE(item.m_optionsModel->count(), 0);
        QCOMPARE(item.optionsProxy()->sourceModel(), item.m_optionsModel);
        QCOMPARE(item.itemID, 0);
        QVERIFY(item.wsType.isEmpty());
        QVERIFY(!item.manualPrice());
        QVERIFY(item.room().isEmpty());
        // Leaves the key unset again so that later tests do not inherit this row's unit.
        Utils::settings->remove(QStringLiteral("jimp_b"));
    }

    // QML delegates and stored sort settings name these roles; property i is
    // role 257 + i (257 is objectName).
    void rolesFollowPropertyOrder_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("writable");
        // The order of this list is the contract: room at index 0 must have role 258, indexInRoom
        // 259, and the last of the 33 names, origfixheight, 258 + 32 = 290. Inserting a property
        // in the middle of the class shifts the role of each one after it.
        const QList<QByteArray> names{
            "room",         "indexInRoom",  "bl_width",       "bl_drop",        "bl_fixheight", "bl_inches",
            "bl_inchesJob", "bl_controls",  "bl_fixType",     "bl_measureType", "bl_notes",     "bl_notesInc",
            "bl_notesCust", "bl_multiple",  "bl_catalogue",   "bl_product",     "bl_supplier",  "bl_range",
            "bl_color",     "bl_bandOverride", "bl_band",     "bl_poInfo",      "bl_exclude",   "extras_price",
            "item_price",   "m_warnings",   "manualPrice",    "calcMap",        "dataMap",      "copyTo",
            "origwidth",    "origdrop",     "origfixheight"};
        // These have no setter that QML can reach; the program changes them through their update_
        // methods, as the next test does.
        const QList<QByteArray> readOnly{"indexInRoom", "extras_price", "m_warnings"};
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(names.at(i).constData()) << names.at(i) << 258 + i << !readOnly.contains(names.at(i));
    }
    void rolesFollowPropertyOrder()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QFETCH(bool, writable);
        // An empty model is enough here, because the role names come from the item class and not
        // from rows.
        QQmlObjectListModel<VelaOrderItem> model(nullptr, "room");
        QCOMPARE(model.roleNames().value(role), name);
        const QMetaObject &mo = VelaOrderItem::staticMetaObject;
        // The 33 listed names plus objectName, inherited from QObject. A property added at the end
        // would keep the existing roles intact but still fail here, which forces the list above to
        // be extended.
        QCOMPARE(mo.propertyCount(), 34);
        // A name the class lacks gives index -1 and an invalid property, which then fails the
        // notify check below.
        const QMetaProperty prop = mo.property(mo.indexOfProperty(name));
        QCOMPARE(prop.isWritable(), writable);
        QVERIFY(prop.hasNotifySignal());
    }

    // The program's own updates of read-only values refresh the rows.
    void programUpdatesRefreshRows_data()
    {
        // The row value is used both as role name and as property name, so it must be spelled as
        // in the class.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("indexInRoom") << QByteArray("indexInRoom");
        QTest::newRow("extras_price") << QByteArray("extras_price");
        QTest::newRow("m_warnings") << QByteArray("m_warnings");
    }
    void programUpdatesRefreshRows()
    {
        QFETCH(QByteArray, name);
        QQmlObjectListModel<VelaOrderItem> model(nullptr, "room");
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *item = new VelaOrderItem;
        model.append(item);
        // Created after the append, so just the update below is recorded.
        QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
        if (name == "indexInRoom")
            QVERIFY(item->update_indexInRoom(2));
        else if (name == "extras_price")
            QVERIFY(item->update_extras_price(12.5));
        else
            QVERIFY(item->update_m_warnings({QStringLiteral("Fail: width too large")}));
        QCOMPARE(spy.count(), 1);
        // Argument 2 of dataChanged holds the changed roles. It must list exactly the updated one,
        // so that a view refreshes that value and not the whole row.
        QCOMPARE(spy.at(0).at(2).value<QVector<int>>(), QVector<int>{model.roleForName(name)});
        // Reading through the row and reading the property directly must give the same new value.
        QCOMPARE(model.data(model.index(0), model.roleForName(name)), item->property(name));
    }

    void settersEmitOnlyOnRealChange()
    {
        VelaOrderItem item;
        QSignalSpy price(&item, &VelaOrderItem::item_priceChanged);
        // Setters return whether the value changed, so a repeated write returns false and emits
        // nothing.
        QVERIFY(item.set_item_price(99.5));
        QVERIFY(!item.set_item_price(99.5));
        QCOMPARE(price.count(), 1);
        QCOMPARE(price.at(0).at(0).toDouble(), 99.5);
        QSignalSpy calc(&item, &VelaOrderItem::calcMapChanged);
        QVariantMap a{{QStringLiteral("markup"), 40}, {QStringLiteral("trade"), 10.0}};
        QVERIFY(item.set_calcMap(a));
        // The same entries inserted in the opposite order. A QVariantMap keeps its keys sorted, so
        // the two maps compare equal and the second write counts as no change.
        QVariantMap b{{QStringLiteral("trade"), 10.0}, {QStringLiteral("markup"), 40}};
        QVERIFY(!item.set_calcMap(b));
        QCOMPARE(calc.count(), 1);
        // QML writes go through the same setter.
        QSignalSpy room(&item, &VelaOrderItem::roomChanged);
        QVERIFY(item.setProperty("room", QStringLiteral("Kitchen")));
        // setProperty returns true for a successful write to a writable property even when the
        // value stays the same, so the repeat shows up just in the signal count, which stays at 1.
        QVERIFY(item.setProperty("room", QStringLiteral("Kitchen")));
        QCOMPARE(room.count(), 1);
        // A property without a write function refuses setProperty, and the index keeps its initial
        // 0.
        QVERIFY(!item.setProperty("indexInRoom", 3));
        QCOMPARE(item.indexInRoom(), 0);
    }

    // The level says how far up the chain of product, supplier, range and colour the clear
    // reaches: 3 empties all four, 2 keeps the product, 1 also the supplier, and 0 empties the
    // colour alone. The option groups belong to the product and go just at level 3.
    void clearFrom_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("kept"); // product, supplier, range, colour after the clear
        QTest::addColumn<bool>("groupsRemoved");
        QTest::newRow("product") << 3 << QStringList{"", "", "", ""} << true;
        QTest::newRow("supplier") << 2 << QStringList{"Roller", "", "", ""} << false;
        QTest::newRow("range") << 1 << QStringList{"Roller", "Acme", "", ""} << false;
        QTest::newRow("colour") << 0 << QStringList{"Roller", "Acme", "Alpha", ""} << false;
        // A level outside 0 to 3 leaves the four choices alone, yet the prices, bands, maps and
        // codes are still reset, because the checks for those are the same in every row.
        QTest::newRow("other value") << 9 << QStringList{"Roller", "Acme", "Alpha", "White"} << false;
        QTest::newRow("negative") << -1 << QStringList{"Roller", "Acme", "Alpha", "White"} << false;
    }
    // Fills everything a clear might touch plus room and width, which must survive, then clears at
    // the row's level. Band, prices, the manual flag, both maps and the two codes are expected to
    // be empty whatever the level.
    void clearFrom()
    {
        QFETCH(int, level);
        QFETCH(QStringList, kept);
        QFETCH(bool, groupsRemoved);
        VelaOrderItem item;
        item.set_room(QStringLiteral("Hall"));
        item.set_bl_width(1200);
        item.set_bl_product(QStringLiteral("Roller"));
        item.set_bl_supplier(QStringLiteral("Acme"));
        item.set_bl_range(QStringLiteral("Alpha"));
        item.set_bl_color(QStringLiteral("White"));
        item.set_bl_band(QStringLiteral("B"));
        item.set_bl_bandOverride(QStringLiteral("C"));
        item.set_item_price(99.5);
        item.update_extras_price(10);
        item.set_manualPrice(true);
        item.set_calcMap({{QStringLiteral("markup"), 40}});
        item.set_dataMap({{QStringLiteral("x"), 1}});
        item.btypeCode = QStringLiteral("RB");
        item.fabricCode = QStringLiteral("F1");
        QPointer<OptionGroup> group = makeGroup(QStringLiteral("Brackets"), QStringLiteral("Wall"), QString(), false, &item);
        item.appendOptionGroup(group);
        // The testers check that the group model and its view announce removed rows correctly.
        // Those row signals come from the models and are not part of the item's own count below.
        QAbstractItemModelTester tester(item.m_optionsModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester proxyTester(item.optionsProxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Must come after the setters above, whose signals would otherwise be counted.
        SignalCounter counter(&item);
        item.clearFrom(level);
        // Clearing changes many properties but emits none of their notify signals, so bindings on
        // the item do not learn of it from this call.
        QCOMPARE(counter.total(), 0);

        QCOMPARE(QStringList({item.bl_product(), item.bl_supplier(), item.bl_range(), item.bl_color()}), kept);
        QCOMPARE(item.item_price(), 0.0);
        QCOMPARE(item.extras_price(), 0.0);
        QVERIFY(item.bl_band().isEmpty());
        QVERIFY(item.bl_bandOverride().isEmpty());
        QVERIFY(!item.manualPrice());
        QVERIFY(item.calcMap().isEmpty());
        QVERIFY(item.dataMap().isEmpty());
        QVERIFY(item.btypeCode.isEmpty());
        QVERIFY(item.fabricCode.isEmpty());
        QCOMPARE(item.room(), QStringLiteral("Hall"));
        QCOMPARE(item.bl_width(), 1200);
        QCOMPARE(item.m_optionsModel->count(), groupsRemoved ? 0 : 1);
        QCOMPARE(item.optionsProxy()->rowCount(), groupsRemoved ? 0 : 1);
        if (groupsRemoved)
            QTRY_VERIFY(group.isNull()); // freed, not left as a hidden child
        else
            QVERIFY(!group.isNull());
    }

    // The result is manual just when both sides were manual. A source with a calculated price
    // resets the flag, while a hand-priced source does not pass its flag on to a target that had
    // none.
    void copyFrom_data()
    {
        QTest::addColumn<bool>("sourceManual");
        QTest::addColumn<bool>("targetManual");
        QTest::addColumn<bool>("expectedManual");
        QTest::newRow("priced source clears the hand price") << false << true << false;
        QTest::newRow("hand-priced source leaves a priced target") << true << false << false;
        QTest::newRow("hand-priced source keeps a hand price") << true << true << true;
    }
    // Source and target get different values for nearly everything, so that each check can tell a
    // copied value from a kept one. The choices, unit flags and data map travel; room, width,
    // notes, price, copyTo and itemID stay with the target.
    void copyFrom()
    {
        QFETCH(bool, sourceManual);
        QFETCH(bool, targetManual);
        QFETCH(bool, expectedManual);
        VelaOrderItem source;
        source.set_room(QStringLiteral("Kitchen"));
        source.set_bl_width(900);
        source.set_bl_notes(QStringLiteral("source notes"));
        source.set_bl_catalogue(QStringLiteral("Acme Cat"));
        source.set_bl_product(QStringLiteral("Roller"));
        source.set_bl_supplier(QStringLiteral("Acme"));
        source.set_bl_range(QStringLiteral("Alpha"));
        source.set_bl_color(QStringLiteral("White"));
        source.set_bl_band(QStringLiteral("B"));
        // A single space is a blank entry, different from an empty string. The copy must skip it
        // and leave the target's override C alone.
        source.set_bl_bandOverride(QStringLiteral(" "));
        source.set_bl_inches(true);
        source.set_bl_inchesJob(true);
        source.set_manualPrice(sourceManual);
        source.set_item_price(80);
        source.set_calcMap({{QStringLiteral("markup"), 40}});
        source.set_dataMap({{QStringLiteral("slats"), 12}});
        source.turn = true;
        source.itemID = 42;
        // This group carries a value in each field the copy treats differently. Catalogue data
        // such as sequence, default and price is expected to be dropped, while the choice, codes,
        // quantity and notes are kept.
        OptionGroup *catalogueGroup =
            makeGroup(QStringLiteral("Brackets"), QStringLiteral("Wall"), QStringLiteral("12.50"), false, &source);
        catalogueGroup->update_descList({QStringLiteral("Wall"), QStringLiteral("Ceiling")});
        catalogueGroup->m_optionCode = QStringLiteral("BW");
        catalogueGroup->m_codeToDescription = {{QStringLiteral("BW"), QStringLiteral("Wall")}};
        catalogueGroup->update_isReqd(true);
        catalogueGroup->update_isMulti(true);
        catalogueGroup->set_multiple(2);
        catalogueGroup->update_notes(QStringLiteral("fit level"));
        catalogueGroup->update_defaultItem(QStringLiteral("Wall"));
        catalogueGroup->update_seq(5);
        catalogueGroup->update_catalogue(QStringLiteral("Acme Cat"));
        catalogueGroup->set_optsCalcMap({{QStringLiteral("custDiscVal"), 1.0}});
        source.appendOptionGroup(catalogueGroup);
        // The second group is hand-added and hand-priced, so unlike the first it must keep its
        // price of 5.00 in the copy.
        source.appendOptionGroup(
            makeGroup(QStringLiteral("Extra"), QStringLiteral("Pelmet"), QStringLiteral("5.00"), true, &source));

        VelaOrderItem target;
        target.set_room(QStringLiteral("Hall"));
        target.set_bl_width(1500);
        target.set_bl_notes(QStringLiteral("target notes"));
        target.set_bl_bandOverride(QStringLiteral("C"));
        target.set_manualPrice(targetManual);
        target.set_item_price(120);
        target.set_copyTo(false);
        target.itemID = 7;
        // Watched through a QPointer to show that the target's former groups are destroyed, not
        // just taken out of the model.
        QPointer<OptionGroup> oldGroup =
            makeGroup(QStringLiteral("Old"), QStringLiteral("x"), QString(), false, &target);
        target.appendOptionGroup(oldGroup);
        QAbstractItemModelTester tester(target.m_optionsModel, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The spies start after the target has been filled, so they record what copyFrom itself
        // emits.
        QSignalSpy catalogueSpy(&target, &VelaOrderItem::bl_catalogueChanged);
        QSignalSpy productSpy(&target, &VelaOrderItem::bl_productChanged);
        QSignalSpy overrideSpy(&target, &VelaOrderItem::bl_bandOverrideChanged);
        // Returns the target itself, in the manner of an assignment operator.
        QCOMPARE(&target.copyFrom(source), &target);

        QCOMPARE(catalogueSpy.count(), 1);
        QCOMPARE(productSpy.count(), 1);
        QCOMPARE(overrideSpy.count(), 0);
        QCOMPARE(target.bl_catalogue(), QStringLiteral("Acme Cat"));
        QCOMPARE(target.bl_product(), QStringLiteral("Roller"));
        QCOMPARE(target.bl_supplier(), QStringLiteral("Acme"));
        QCOMPARE(target.bl_range(), QStringLiteral("Alpha"));
        QCOMPARE(target.bl_color(), QStringLiteral("White"));
        QCOMPARE(target.bl_band(), QStringLiteral("B"));
        QCOMPARE(target.bl_bandOverride(), QStringLiteral("C")); // the blank entry is not a choice
        QVERIFY(target.turn);
        QVERIFY(target.bl_inches());
        QVERIFY(target.bl_inchesJob());
        QCOMPARE(target.manualPrice(), expectedManual);
        // The target never had a calculation map, so an empty one here proves that the source's
        // map was not carried over.
        QVERIFY(target.calcMap().isEmpty());
        QCOMPARE(target.dataMap(), source.dataMap());
        // Not copied: the target's own place, sizes, notes, price and identity.
        QCOMPARE(target.room(), QStringLiteral("Hall"));
        QCOMPARE(target.bl_width(), 1500);
        QCOMPARE(target.bl_notes(), QStringLiteral("target notes"));
        QCOMPARE(target.item_price(), 120.0);
        QVERIFY(!target.copyTo());
        QCOMPARE(target.itemID, 7);

        // The copied groups replace the old one: 2 and not 3.
        QCOMPARE(target.m_optionsModel->count(), 2);
        QTRY_VERIFY(oldGroup.isNull());
        const OptionGroup *copied = target.getOptionGroup(QStringLiteral("Brackets"));
        QVERIFY(copied);
        // A new object owned by the target, so either item can be destroyed or changed without
        // affecting the other's group.
        QVERIFY(copied != catalogueGroup);
        QCOMPARE(copied->parent(), &target);
        QCOMPARE(copied->description(), QStringLiteral("Wall"));
        QCOMPARE(copied->descList(), catalogueGroup->descList());
        QCOMPARE(copied->m_optionCode, QStringLiteral("BW"));
        QCOMPARE(copied->m_codeToDescription, catalogueGroup->m_codeToDescription);
        QVERIFY(copied->price().isEmpty()); // re-priced for the target's sizes
        QVERIFY(!copied->manualPrice());
        QCOMPARE(copied->multiple(), 2);
        QVERIFY(copied->isMulti());
        QVERIFY(copied->isReqd());
        QVERIFY(!copied->isAdded());
        QCOMPARE(copied->notes(), QStringLiteral("fit level"));
        QCOMPARE(copied->optsCalcMap(), catalogueGroup->optsCalcMap());
        // Default, sequence and catalogue start empty or at 0 in the copy, although the source had
        // Wall, 5 and Acme Cat.
        QVERIFY(copied->defaultItem().isEmpty());
        QCOMPARE(copied->seq(), 0);
        QVERIFY(copied->catalogue().isEmpty());
        const OptionGroup *added = target.getOptionGroup(QStringLiteral("Extra"));
        QVERIFY(added);
        QCOMPARE(added->price(), QStringLiteral("5.00"));
        QVERIFY(added->manualPrice());
        QVERIFY(added->isAdded());
        // The source is untouched.
        QCOMPARE(source.m_optionsModel->count(), 2);
        QCOMPARE(catalogueGroup->price(), QStringLiteral("12.50"));
    }

    // Copying normally removes the target's groups first and drops catalogue prices. With the same
    // item on both sides that would destroy the source data, so the call must change nothing.
    void copyFromItselfKeepsGroups()
    {
        VelaOrderItem item;
        item.set_bl_product(QStringLiteral("Roller"));
        QPointer<OptionGroup> g = makeGroup(QStringLiteral("Brackets"), QStringLiteral("Wall"), QStringLiteral("3.00"), false, &item);
        item.appendOptionGroup(g);
        item.copyFrom(item);
        // Runs pending deleteLater calls now. Without this a group already scheduled for deletion
        // would still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!g.isNull());
        QCOMPARE(item.m_optionsModel->count(), 1);
        QCOMPARE(g->price(), QStringLiteral("3.00"));
    }

    // An empty or zero part is left out together with its label and line break. An option index of
    // -1 includes the price line and 0 leaves it out.
    void itemInfo_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("bandOverride");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<bool>("inches");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("optionIndex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full") << "Roller" << "Alpha" << "White" << "B" << "" << 1200 << 1500 << false << 99.5
                              << false << -1
                              << "Roller, Alpha, White <br>Band: B <br>Width: 1200mm Drop: 1500mm <br>Current Price: <b>99.50</b>";
        QTest::newRow("option index leaves out the price")
            << "Roller" << "Alpha" << "White" << "B" << "" << 1200 << 1500 << false << 99.5 << false << 0
            << "Roller, Alpha, White <br>Band: B <br>Width: 1200mm Drop: 1500mm";
        // A price of 0 gives no price line, even with option index -1, and the empty range leaves
        // no stray comma.
        QTest::newRow("no sizes") << "Roller" << "" << "White" << "" << "" << 0 << 0 << false << 0.0 << false << -1
                                  << "Roller, White";
        QTest::newRow("width only") << "Roller" << "Alpha" << "" << "" << "" << 800 << 0 << false << 0.0 << false
                                    << -1 << "Roller, Alpha <br>Width: 800mm";
        QTest::newRow("override wins") << "Roller" << "" << "" << "B" << "D" << 0 << 0 << false << 0.0 << false << -1
                                       << "Roller <br>Band: D";
        // A band override of one space counts as no band, so the line is dropped.
        QTest::newRow("blank band") << "Roller" << "" << "" << "" << " " << 0 << 0 << false << 0.0 << false << -1
                                    << "Roller";
        // Sizes are stored in millimetres and converted for display: 1219 / 25.4 is about 47.99
        // and shows as 48, and 1524 / 25.4 is exactly 60.
        QTest::newRow("inches") << "Roller" << "" << "" << "" << "" << 1219 << 1524 << true << 0.0 << false << -1
                                << "Roller <br>Width: 48in Drop: 60in";
        QTest::newRow("manual price closes its tags")
            << "Roller" << "" << "" << "" << "" << 0 << 0 << false << 12.0 << true << -1
            << "Roller <br>Current Price: <b><font color='blue'>12.00</font></b>";
        // The summary is rich text, so characters with a meaning in markup must be escaped in the
        // names, while the line breaks and tags added by the summary itself stay as they are.
        QTest::newRow("names are escaped")
            << "Roller <b>" << "A&B" << "\"White\"" << "<i>" << "" << 0 << 0 << false << 0.0 << false << -1
            << "Roller &lt;b&gt;, A&amp;B, &quot;White&quot; <br>Band: &lt;i&gt;";
        QTest::newRow("nothing") << "" << "" << "" << "" << "" << 0 << 0 << false << 0.0 << false << -1 << "";
    }
    void itemInfo()
    {
        QFETCH(QString, product);
        QFETCH(QString, range);
        QFETCH(QString, colour);
        QFETCH(QString, band);
        QFETCH(QString, bandOverride);
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(bool, inches);
        QFETCH(double, price);
        QFETCH(bool, manual);
        QFETCH(int, optionIndex);
        QFETCH(QString, expected);
        VelaOrderItem item;
        item.set_bl_product(product);
        item.set_bl_range(range);
        item.set_bl_color(colour);
        item.set_bl_band(band);
        item.set_bl_bandOverride(bandOverride);
        item.set_bl_width(width);
        item.set_bl_drop(drop);
        item.set_bl_inches(inches);
        item.set_item_price(price);
        item.set_manualPrice(manual);
        QCOMPARE(item.itemInfo(optionIndex), expected);
        // QML calls it by name.
        QString viaMeta;
        // invokeMethod returns false when the method is not invokable with this signature, so this
        // also guards against losing its exposure to QML.
        QVERIFY(QMetaObject::invokeMethod(&item, "itemInfo", Q_RETURN_ARG(QString, viaMeta), Q_ARG(int, optionIndex)));
        QCOMPARE(viaMeta, expected);
    }

    // The total is the item's own custDiscVal plus that of each group times its quantity. Here
    // that is 2.5 + 3 × 1.0 + 1 × 0.25 = 5.75.
    void totalCustDiscount()
    {
        VelaOrderItem item;
        QCOMPARE(item.totalCustDiscount(), 0.0);
        item.set_calcMap({{QStringLiteral("custDiscVal"), 2.5}});
        OptionGroup *three = makeGroup(QStringLiteral("Motor"), QStringLiteral("M1"), QString(), false, &item);
        three->set_multiple(3);
        three->set_optsCalcMap({{QStringLiteral("custDiscVal"), 1.0}});
        OptionGroup *none = makeGroup(QStringLiteral("Chain"), QStringLiteral("C1"), QString(), false, &item);
        none->set_multiple(0); // a quantity below 2 counts once
        // The discount is given as text here and must still be read as the number 0.25.
        none->set_optsCalcMap({{QStringLiteral("custDiscVal"), QStringLiteral("0.25")}});
        OptionGroup *noKey = makeGroup(QStringLiteral("Side"), QStringLiteral("L"), QString(), false, &item);
        // Has a quantity of 4 but no custDiscVal, so it adds nothing.
        noKey->set_multiple(4);
        item.appendOptionGroup(three);
        item.appendOptionGroup(none);
        item.appendOptionGroup(noKey);
        QCOMPARE(item.totalCustDiscount(), 2.5 + 3.0 + 0.25);
    }

    // The four arrays are parallel: the same index in each describes one slot. Shorter arrays are
    // allowed, and missing elements give an empty group name, no price or a false manual flag.
    void extrasToOptionGroups()
    {
        const QJsonObject doc{
            {QStringLiteral("extras"),
             QJsonArray{"Wall", "", "Chain", "d3", "d4", "d5", "d6", "d7", "ninth"}},
            {QStringLiteral("extrasGps"), QJsonArray{"Brackets", "x", "Control"}},
            {QStringLiteral("extrasPrices"), QJsonArray{12.5, 3, 0, -1}},
            {QStringLiteral("extrasPricesMan"), QJsonArray{true}}};
        VelaOrderItem item;
        QAbstractItemModelTester tester(item.m_optionsModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        item.extrasToOptionGroups(doc);
        const QList<OptionGroup *> groups = item.optionGroups();
        QCOMPARE(groups.size(), 7); // slot 1 is empty, the ninth is beyond the eight slots
        QCOMPARE(groups.at(0)->description(), QStringLiteral("Wall"));
        // Group positions and slots drift apart after the empty slot 1: group 0 is slot 0, group 1
        // is slot 2 and group 2 is slot 3. The name x of slot 1 must therefore not appear on
        // Chain.
        QCOMPARE(groups.at(0)->optionGroup(), QStringLiteral("Brackets"));
        // The number 12.5 becomes text with two decimals.
        QCOMPARE(groups.at(0)->price(), QStringLiteral("12.50"));
        QVERIFY(groups.at(0)->manualPrice());
        QCOMPARE(groups.at(0)->multiple(), 1);
        QCOMPARE(groups.at(0)->parent(), &item);
        QCOMPARE(groups.at(1)->description(), QStringLiteral("Chain"));
        QCOMPARE(groups.at(1)->optionGroup(), QStringLiteral("Control"));
        QVERIFY(groups.at(1)->price().isEmpty()); // 0 is no price
        QVERIFY(!groups.at(1)->manualPrice());
        QVERIFY(groups.at(2)->price().isEmpty()); // negative
        QVERIFY(groups.at(2)->optionGroup().isEmpty()); // missing element
        QCOMPARE(groups.last()->description(), QStringLiteral("d7"));

        VelaOrderItem empty;
        // A document without any of the arrays is valid and adds no groups.
        empty.extrasToOptionGroups(QJsonObject{});
        QCOMPARE(empty.m_optionsModel->count(), 0);
    }

    // The two lookups differ in case handling: getOptionGroup needs the exact name, while
    // getDescList ignores case. So colour finds no group but still returns the list of Colour.
    void groupLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exactFound");
        QTest::addColumn<QStringList>("descList");
        QTest::newRow("exact") << "Colour" << true << QStringList{"Red", "Blue"};
        QTest::newRow("other case") << "colour" << false << QStringList{"Red", "Blue"};
        QTest::newRow("absent") << "Motor" << false << QStringList{};
    }
    void groupLookup()
    {
        QFETCH(QString, name);
        QFETCH(bool, exactFound);
        QFETCH(QStringList, descList);
        VelaOrderItem item;
        OptionGroup *colour = makeGroup(QStringLiteral("Colour"), QString(), QString(), false, &item);
        colour->update_descList({QStringLiteral("Red"), QStringLiteral("Blue")});
        // Differs from the first group just in case, so a lookup that ignores case matches both
        // and the order of appending decides. Its Green must never be returned.
        OptionGroup *second = makeGroup(QStringLiteral("COLOUR"), QString(), QString(), false, &item);
        second->update_descList({QStringLiteral("Green")});
        item.appendOptionGroup(colour);
        item.appendOptionGroup(second);
        OptionGroup *found = nullptr;
        // Called by name as QML would, which needs the group pointer type to work as a return
        // value. An unknown name yields a null pointer, while the call itself still succeeds.
        QVERIFY(QMetaObject::invokeMethod(&item, "getOptionGroup", Q_RETURN_ARG(OptionGroup *, found),
                                          Q_ARG(QString, name)));
        QCOMPARE(found, exactFound ? colour : nullptr);
        QCOMPARE(item.getDescList(name), descList); // the first match in model order
    }

    // The options screen lists groups by their sequence number; equal numbers
    // keep the order the catalogue gave, and a renumbered group moves.
    void optionsViewSortedBySeq()
    {
        VelaOrderItem item;
        QAbstractItemModelTester tester(item.optionsProxy(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // B and D share number 1 and were appended in that order, so the sorted view must give B,
        // D, C, A.
        const QList<QPair<QString, int>> groups{{"A", 3}, {"B", 1}, {"C", 2}, {"D", 1}};
        for (const auto &p : groups) {
            OptionGroup *g = makeGroup(p.first, QString(), QString(), false, &item);
            g->update_seq(p.second);
            item.appendOptionGroup(g);
        }
        // Reads the names through the sorted view at the time of each call, so the second call
        // sees the effect of the renumbering. The role is looked up on the source model, as the
        // view passes roles through.
        auto names = [&item]() {
            QStringList out;
            const int role = item.m_optionsModel->roleForName("optionGroup");
            for (int r = 0; r < item.optionsProxy()->rowCount(); ++r)
                out << item.optionsProxy()->index(r, 0).data(role).toString();
            return out;
        };
        QCOMPARE(names(), QStringList({"B", "D", "C", "A"}));
        // Changing the number alone has to move the row: A goes from last to first without being
        // appended again or the view being sorted by hand.
        item.getOptionGroup(QStringLiteral("A"))->update_seq(0);
        QCOMPARE(names(), QStringList({"A", "B", "D", "C"}));
    }

    void itemFreesItsGroups()
    {
        QPointer<OptionGroup> g;
        {
            VelaOrderItem item;
            // Created without a parent on purpose: appending must hand ownership to the item,
            // whose destruction at the end of the inner block then frees the group.
            g = makeGroup(QStringLiteral("Brackets"), QString(), QString(), false, nullptr);
            item.appendOptionGroup(g);
            QCOMPARE(g->parent(), &item);
        }
        QVERIFY(g.isNull());
    }
};

VELA_TEST_MAIN(TestVelaOrderItem)
#include "tst_velaorderitem.moc"
