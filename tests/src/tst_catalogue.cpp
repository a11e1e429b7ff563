// The catalogue folders as the capture screen sees them: which catalogue is
// current, the product list with its fixed entries, supplier catalogues and
// their _adj folders, partner products and the per-supplier notes.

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

// The settings that tests here store. init() removes them before each test, so a row that sets
// nothing finds them absent; a test that stores a further key has to add it here.
const QStringList kTouchedSettings{QStringLiteral("oths_b"),      QStringLiteral("allowAdd_b"),
                                   QStringLiteral("catalogues_sl"), QStringLiteral("Vela Partners"),
                                   QStringLiteral("cntlr_sl"),    QStringLiteral("cntlv_sl"),
                                   QStringLiteral("rms_sl"),      QStringLiteral("fix_sl"),
                                   QStringLiteral("msr_sl"),      QStringLiteral("regem_s")};

} // namespace

// Runs a VelaOrder on a catalogue tree in a temporary data folder. The current catalogue is global
// state, held in the Utils folders and in nonLocalCatalogue, so each test gets a new order over a
// prepared tree instead of relying on what the test before it left.
class TestCatalogue : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    TestSupport::CatalogueFixture m_catalogue;
    // A pointer, because the order has to be built after the catalogue is prepared and dropped
    // again between tests.
    std::unique_ptr<TestOrder> m_order;

    // The first star reaches the TestOrder, the second the VelaOrder inside it. Usable only
    // between init() and cleanup(); outside of that the pointer is null.
    VelaOrder &order() { return **m_order; }
    // Computed on each call because Utils::dataFolder is not set until initTestCase() has run.
    QString mainCatalogue() const { return Utils::dataFolder + QStringLiteral("/V3VelaData"); }
    // Meets both conditions for partner products, the settings key and the entry in the account's
    // catalogue list. Acme EDI is listed too, as setCatalogue() refuses a catalogue that the
    // account does not have.
    void offerPartners()
    {
        Utils::settings->setValue(QStringLiteral("Vela Partners"), true);
        Utils::settings->setList(QStringLiteral("catalogues_sl"),
                                 QStringList{QStringLiteral("Vela Partners"), QStringLiteral("Acme EDI")});
    }

private slots:
    // Initialised twice on purpose: the first call makes the settings available so that the data
    // path can be stored, the second takes up the new path. Without the second, the tests would
    // work in the folder that was configured before.
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
    }

    // The order of steps matters: the settings are cleared and the tree prepared before the order
    // is built, so that it cannot pick up values or folders from the previous test.
    void init()
    {
        for (const QString &key : kTouchedSettings)
            Utils::settings->remove(key);
        QVERIFY(m_catalogue.prepare());
        m_order = std::make_unique<TestOrder>();
    }

    void cleanup()
    {
        m_order.reset();
    }

    // The fixed entries and their place follow the two settings; the three
    // products the shops sell most lead, the rest stay in name order.
    void productListOfTheMainCatalogue_data()
    {
        // An invalid variant leaves the setting absent, which is a case of its own: by default the
        // add entry is offered and stands second.
        QTest::addColumn<QVariant>("oths");
        QTest::addColumn<QVariant>("allowAdd");
        QTest::addColumn<QStringList>("expected");
        const QStringList products{QStringLiteral("Roller"), QStringLiteral("Vertical 127"), QStringLiteral("Allusion"),
                                   QStringLiteral("Venetian")};
        QTest::newRow("defaults") << QVariant() << QVariant() << QStringList{QString(), comboAddEntry} + products;
        QTest::newRow("add last") << QVariant(false) << QVariant() << QStringList{QString()} + products + QStringList{comboAddEntry};
        // The value is the text "false", not a boolean, so a check for mere presence or for
        // non-empty text would wrongly keep the add entry.
        QTest::newRow("no add") << QVariant() << QVariant(QStringLiteral("false")) << QStringList{QString()} + products;
    }
    void productListOfTheMainCatalogue()
    {
        QFETCH(QVariant, oths);
        QFETCH(QVariant, allowAdd);
        QFETCH(QStringList, expected);
        if (oths.isValid())
            Utils::settings->setValue(QStringLiteral("oths_b"), oths);
        if (allowAdd.isValid())
            Utils::settings->setValue(QStringLiteral("allowAdd_b"), allowAdd);
        // Attached before the model is filled, so it also checks the change signals sent while the
        // entries go in.
        QAbstractItemModelTester tester(order().productCBModel()->entryObjects());
        order().populateModels();
        QCOMPARE(order().productCBModel()->comboList(), expected);
        // The list asked for by name has to match the one held by the model.
        QCOMPARE(order().populateCBModel(QStringLiteral("product")), expected);
    }

    // Partner products are offered only with the account's partner key and
    // catalogue entry, and only those the account took on (adjustment tags
    // with user_excluded false: not Plain Shade without tags, nor Trial Shade
    // whose tags lack the key) and the partner did not hide (Hidden Shade);
    // promoted ones first, all after the first two entries.
    void partnerProductsJoinTheMainList_data()
    {
        QTest::addColumn<bool>("settingKey");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QVariant>("oths");
        QTest::addColumn<QStringList>("expected");
        const QStringList own{QStringLiteral("Roller"), QStringLiteral("Vertical 127"), QStringLiteral("Allusion"),
                              QStringLiteral("Venetian")};
        // Shade Pro stands before Budget Shade although B sorts before S, because promoted
        // products come first.
        const QStringList partners{QStringLiteral("[P] Shade Pro"), QStringLiteral("[N] Budget Shade")};
        QTest::newRow("offered") << true << true << QVariant() << QStringList{QString(), comboAddEntry} + partners + own;
        // With the add entry at the end, the blank is alone at the top and the partner products
        // start at index 1 instead of 2.
        QTest::newRow("after the first entry when add goes last")
            << true << true << QVariant(false) << QStringList{QString()} + partners + own + QStringList{comboAddEntry};
        QTest::newRow("no settings key") << false << true << QVariant() << QStringList{QString(), comboAddEntry} + own;
        QTest::newRow("not an account catalogue") << true << false << QVariant() << QStringList{QString(), comboAddEntry} + own;
    }
    // Each condition is set by itself, so the rows show that the settings key alone, or the
    // catalogue entry alone, adds nothing.
    void partnerProductsJoinTheMainList()
    {
        QFETCH(bool, settingKey);
        QFETCH(bool, listed);
        QFETCH(QVariant, oths);
        QFETCH(QStringList, expected);
        if (settingKey)
            Utils::settings->setValue(QStringLiteral("Vela Partners"), QString());
        if (listed)
            Utils::settings->setList(QStringLiteral("catalogues_sl"), QStringList{QStringLiteral("Vela Partners")});
        if (oths.isValid())
            Utils::settings->setValue(QStringLiteral("oths_b"), oths);
        order().populateModels();
        QCOMPARE(order().productCBModel()->comboList(), expected);
        // The partner tree is only borrowed for the list.
        QCOMPARE(Utils::catalogueFolder, mainCatalogue());
    }

    // An account that sells only the partner range hides its own products.
    void centralOnlyAccountHidesItsOwnProducts()
    {
        m_catalogue.markChanged();
        offerPartners();
        // The tags file is found by this account name, so the setting and the file name below have
        // to agree.
        Utils::settings->setValue(QStringLiteral("regem_s"), QStringLiteral("shop@example.com"));
        QVERIFY(TestSupport::writeFile(Utils::dataFolder + QStringLiteral("/shop@example.com_tags.ini"),
                                       "central_only=boolean:::true\n"));
        order().populateModels();
        // Just the account's own products go; the blank and the add entry stay in front of the
        // partner range.
        QCOMPARE(order().productCBModel()->comboList(),
                 (QStringList{QString(), comboAddEntry, QStringLiteral("[P] Shade Pro"), QStringLiteral("[N] Budget Shade")}));
        QFile::remove(Utils::dataFolder + QStringLiteral("/shop@example.com_tags.ini"));
    }

    // A supplier catalogue: its _adj folder picks the products, and no list
    // offers "add..." while it is current; back on "Local" they do again.
    void supplierCatalogueAndBack()
    {
        offerPartners();
        QVERIFY(order().setCatalogue(QStringLiteral("Acme EDI")));
        QVERIFY(nonLocalCatalogue);
        QCOMPARE(Utils::catalogueFolder, Utils::dataFolder + QStringLiteral("/Acme EDI"));
        QCOMPARE(Utils::productsFolder, Utils::dataFolder + QStringLiteral("/Acme EDI/Products"));
        // Partner products are missing although offerPartners() has switched them on: they join
        // the main catalogue's list alone.
        QCOMPARE(order().productCBModel()->comboList(),
                 (QStringList{QString(), QStringLiteral("Roller"), QStringLiteral("Vertical 89")}));

        QVERIFY(order().setCatalogue(QStringLiteral("Local")));
        QVERIFY(!nonLocalCatalogue);
        QCOMPARE(Utils::productsFolder, mainCatalogue() + QStringLiteral("/Products"));
        // Three entries are enough here: the add entry and the first partner product both show
        // that the main list has been rebuilt.
        QCOMPARE(order().productCBModel()->comboList().mid(0, 3),
                 (QStringList{QString(), comboAddEntry, QStringLiteral("[P] Shade Pro")}));
    }

    // The catalogue already current is left alone: nothing is rebuilt.
    void currentCatalogueIsNotRebuilt_data()
    {
        // A new order starts on the local catalogue, so both names ask for what is already
        // current.
        QTest::addColumn<QString>("name");
        QTest::newRow("Local") << QStringLiteral("Local");
        QTest::newRow("empty name is the local catalogue") << QString();
    }
    void currentCatalogueIsNotRebuilt()
    {
        QFETCH(QString, name);
        QSignalSpy rebuilt(order().productCBModel(), &ComboBoxModel::comboListChanged);
        // Asking for the current catalogue counts as success, so the caller gets true even though
        // nothing was done.
        QVERIFY(order().setCatalogue(name));
        QCOMPARE(rebuilt.count(), 0);
        QVERIFY(!nonLocalCatalogue);
    }

    // A catalogue that cannot be used leaves the current one in place: paths,
    // flag and lists stay as they were.
    void unusableCatalogueKeepsTheCurrentOne_data()
    {
        // Each row fails for a different reason: Gone EDI is listed for the account but has no
        // folder, Other is not listed, and ../Acme EDI is listed by the test yet leads out of the
        // data folder. The last one shows that being listed is not enough.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logged");
        QTest::newRow("folder missing") << QStringLiteral("Gone EDI") << QStringLiteral("Failed to find the catalogue folder");
        QTest::newRow("not an account catalogue") << QStringLiteral("Other") << QStringLiteral("not a catalogue of this account");
        QTest::newRow("outside the data folder") << QStringLiteral("../Acme EDI") << QStringLiteral("not a catalogue of this account");
    }
    void unusableCatalogueKeepsTheCurrentOne()
    {
        QFETCH(QString, name);
        QFETCH(QString, logged);
        Utils::settings->setList(QStringLiteral("catalogues_sl"),
                                 QStringList{QStringLiteral("Acme EDI"), QStringLiteral("Gone EDI"), QStringLiteral("../Acme EDI")});
        // Starts from a supplier catalogue, not the local one; otherwise a fallback to "Local"
        // would look the same as keeping the current catalogue.
        QVERIFY(order().setCatalogue(QStringLiteral("Acme EDI")));
        const QStringList products = order().productCBModel()->comboList();
        QSignalSpy rebuilt(order().productCBModel(), &ComboBoxModel::comboListChanged);

        // Has to stand before the call that logs. It also makes the test fail if no critical
        // message matches, so the reason for the refusal is checked as well.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
        QVERIFY(!order().setCatalogue(name));
        QCOMPARE(Utils::catalogueFolder, Utils::dataFolder + QStringLiteral("/Acme EDI"));
        QCOMPARE(Utils::productsFolder, Utils::dataFolder + QStringLiteral("/Acme EDI/Products"));
        QVERIFY(nonLocalCatalogue);
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(order().productCBModel()->comboList(), products);
    }

    // The lists treat their settings differently. Controls follow the words Roller and Venetian in
    // the product name; with neither or both, the two lists are joined, the roller one first, and
    // Q is kept once.
    void fixedLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("expected");
        const QString blank = comboBlankEntry;
        QTest::newRow("controls, neither kind") << "controls" << "Allusion" << QStringList{blank, "P", "Q", "R"};
        QTest::newRow("controls, roller") << "controls" << "Big Roller" << QStringList{blank, "P", "Q"};
        QTest::newRow("controls, venetian") << "controls" << "Venetian" << QStringList{blank, "R", "Q"};
        QTest::newRow("controls, both kinds") << "controls" << "Roller Venetian" << QStringList{blank, "P", "Q", "R"};
        // "Kitchen, Hall," is split at the commas and left untrimmed, so the space before Hall and
        // the empty last part survive. This is also the one list here with an add entry.
        QTest::newRow("rooms keep their spelling") << "rooms" << "" << QStringList{"Kitchen", " Hall", "", comboAddEntry};
        // "Top , Face,Top" is trimmed and the second Top dropped. The measure types in the next
        // row are trimmed too, but keep their duplicate and get no blank.
        QTest::newRow("fixing types") << "fixtype" << "" << QStringList{blank, "Top", "Face"};
        QTest::newRow("measure types") << "measuretype" << "" << QStringList{"Recess", "Exact", "Recess"};
        QTest::newRow("unknown list") << "colours" << "" << QStringList{};
    }
    void fixedLists()
    {
        QFETCH(QString, name);
        QFETCH(QString, product);
        QFETCH(QStringList, expected);
        Utils::settings->setValue(QStringLiteral("cntlr_sl"), QStringLiteral("P, Q"));
        Utils::settings->setValue(QStringLiteral("cntlv_sl"), QStringLiteral("R,Q "));
        Utils::settings->setValue(QStringLiteral("rms_sl"), QStringLiteral("Kitchen, Hall,"));
        Utils::settings->setValue(QStringLiteral("fix_sl"), QStringLiteral("Top , Face,Top"));
        Utils::settings->setValue(QStringLiteral("msr_sl"), QStringLiteral("Recess, Exact ,Recess"));
        // The controls depend on the product of the current item, so a blind has to be added
        // before its product can be set.
        order().addBlind(QStringLiteral("Kitchen"));
        order().getVelaOrderItem()->set_bl_product(product);
        QCOMPARE(order().populateCBModel(name), expected);
    }

    // Mode 0 leaves the add entry out, 1 puts it in whatever the catalogue, and -1 lets the
    // settings and the current catalogue decide.
    void initComboList_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("nonLocal");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty, no add") << QStringList{} << 0 << false << QStringList{""};
        // A single space is not the empty entry, so an empty one is still put in front of it.
        QTest::newRow("blank first is not empty") << QStringList{" ", "A"} << 0 << false << QStringList{"", " ", "A"};
        QTest::newRow("settings allow") << QStringList{"A"} << -1 << false << QStringList{"", comboAddEntry, "A"};
        QTest::newRow("supplier catalogue") << QStringList{"A"} << -1 << true << QStringList{"", "A"};
        QTest::newRow("always") << QStringList{"A"} << 1 << true << QStringList{"", comboAddEntry, "A"};
        // An add entry already present stays where it is, even in last place, and the leading
        // empty entry is not doubled.
        QTest::newRow("add entry kept once") << QStringList{"", "A", comboAddEntry} << 1 << false
                                             << QStringList{"", "A", comboAddEntry};
    }
    void initComboList()
    {
        QFETCH(QStringList, list);
        QFETCH(int, mode);
        QFETCH(bool, nonLocal);
        QFETCH(QStringList, expected);
        nonLocalCatalogue = nonLocal;
        order().initComboList(list, mode);
        // Reset before the comparison, because a failing QCOMPARE returns at once and would leave
        // the flag set for later tests.
        nonLocalCatalogue = false;
        QCOMPARE(list, expected);
    }

    // The note of the chosen supplier, or a hint while none is chosen.
    void supplierNotes_data()
    {
        // The hint appears only for a product that has notes while no supplier is chosen. A
        // supplier without a note gives an empty text, and so does a product without prod.ini,
        // even with no supplier.
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen supplier") << "Roller" << "Acme Blinds" << "Acme rollers are made to order in 5 days.";
        QTest::newRow("no note for this supplier") << "Roller" << "blindco" << "";
        QTest::newRow("no supplier yet") << "Roller" << "" << "Select ranges to view item notes";
        QTest::newRow("product without prod.ini") << "Vertical 127" << "" << "";
        // The leading underscores mark a partner product; the next row finds the same note without
        // them. Neither row switches the partner range on, so notes do not depend on it being
        // offered.
        QTest::newRow("partner product") << "__Shade Pro" << "Partner Supply" << "Partner Supply ships from the central warehouse.";
        QTest::newRow("partner product by its plain name") << "Shade Pro" << "Partner Supply"
                                                           << "Partner Supply ships from the central warehouse.";
        // The name would lead out of the products folder, so it yields neither a note nor the
        // hint.
        QTest::newRow("name outside the catalogue") << "../Roller" << "" << "";
    }
    void supplierNotes()
    {
        QFETCH(QString, product);
        QFETCH(QString, supplier);
        QFETCH(QString, expected);
        // Asked before there is an item, which has to give an empty text instead of reading a
        // missing one.
        QCOMPARE(order().supplierNotes(), QString());
        order().addBlind(QStringLiteral("Hall"));
        VelaOrderItem *item = order().getVelaOrderItem();
        item->set_bl_product(product);
        item->set_bl_supplier(supplier);
        QCOMPARE(order().supplierNotes(), expected);
    }
};

VELA_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
