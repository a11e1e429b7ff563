// Option groups of an item from the product's extras files: which groups
// exist and in what order, their descriptions, codes, defaults, exclusions
// and the add entry; the user's choices and typed options; the summary text.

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

QStringList groupNames(const VelaOrderItem *item)
{
    QStringList names;
    for (const OptionGroup *g : item->optionGroups())
        names << g->optionGroup();
    return names;
}

const QString kAdd = comboAddEntry;

} // namespace

class TestOptionGroups : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    TestSupport::CatalogueFixture m_catalogue;
    std::unique_ptr<TestOrder> m_order;

    VelaOrder &order() { return **m_order; }
    VelaOrderItem *item() { return order().getVelaOrderItem(); }
    OptionGroup *group(const QString &name) { return item()->getOptionGroup(name); }
    void chooseProduct(const QString &product)
    {
        const int index = order().productCBModel()->index(product);
        QVERIFY2(index >= 0, qPrintable(product));
        order().productSelected(index);
    }
    QString productsFolder() const { return Utils::dataFolder + QStringLiteral("/V3VelaData/Products"); }

private slots:
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setValue(QStringLiteral("datapath"), m_data.path());
        Utils::init();
        Utils::settings->setValue(QStringLiteral("Vela Partners"), true);
        Utils::settings->setList(QStringLiteral("catalogues_sl"),
                                 QStringList{QStringLiteral("Vela Partners"), QStringLiteral("Acme EDI")});
    }

    void init()
    {
        for (const QString &key : {QStringLiteral("reqdtop_b"), QStringLiteral("reqdhasmt_b"), QStringLiteral("allowAdd_b")})
            Utils::settings->remove(key);
        QVERIFY(m_catalogue.prepare());
        m_order = std::make_unique<TestOrder>();
        order().addBlind(QStringLiteral("Study"));
        QVERIFY(item());
    }

    void cleanup()
    {
        m_order.reset();
    }

    // Every extras file but the info file is a group, unless the price
    // settings leave it out: the user's _adj setting wins over the
    // catalogue's, and a required group always stays. Groups are listed by
    // name, required ones first only when the setting asks for it.
    void groupsAndTheirOrder_data()
    {
        QTest::addColumn<bool>("requiredFirst");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("by name") << false
                                 << QStringList{"Brackets", "Chain", "Fascia", "Finish", "Motor", "Pelmet", "Side"};
        QTest::newRow("required first") << true
                                        << QStringList{"Brackets", "Side", "Chain", "Fascia", "Finish", "Motor", "Pelmet"};
    }
    void groupsAndTheirOrder()
    {
        QFETCH(bool, requiredFirst);
        QFETCH(QStringList, expected);
        Utils::settings->setValue(QStringLiteral("reqdtop_b"), requiredFirst);
        QAbstractItemModelTester tester(item()->m_optionsModel);
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(groupNames(item()), expected);
        // The screen's view sorts by the catalogue's sequence numbers.
        QStringList bySeq;
        for (int row = 0; row < item()->optionsProxy()->rowCount(); ++row)
            bySeq << item()->optionsProxy()->index(row, 0).data(item()->m_optionsModel->roleForName("optionGroup")).toString();
        QCOMPARE(bySeq, (QStringList{"Side", "Brackets", "Motor", "Chain", "Pelmet", "Finish", "Fascia"}));
    }

    // One row per group of the Roller fixture: its offered list, default,
    // preselected choice, code and the info file's columns.
    void groupContents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("descList");
        QTest::addColumn<QString>("defaultItem");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("seq");
        QTest::addColumn<QString>("notes");
        QTest::newRow("codes, default column, required")
            << "Brackets" << QStringList{"Standard", "Extension", "Ceiling"} << "Ceiling" << "Ceiling" << "BR3" << true
            << false << 1 << "Choose the bracket for the recess";
        QTest::newRow("default by its text")
            << "Chain" << QStringList{"", "Plastic Chain (Default)", "Metal Chain", "Weighted Chain", "Discount Chain", kAdd}
            << "Plastic Chain (Default)" << "Plastic Chain (Default)" << "" << false << false << 3 << "";
        QTest::newRow("codes mean no add entry")
            << "Motor" << QStringList{"", "Solva Motor", "Battery Motor"} << "" << "" << "" << false << false << 2
            << "Motors need a socket within 1m";
        QTest::newRow("quantity group without default")
            << "Finish" << QStringList{"", "Gloss", "Wider Finish", "Bad Cost", "Mystery", kAdd} << "" << "" << "" << false
            << true << 6 << "";
        QTest::newRow("required without codes")
            << "Side" << QStringList{"Left", "Right (Default)", kAdd} << "Right (Default)" << "Right (Default)" << ""
            << true << false << 0 << "";
        QTest::newRow("kept by the user's setting")
            << "Pelmet" << QStringList{"", "Pelmet Wood", "Pelmet Box", "Pelmet Area", kAdd} << "" << "" << "" << false
            << false << 4 << "";
    }
    void groupContents()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, descList);
        QFETCH(QString, defaultItem);
        QFETCH(QString, description);
        QFETCH(QString, code);
        QFETCH(bool, required);
        QFETCH(bool, multi);
        QFETCH(int, seq);
        QFETCH(QString, notes);
        chooseProduct(QStringLiteral("Roller"));
        OptionGroup *g = group(name);
        QVERIFY(g);
        QCOMPARE(g->descList(), descList);
        QCOMPARE(g->defaultItem(), defaultItem);
        QCOMPARE(g->description(), description);
        QCOMPARE(g->m_optionCode, code);
        QCOMPARE(g->isReqd(), required);
        QCOMPARE(g->isMulti(), multi);
        QCOMPARE(g->seq(), seq);
        QCOMPARE(g->notes(), notes);
        QCOMPARE(g->multiple(), 0);
        QVERIFY(!g->isAdded());
    }

    // A product name from an order file that is no single folder name
    // reads nothing outside the catalogue.
    void productNameOutsideTheCatalogue()
    {
        item()->set_bl_product(QStringLiteral("../V3VelaData/Products/Roller"));
        order().loadOptions();
        QVERIFY(item()->optionGroups().isEmpty());
    }

    void codesMapToDescriptions()
    {
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(group("Brackets")->m_codeToDescription.value("BR2"), QStringLiteral("Extension"));
        QCOMPARE(group("Brackets")->m_codeToDescription.size(), 3);
        QVERIFY(group("Chain")->m_codeToDescription.isEmpty());
        QVERIFY(!group("Valance"));
    }

    // Catalogues made on a case-insensitive system spell the info file
    // "_Info.csv": it is still the info file, not a group.
    void infoFileInAnotherCase()
    {
        chooseProduct(QStringLiteral("Venetian"));
        QCOMPARE(groupNames(item()), QStringList{"Tapes"});
        QCOMPARE(group("Tapes")->seq(), 1);
        QCOMPARE(group("Tapes")->descList(), (QStringList{"", "Ladder Tape", kAdd}));
    }

    void requiredGroupMayOfferTheEmptyEntry()
    {
        Utils::settings->setValue(QStringLiteral("reqdhasmt_b"), true);
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(group("Side")->descList(), (QStringList{"", "Left", "Right (Default)", kAdd}));
    }

    // The add entry is for code-less groups of the main catalogue only.
    void addEntryOnlyInTheMainCatalogue()
    {
        Utils::settings->setValue(QStringLiteral("allowAdd_b"), false);
        chooseProduct(QStringLiteral("Roller"));
        QVERIFY(!group("Chain")->descList().contains(kAdd));

        Utils::settings->remove(QStringLiteral("allowAdd_b"));
        order().addBlind(QStringLiteral("Study"));
        item()->set_bl_catalogue(QStringLiteral("Acme EDI"));
        QVERIFY(order().setCatalogue(QStringLiteral("Acme EDI")));
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(groupNames(item()), QStringList{"Fixing"});
        QCOMPARE(group("Fixing")->descList(), (QStringList{"", "Face Fix", "Top Fix"}));
    }

    // A partner product: its groups come from the partner tree, it never
    // offers "add...", and descriptions the partner disabled are not offered;
    // a default whose row is disabled is no default at all.
    void partnerGroups()
    {
        chooseProduct(QStringLiteral("[P] Shade Pro"));
        QCOMPARE(groupNames(item()), (QStringList{"Cassette", "Control"}));
        OptionGroup *control = group("Control");
        QCOMPARE(control->descList(), (QStringList{"Wand", "Motorised"}));
        QCOMPARE(control->description(), QStringLiteral("Motorised"));
        QCOMPARE(control->m_optionCode, QStringLiteral("C2"));
        QCOMPARE(group("Cassette")->descList(), (QStringList{"", "None (default)", "Square Cassette", "Old Cassette"}));
        QCOMPARE(group("Cassette")->description(), QStringLiteral("None (default)"));
    }
    void partnerDisabledDefault_data()
    {
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QStringList>("descList");
        QTest::addColumn<QString>("defaultItem");
        // Chain, which the partner disabled, is offered again.
        QTest::newRow("row before the default") << "Wand" << QStringList{"Motorised", "Chain"} << "Motorised";
        QTest::newRow("the default itself") << "Motorised" << QStringList{"Wand", "Chain"} << "";
        QTest::newRow("both") << "Wand, Motorised" << QStringList{"Chain"} << "";
    }
    void partnerDisabledDefault()
    {
        QFETCH(QString, disabled);
        QFETCH(QStringList, descList);
        QFETCH(QString, defaultItem);
        m_catalogue.markChanged();
        // The user's adjustment of the list replaces the partner's.
        QVERIFY(TestSupport::writeFile(Utils::dataFolder
                                           + QStringLiteral("/Vela Partners/Products/__Shade Pro/Extras_adj/Prices/setting.ini"),
                                       "[xg_Control]\nextras\\disabled=" + disabled.toUtf8() + "\n"));
        chooseProduct(QStringLiteral("[P] Shade Pro"));
        OptionGroup *control = group("Control");
        QCOMPARE(control->descList(), descList);
        QCOMPARE(control->defaultItem(), defaultItem);
        QCOMPARE(control->description(), defaultItem);
    }

    // A preselected option in a quantity group is one of it.
    void defaultOfAQuantityGroupIsOne()
    {
        m_catalogue.markChanged();
        QVERIFY(TestSupport::writeFile(productsFolder() + QStringLiteral("/Roller/Extras/Finish.csv"),
                                       "Extra,Code,Default,Pricing A,Cost A\nGloss,,,percent,10\nMatt,,Y,fixed,0\n"));
        chooseProduct(QStringLiteral("Roller"));
        QCOMPARE(group("Finish")->description(), QStringLiteral("Matt"));
        QCOMPARE(group("Finish")->multiple(), 1);
        QCOMPARE(group("Chain")->multiple(), 0);
    }

    // A group the item already has keeps its list and choice when the groups
    // are loaded again; a group typed by the user offers its own choice.
    void loadedGroupsKeepTheirChoice()
    {
        chooseProduct(QStringLiteral("Roller"));
        order().optionSelected(QStringLiteral("Chain"), QStringLiteral("Metal Chain"), 2);
        order().addOption(QStringLiteral("Tassel"), QStringLiteral("Silk tassel"), false);
        const QStringList chainList = group("Chain")->descList();
        order().loadOptions();
        QCOMPARE(group("Chain")->description(), QStringLiteral("Metal Chain"));
        QCOMPARE(group("Chain")->descList(), chainList);
        QCOMPARE(group("Tassel")->descList(), (QStringList{"", "Silk tassel"}));
        QCOMPARE(groupNames(item()), (QStringList{"Brackets", "Chain", "Fascia", "Finish", "Motor", "Pelmet", "Side", "Tassel"}));
    }

    // A choice read from an order file that the catalogue no longer lists is
    // still offered, under its stored code.
    void storedChoiceNotInTheCatalogue()
    {
        chooseProduct(QStringLiteral("Roller"));
        item()->clearOptionGroups();
        auto *stored = new OptionGroup(item());
        stored->set_optionGroup(QStringLiteral("Brackets"));
        stored->set_description(QStringLiteral("Old Bracket"));
        stored->m_optionCode = QStringLiteral("BR9");
        item()->appendOptionGroup(stored);
        order().loadOptions();
        QCOMPARE(stored->descList(), (QStringList{"Standard", "Extension", "Ceiling", "Old Bracket"}));
        QCOMPARE(stored->description(), QStringLiteral("Old Bracket"));
        QCOMPARE(stored->m_codeToDescription.value("BR9"), QStringLiteral("Old Bracket"));
        QCOMPARE(stored->defaultItem(), QStringLiteral("Ceiling"));
    }

    // Choosing an option: the group takes the text without telling the
    // screen that already shows it, finds its code, drops a hand price and
    // becomes one of it.
    void optionSelected()
    {
        chooseProduct(QStringLiteral("Roller"));
        OptionGroup *brackets = group("Brackets");
        brackets->set_manualPrice(true);
        brackets->set_optsCalcMap({{"custDiscVal", 2.0}});
        QSignalSpy descriptionSpy(brackets, &OptionGroup::descriptionChanged);
        order().set_changed(false);
        order().optionSelected(QStringLiteral("Brackets"), QStringLiteral("Extension"), 1);
        QCOMPARE(brackets->description(), QStringLiteral("Extension"));
        QCOMPARE(descriptionSpy.count(), 0);
        QCOMPARE(brackets->m_optionCode, QStringLiteral("BR2"));
        // "fixed" 4.5 through the extras settings (no discount, markup, VAT
        // or rounding).
        QCOMPARE(brackets->price(), QStringLiteral("4.50"));
        QVERIFY(!brackets->manualPrice());
        // The discount given on the old choice does not carry over.
        QVERIFY(!brackets->optsCalcMap().contains(QStringLiteral("custDiscVal")));
        QCOMPARE(brackets->multiple(), 1);
        QVERIFY(order().changed());

        // Back to nothing: no price, no hand price.
        brackets->set_price(QStringLiteral("4.50"));
        brackets->set_manualPrice(true);
        order().set_changed(false);
        order().optionSelected(QStringLiteral("Brackets"), QString(), 0);
        QCOMPARE(brackets->description(), QString());
        QCOMPARE(brackets->m_optionCode, QString());
        QCOMPARE(brackets->price(), QString());
        QVERIFY(!brackets->manualPrice());
    }

    void optionSelectedForAMissingGroup()
    {
        chooseProduct(QStringLiteral("Roller"));
        QTest::ignoreMessage(QtCriticalMsg, "optionSelected invalid optionGroup  \"Valance\" optIndex 3");
        order().optionSelected(QStringLiteral("Valance"), QStringLiteral("Valance"), 3);
        QVERIFY(!group("Valance"));
    }

    // Options the user types in: into an existing group, or a new group,
    // always with a hand price.
    void addOption()
    {
        chooseProduct(QStringLiteral("Roller"));
        order().set_changed(false);
        order().addOption(QStringLiteral("Chain"), QStringLiteral("Gold Chain"), false);
        OptionGroup *chain = group("Chain");
        QCOMPARE(chain->description(), QStringLiteral("Gold Chain"));
        QCOMPARE(chain->descList().last(), QStringLiteral("Gold Chain"));
        QVERIFY(chain->isAdded());
        QVERIFY(chain->manualPrice());
        QVERIFY(!chain->isMulti());
        QCOMPARE(chain->multiple(), 0);

        const int before = item()->m_optionsModel->count();
        order().addOption(QStringLiteral("Hold-downs"), QStringLiteral("Brass"), true);
        OptionGroup *added = group("Hold-downs");
        QVERIFY(added);
        QCOMPARE(item()->m_optionsModel->count(), before + 1);
        QCOMPARE(added->descList(), (QStringList{"", "Brass"}));
        QCOMPARE(added->description(), QStringLiteral("Brass"));
        QVERIFY(added->isAdded());
        QVERIFY(added->manualPrice());
        QVERIFY(added->isMulti());
        QCOMPARE(added->multiple(), 1);
        QCOMPARE(added->parent(), item());
    }

    // The summary of an item's choices for the order views.
    void optionsDesc_data()
    {
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("multiple");
        QTest::addColumn<QString>("expected");
        QTest::newRow("controls and quantity") << "C" << "L" << 2 << "Control: C<br>M: L x 2<br>";
        QTest::newRow("single") << "" << "L" << 1 << "M: L<br>";
        QTest::newRow("description is the name") << "" << "M" << 1 << "M<br>";
        QTest::newRow("true reads Yes") << "" << "true" << 1 << "M: Yes<br>";
        QTest::newRow("controls chosen elsewhere") << "Select in options" << "L" << 1 << "M: L<br>";
        QTest::newRow("typed markup stays text") << "<b>" << "a<i>" << 1 << "Control: &lt;b&gt;<br>M: a&lt;i&gt;<br>";
    }
    void optionsDesc()
    {
        QFETCH(QString, controls);
        QFETCH(QString, description);
        QFETCH(int, multiple);
        QFETCH(QString, expected);
        item()->clearOptionGroups();
        item()->set_bl_controls(controls);
        for (const QString &name : {QStringLiteral("M"), QStringLiteral("Hidden-"), QStringLiteral("Empty")}) {
            auto *g = new OptionGroup(item());
            g->set_optionGroup(name);
            if (name != QLatin1String("Empty"))
                g->set_description(description);
            g->set_multiple(multiple);
            item()->appendOptionGroup(g);
        }
        QCOMPARE(order().getOptionsDesc(0), expected);
        QCOMPARE(order().getOptionsDesc(1), QString());
        QCOMPARE(order().getOptionsDesc(-1), QString());
    }
};

VELA_TEST_MAIN(TestOptionGroups)
#include "tst_optiongroups.moc"
