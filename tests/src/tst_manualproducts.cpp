// Manually added products in the capture screen's lists: the names of the
// product database follow the catalogue's own at every level of the chain
// while the feature is on, and names typed on the screen are stored under
// the item's choices.

#include "appglobals.h"
#include "appsettings.h"
#include "productdb.h"
#include "sqlitecli.h"
#include "testorder.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"

#include <QFile>

#include <memory>

namespace {

const QString kAdd = comboAddEntry;

using Rows = QList<QStringList>;

Rows tableRows()
{
    return SqliteCli::rows(ProductDb::filePath(), QStringLiteral("SELECT product, supplier, range, colour FROM Products "
                                                                 "ORDER BY product, supplier, range, colour"));
}

} // namespace

class TestManualProducts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<TestOrder> m_order;
    std::unique_ptr<ProductDb> m_db;

    VelaOrder &order() { return **m_order; }
    VelaOrderItem *item() { return order().getVelaOrderItem(); }

    void newOrder()
    {
        m_order.reset();
        m_order = std::make_unique<TestOrder>();
        order().populateModels();
        order().addBlind(QStringLiteral("Lounge"));
        QVERIFY(item());
    }
    // The start-up database, opened as the settings stand now.
    void openDb()
    {
        m_db = std::make_unique<ProductDb>();
        AppGlobals::productDb = m_db.get();
    }
    void closeDb()
    {
        AppGlobals::productDb = nullptr;
        m_db.reset();
    }
    void choose(ComboBoxModel *model, const QString &entry, void (VelaOrder::*selected)(int))
    {
        const int index = model->index(entry);
        QVERIFY2(index >= 0, qPrintable(entry + QStringLiteral(" not offered: ") + model->comboList().join('|')));
        (order().*selected)(index);
    }
    void chooseProduct(const QString &p) { choose(order().productCBModel(), p, &VelaOrder::productSelected); }
    void chooseSupplier(const QString &s) { choose(order().supplierCBModel(), s, &VelaOrder::supplierSelected); }
    void chooseRange(const QString &r) { choose(order().rangeCBModel(), r, &VelaOrder::rangeSelected); }

    // The lists of the chain Roller, Acme Blinds, Alpha as the catalogue
    // alone gives them.
    QList<QStringList> catalogueLists()
    {
        closeDb();
        newOrder();
        chooseProduct(QStringLiteral("Roller"));
        const QStringList suppliers = order().supplierCBModel()->comboList();
        chooseSupplier(QStringLiteral("Acme Blinds"));
        const QStringList ranges = order().rangeCBModel()->comboList();
        chooseRange(QStringLiteral("Alpha"));
        return {order().productCBModel()->comboList(), suppliers, ranges, order().colourCBModel()->comboList()};
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        QVERIFY(TestSupport::freshCatalogue());
    }

    void init()
    {
        ProductDb::close();
        QFile::remove(ProductDb::filePath());
        Utils::settings->setValue(QStringLiteral("prodDB_b"), true);
    }

    void cleanup()
    {
        closeDb();
        m_order.reset();
    }

    // Manual names come after the catalogue's at every level; a name the
    // catalogue already offers (in any case) is not offered twice.
    void manualNamesFollowTheCatalogue()
    {
        const QList<QStringList> plain = catalogueLists();
        openDb();
        QVERIFY(m_db->addProduct(QStringLiteral("Shutters")));
        QVERIFY(m_db->addProduct(QStringLiteral("roller")));
        QVERIFY(m_db->addSupplier(QStringLiteral("Roller"), QStringLiteral("Manual Supply")));
        QVERIFY(m_db->addSupplier(QStringLiteral("Roller"), QStringLiteral("BLINDCO")));
        QVERIFY(m_db->addRange(QStringLiteral("Roller"), QStringLiteral("Acme Blinds"), QStringLiteral("Own Range")));
        QVERIFY(m_db->addColour(QStringLiteral("Roller"), QStringLiteral("Acme Blinds"), QStringLiteral("Alpha"),
                                QStringLiteral("Teal")));
        newOrder();
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(order().supplierCBModel()->comboList(), plain.at(1) + QStringList{"Manual Supply"});
        chooseSupplier(QStringLiteral("Acme Blinds"));
        QCOMPARE(order().rangeCBModel()->comboList(), plain.at(2) + QStringList{"Own Range"});
        chooseRange(QStringLiteral("Alpha"));
        QCOMPARE(order().colourCBModel()->comboList(), plain.at(3) + QStringList{"Teal"});
        QCOMPARE(order().productCBModel()->comboList(), plain.at(0) + QStringList{"Shutters"});
    }

    // A product only the database knows: its names make the whole chain,
    // and a short list picks its one choice as the catalogue's do.
    void manualProductChain()
    {
        openDb();
        QVERIFY(m_db->addColour(QStringLiteral("Shutters"), QStringLiteral("Wood Co"), QStringLiteral("Plantation"),
                                QStringLiteral("Oak")));
        newOrder();
        chooseProduct(QStringLiteral("Shutters"));
        QCOMPARE(order().supplierCBModel()->comboList(), (QStringList{"", kAdd, "Wood Co"}));
        QCOMPARE(item()->bl_supplier(), QStringLiteral("Wood Co"));
        QCOMPARE(order().rangeCBModel()->comboList(), (QStringList{"", kAdd, "Plantation"}));
        QCOMPARE(item()->bl_range(), QStringLiteral("Plantation"));
        QCOMPARE(order().colourCBModel()->comboList(), (QStringList{"", kAdd, "Oak"}));
        QCOMPARE(item()->bl_color(), QStringLiteral("Oak"));
    }

    // Names typed on the capture screen go below the item's own choices.
    void typedNamesAreStored_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Rows>("expected");
        QTest::newRow("product") << "product" << "Awning" << Rows{{"Awning", "", "", ""}};
        QTest::newRow("supplier") << "supplier" << "Sun Co" << Rows{{"Roller", "Sun Co", "", ""}};
        QTest::newRow("range") << "range" << "Own Range" << Rows{{"Roller", "Acme Blinds", "Own Range", ""}};
        QTest::newRow("colour") << "colour" << "Teal" << Rows{{"Roller", "Acme Blinds", "Alpha", "Teal"}};
        QTest::newRow("other type") << "band" << "Z" << Rows();
        QTest::newRow("empty name") << "colour" << "" << Rows();
    }
    void typedNamesAreStored()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(Rows, expected);
        openDb();
        newOrder();
        chooseProduct(QStringLiteral("Roller"));
        chooseSupplier(QStringLiteral("Acme Blinds"));
        chooseRange(QStringLiteral("Alpha"));
        Utils::settings->remove(QStringLiteral("dbmod"));
        order().addProductDbItem(name, type);
        QCOMPARE(tableRows(), expected);
        QCOMPARE(Utils::settings->boolValue(QStringLiteral("dbmod"), false), !expected.isEmpty());
    }

    // With the feature off the lists are the catalogue's alone and typed
    // names are not kept.
    void featureOff()
    {
        const QList<QStringList> plain = catalogueLists();
        openDb();
        QVERIFY(m_db->addProduct(QStringLiteral("Shutters")));
        QVERIFY(m_db->addSupplier(QStringLiteral("Roller"), QStringLiteral("Manual Supply")));
        Utils::settings->setValue(QStringLiteral("prodDB_b"), false);
        openDb();
        newOrder();
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(order().supplierCBModel()->comboList(), plain.at(1));
        QCOMPARE(order().productCBModel()->comboList(), plain.at(0));
        order().addProductDbItem(QStringLiteral("Awning"), QStringLiteral("product"));
        QCOMPARE(tableRows(), (Rows{{"Roller", "Manual Supply", "", ""}, {"Shutters", "", "", ""}}));
    }
};

VELA_TEST_MAIN(TestManualProducts)
#include "tst_manualproducts.moc"
