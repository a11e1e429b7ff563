// The selection chain of the capture screen over the fixture catalogues:
// each choice fills the lists of the level below, picks the only real choice
// of a short list, and writes the values into the item being edited.

#include "appglobals.h"
#include "appsettings.h"
#include "testorder.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

namespace {

const QString kAdd = comboAddEntry;
const QString kBlank = comboBlankEntry;

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    TestSupport::CatalogueFixture m_catalogue;
    std::unique_ptr<TestOrder> m_order;

    VelaOrder &order() { return **m_order; }
    VelaOrderItem *item() { return order().getVelaOrderItem(); }
    QStringList list(ComboBoxModel *model) { return model->comboList(); }

    void choose(ComboBoxModel *model, const QString &entry, void (VelaOrder::*selected)(int))
    {
        const int index = model->index(entry);
        QVERIFY2(index >= 0, qPrintable(entry + QStringLiteral(" not offered: ") + model->comboList().join('|')));
        (order().*selected)(index);
    }
    void chooseProduct(const QString &p) { choose(order().productCBModel(), p, &VelaOrder::productSelected); }
    void chooseSupplier(const QString &s) { choose(order().supplierCBModel(), s, &VelaOrder::supplierSelected); }
    void chooseRange(const QString &r) { choose(order().rangeCBModel(), r, &VelaOrder::rangeSelected); }
    void chooseColour(const QString &c) { choose(order().colourCBModel(), c, &VelaOrder::colourSelected); }

private slots:
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        Utils::settings->setValue(QStringLiteral("Vela Partners"), true);
        Utils::settings->setList(QStringLiteral("catalogues_sl"),
                                 QStringList{QStringLiteral("Vela Partners"), QStringLiteral("Acme EDI")});
        Utils::settings->setValue(QStringLiteral("msr_sl"), QStringLiteral("Outside, Inside"));
        Utils::settings->setValue(QStringLiteral("cntlr_sl"), QStringLiteral("Spring, Chain"));
        Utils::settings->setValue(QStringLiteral("cntlv_sl"), QStringLiteral("Wand,Cord"));
    }

    void init()
    {
        QVERIFY(m_catalogue.prepare());
        m_order = std::make_unique<TestOrder>();
        order().addBlind(QStringLiteral("Lounge"));
        QVERIFY(item());
    }

    void cleanup()
    {
        m_order.reset();
    }

    // A product with one supplier, one range and several colours: supplier
    // and range are picked for the user, the colour is not.
    void productWithOneSupplierPicksIt()
    {
        QAbstractItemModelTester supplierTester(order().supplierCBModel()->entryObjects());
        QAbstractItemModelTester colourTester(order().colourCBModel()->entryObjects());
        QSignalSpy supplierSpy(item(), &VelaOrderItem::bl_supplierChanged);
        chooseProduct(QStringLiteral("Vertical 127"));

        QCOMPARE(item()->bl_product(), QStringLiteral("Vertical 127"));
        QCOMPARE(list(order().supplierCBModel()), (QStringList{"", kAdd, "Acme Blinds"}));
        QCOMPARE(item()->bl_supplier(), QStringLiteral("Acme Blinds"));
        QCOMPARE(supplierSpy.count(), 1);
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", kAdd, "Louvre"}));
        QCOMPARE(item()->bl_range(), QStringLiteral("Louvre"));
        QCOMPARE(list(order().colourCBModel()), (QStringList{"", kAdd, "White", "Grey"}));
        QCOMPARE(item()->bl_color(), QString());
        QCOMPARE(list(order().bandCBModel()), (QStringList{kBlank, "V1"}));
        QVERIFY(order().changed());
        // No prod.ini: the standard lists, the controls of neither kind.
        QCOMPARE(list(order().measureTypeCBModel()), (QStringList{"Outside", "Inside"}));
        QCOMPARE(list(order().controlsCBModel()), (QStringList{kBlank, "Spring", "Chain", "Wand", "Cord"}));
    }

    // Two suppliers: none is picked, and nothing below is offered yet.
    void productWithTwoSuppliersWaits()
    {
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(list(order().supplierCBModel()), (QStringList{"", kAdd, "Acme Blinds", "blindco"}));
        QCOMPARE(item()->bl_supplier(), QString());
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", kAdd}));
        QCOMPARE(item()->bl_range(), QString());
        QCOMPARE(list(order().bandCBModel()), (QStringList{kBlank, "A", "B", "C"}));
    }

    // The product's own measure and control types, with the standard ones
    // behind when it asks for them; a previous choice that the new product
    // offers too survives the change.
    void productListsFromProdIni()
    {
        // The new item took the first standard type.
        QCOMPARE(item()->bl_measureType(), QStringLiteral("Outside"));
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(list(order().measureTypeCBModel()), (QStringList{"", "Recess", "Exact", "Outside", "Inside"}));
        QCOMPARE(list(order().controlsCBModel()), (QStringList{"", "Chain Left", "Chain Right"}));
        QCOMPARE(item()->bl_measureType(), QStringLiteral("Outside"));
        QCOMPARE(order().measureTypeCBModel()->currentIndex(), 3);
        QCOMPARE(item()->bl_controls(), QString());

        order().measureTypeCBModel()->set_currentIndex(1); // Recess, Roller's own
        chooseProduct(QStringLiteral("Allusion"));
        QCOMPARE(list(order().measureTypeCBModel()), (QStringList{"Outside", "Inside"}));
        QCOMPARE(item()->bl_measureType(), QStringLiteral("Outside"));
        QCOMPARE(order().measureTypeCBModel()->currentIndex(), 0);
    }

    // The controls offered follow the product just chosen, not the one it
    // replaces.
    void controlsFollowTheChosenProduct_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("venetian") << "Venetian" << QStringList{kBlank, "Wand", "Cord"} << kBlank;
        QTest::newRow("neither kind") << "Allusion" << QStringList{kBlank, "Spring", "Chain", "Wand", "Cord"} << kBlank;
        QTest::newRow("own list") << "Roller" << QStringList{"", "Chain Left", "Chain Right"} << "";
    }
    void controlsFollowTheChosenProduct()
    {
        QFETCH(QString, product);
        QFETCH(QStringList, controls);
        QFETCH(QString, chosen);
        chooseProduct(QStringLiteral("Vertical 127"));
        chooseProduct(product);
        QCOMPARE(list(order().controlsCBModel()), controls);
        QCOMPARE(item()->bl_controls(), chosen);
    }

    // Down the chain for both suppliers, whose files differ in header
    // spelling, case and encoding.
    void supplierRangeColour_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<QString>("colour");
        QTest::newRow("capitalised headers")
            << "Acme Blinds" << QStringList{"", kAdd, "Alpha", "Beta", "Gamma Blackout"} << "Alpha"
            << QStringList{"", kAdd, "White", "Cream", "Charcoal"} << "Cream";
        QTest::newRow("lower-case file, Windows-1252")
            << "blindco" << QStringList{"", kAdd, "Delta", "Epsilon"} << "Epsilon"
            << QStringList{"", kAdd, "Rose", QStringLiteral("Caf\u00e9")} << QStringLiteral("Caf\u00e9");
    }
    void supplierRangeColour()
    {
        QFETCH(QString, supplier);
        QFETCH(QStringList, ranges);
        QFETCH(QString, range);
        QFETCH(QStringList, colours);
        QFETCH(QString, colour);
        chooseProduct(QStringLiteral("Roller"));
        order().set_changed(false);
        chooseSupplier(supplier);
        QCOMPARE(item()->bl_supplier(), supplier);
        QCOMPARE(list(order().rangeCBModel()), ranges);
        QCOMPARE(item()->bl_range(), QString());
        QCOMPARE(item()->bl_band(), kBlank);
        QVERIFY(order().changed());

        chooseRange(range);
        QCOMPARE(item()->bl_range(), range);
        QCOMPARE(list(order().colourCBModel()), colours);
        QCOMPARE(item()->bl_color(), QString());

        chooseColour(colour);
        QCOMPARE(item()->bl_color(), colour);
        QCOMPARE(item()->bl_product(), QStringLiteral("Roller"));
        QCOMPARE(item()->bl_supplier(), supplier);
    }

    // Choosing the supplier already chosen, or the add entry, changes nothing.
    void repeatedOrAddChoicesAreIgnored()
    {
        chooseProduct(QStringLiteral("Roller"));
        chooseSupplier(QStringLiteral("Acme Blinds"));
        chooseRange(QStringLiteral("Alpha"));
        chooseColour(QStringLiteral("White"));
        QSignalSpy rangeSpy(item(), &VelaOrderItem::bl_rangeChanged);
        QSignalSpy colourSpy(item(), &VelaOrderItem::bl_colorChanged);
        chooseSupplier(QStringLiteral("Acme Blinds"));
        chooseSupplier(kAdd);
        chooseColour(kAdd);
        chooseColour(QStringLiteral("White"));
        order().supplierSelected(99);
        order().rangeSelected(99);
        QCOMPARE(rangeSpy.count(), 0);
        QCOMPARE(colourSpy.count(), 0);
        QCOMPARE(item()->bl_range(), QStringLiteral("Alpha"));
        QCOMPARE(item()->bl_color(), QStringLiteral("White"));

        // "add..." as a range leaves the range empty for the dialog to fill.
        chooseRange(kAdd);
        QCOMPARE(item()->bl_range(), QString());
        QCOMPARE(item()->bl_color(), QString());
    }

    void colourIndexBounds()
    {
        chooseProduct(QStringLiteral("Roller"));
        chooseSupplier(QStringLiteral("Acme Blinds"));
        chooseRange(QStringLiteral("Alpha"));
        chooseColour(QStringLiteral("Cream"));

        const int count = order().colourCBModel()->count();
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("m_colourCBModel.count() < index %1 %1").arg(count)));
        order().colourSelected(count);
        QCOMPARE(item()->bl_color(), QStringLiteral("Cream"));

        // -1 is the first entry, the empty one.
        order().colourSelected(-1);
        QCOMPARE(item()->bl_color(), QString());
        QCOMPARE(item()->bl_range(), QStringLiteral("Alpha"));
    }

    // The add entry of a product ends the choice there: the screen asks for
    // the new name, and the item's selection is already cleared.
    void addEntryAsProduct()
    {
        chooseProduct(QStringLiteral("Vertical 127"));
        QSignalSpy productSpy(item(), &VelaOrderItem::bl_productChanged);
        chooseProduct(kAdd);
        QCOMPARE(item()->bl_product(), QString());
        QCOMPARE(item()->bl_supplier(), QString());
        QCOMPARE(productSpy.count(), 0);
        order().productSelected(order().productCBModel()->count());
        QCOMPARE(item()->bl_product(), QString());
    }

    // In a supplier catalogue nothing offers "add..." and short lists choose
    // themselves.
    void supplierCatalogueChain()
    {
        item()->set_bl_catalogue(QStringLiteral("Acme EDI"));
        QVERIFY(order().setCatalogue(QStringLiteral("Acme EDI")));
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(list(order().supplierCBModel()), (QStringList{"", "Acme Blinds"}));
        QCOMPARE(item()->bl_supplier(), QStringLiteral("Acme Blinds"));
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", "Edi Alpha"}));
        QCOMPARE(item()->bl_range(), QStringLiteral("Edi Alpha"));
        QCOMPARE(list(order().colourCBModel()), (QStringList{"", "White", "Blue"}));
        QCOMPARE(list(order().bandCBModel()), (QStringList{kBlank, "E1"}));
    }

    // A partner product: the item carries the "__" name, the partner's
    // exclusions and disabled ranges apply, and only a range without colours
    // lets the user name one.
    void partnerProductChain()
    {
        QSignalSpy productSpy(item(), &VelaOrderItem::bl_productChanged);
        chooseProduct(QStringLiteral("[P] Shade Pro"));
        QCOMPARE(productSpy.value(0).value(0).toString(), QStringLiteral("__Shade Pro"));
        QCOMPARE(list(order().supplierCBModel()), (QStringList{"", "Partner Supply"}));
        QCOMPARE(item()->bl_supplier(), QStringLiteral("Partner Supply"));
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", "Classic", "Nova"}));
        QCOMPARE(list(order().controlsCBModel()), (QStringList{"", "Wand", "Motorised"}));
        QCOMPARE(list(order().bandCBModel()), (QStringList{kBlank, "P1"}));

        chooseRange(QStringLiteral("Classic"));
        QCOMPARE(list(order().colourCBModel()), (QStringList{"", "Snow", "Ash"}));
        chooseRange(QStringLiteral("Nova"));
        QCOMPARE(list(order().colourCBModel()), (QStringList{"", kAdd}));
    }

    // Values of an item that the catalogue no longer lists stay offered, so
    // an old order opens with its own choices.
    void itemValuesStayOffered()
    {
        chooseProduct(QStringLiteral("Roller"));
        chooseSupplier(QStringLiteral("Acme Blinds"));
        item()->set_bl_range(QStringLiteral("Discontinued"));
        item()->set_bl_color(QStringLiteral("Mauve"));
        order().loadRanges(QStringLiteral("Acme Blinds"));
        QCOMPARE(list(order().rangeCBModel()).last(), QStringLiteral("Discontinued"));
        order().loadColours(QStringLiteral("Discontinued"));
        QCOMPARE(list(order().colourCBModel()), (QStringList{"", kAdd, "Mauve"}));

        // A supplier name that is no single file name reads no file.
        item()->set_bl_supplier(QStringLiteral("../Roller/Ranges/Acme Blinds"));
        order().loadRanges(item()->bl_supplier());
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", kAdd, "Discontinued"}));
    }

    // Opening an item of the room rebuilds its lists from its own catalogue
    // and keeps its own measure and control types.
    void setBlindRebuildsTheItemsLists()
    {
        chooseProduct(QStringLiteral("Roller"));
        chooseSupplier(QStringLiteral("blindco"));
        chooseRange(QStringLiteral("Delta"));
        chooseColour(QStringLiteral("Ivory"));
        item()->set_bl_measureType(QStringLiteral("Exact"));
        item()->set_bl_controls(QStringLiteral("Chain Right"));
        VelaOrderItem *first = item();

        order().addBlind(QStringLiteral("Lounge"));
        VelaOrderItem *second = item();
        QVERIFY(second != first);
        chooseProduct(QStringLiteral("Vertical 127"));
        QCOMPARE(list(order().supplierCBModel()), (QStringList{"", kAdd, "Acme Blinds"}));

        order().setBlind(QStringLiteral("Lounge"), 0);
        QCOMPARE(order().getVelaOrderItem(), first);
        QCOMPARE(order().currentItem(), first);
        QCOMPARE(list(order().supplierCBModel()), (QStringList{"", kAdd, "Acme Blinds", "blindco"}));
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", kAdd, "Delta", "Epsilon"}));
        QCOMPARE(list(order().colourCBModel()), (QStringList{"", kAdd, "Linen", "Ivory"}));
        QCOMPARE(list(order().measureTypeCBModel()).at(order().measureTypeCBModel()->currentIndex()), QStringLiteral("Exact"));
        QCOMPARE(list(order().controlsCBModel()).at(order().controlsCBModel()->currentIndex()), QStringLiteral("Chain Right"));
        QCOMPARE(first->bl_measureType(), QStringLiteral("Exact"));
        QCOMPARE(first->bl_controls(), QStringLiteral("Chain Right"));
        QCOMPARE(first->bl_color(), QStringLiteral("Ivory"));

        // A type the product does not offer gives way to the list's top entry.
        first->set_bl_controls(QStringLiteral("Motor"));
        order().setBlind(QStringLiteral("Lounge"), 0);
        QCOMPARE(first->bl_controls(), QString());

        order().setBlind(QStringLiteral("Lounge"), 5);
        QCOMPARE(order().getVelaOrderItem(), first);
    }

    // The catalogue follows the item being edited; a catalogue name in an
    // order file that the account does not have is not followed.
    void setBlindFollowsTheItemsCatalogue()
    {
        item()->set_bl_catalogue(QStringLiteral("Acme EDI"));
        item()->set_bl_product(QStringLiteral("Roller"));
        item()->set_bl_supplier(QStringLiteral("Acme Blinds"));
        order().setBlind(QStringLiteral("Lounge"), 0);
        QVERIFY(nonLocalCatalogue);
        QCOMPARE(Utils::productsFolder, Utils::dataFolder + QStringLiteral("/Acme EDI/Products"));
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", "Edi Alpha"}));

        item()->set_bl_catalogue(QStringLiteral("Stolen EDI"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("not a catalogue of this account"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setBlind"));
        order().setBlind(QStringLiteral("Lounge"), 0);
        QCOMPARE(Utils::productsFolder, Utils::dataFolder + QStringLiteral("/Acme EDI/Products"));

        item()->set_bl_catalogue(QStringLiteral("Local"));
        order().setBlind(QStringLiteral("Lounge"), 0);
        QVERIFY(!nonLocalCatalogue);
        QCOMPARE(list(order().rangeCBModel()), (QStringList{"", kAdd, "Alpha", "Beta", "Gamma Blackout"}));
    }

    void evalStr_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sum") << "12.5+3" << "15.50";
        QTest::newRow("times") << "2 x 3" << "6.00";
        QTest::newRow("not an expression") << "abc" << "abc";
    }
    void evalStr()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        QCOMPARE(order().evalStr(expr), expected);
    }
};

VELA_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
