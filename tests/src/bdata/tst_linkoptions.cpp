// Linked-option rules of supplier catalogues: which choices a rule allows
// for the item's other choices and its size, how a governed group's list is
// narrowed and its choice switched with a message for the user, how both
// layouts of the rule table are read, and an item of the catalogue fixture
// priced and saved with the switched choice.

#include "testorder.h"

#include "appglobals.h"
#include "appsettings.h"
#include "linkoptions.h"
#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "sqlitecli.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <limits>

namespace {

const QString kRulesCatalogue = QStringLiteral("Rules EDI");
const QString kType = QStringLiteral("VT89");

enum Layout { ShortLayout, FullLayout };

// One row of a rule table as a test writes it.
struct Rule
{
    QString group;
    QString choice;
    QStringList codes = {};
    QString text = {};
    // Wider than an int: the supplier's cells are 64-bit integers.
    qlonglong minWidth = 0;
    qlonglong maxWidth = 3000;
    qlonglong minDrop = 0;
    qlonglong maxDrop = 3000;
    QString type = kType;
    // The full export only.
    QString kind = QStringLiteral("Link Options");
    int order = 1;
    qlonglong status = 0;
};

QString sqlText(QString s)
{
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The short layout of the supplier's order system: 14 columns, four of them
// found by name.
QByteArray shortTable(const QList<Rule> &rules)
{
    QString sql = QStringLiteral(
        "CREATE TABLE dataset (\"Blind Type\" TEXT, \"Option Group\" TEXT, \"UnitCostPrice\" INTEGER, "
        "\"Choice 1\" TEXT, \"Choice 2\" TEXT, \"Choice 3\" TEXT, \"Min Width\", \"Max Width\", \"Min Drop\", "
        "\"Max Drop\", \"Not in Use\" INTEGER, \"Option Code\" TEXT, \"Sequence\" INTEGER, \"Rule\" TEXT);\n");
    int sequence = 0;
    for (const Rule &r : rules) {
        sql += QStringLiteral("INSERT INTO dataset VALUES (%1, %2, 0, %3, %4, %5, %6, %7, %8, %9, 0, %10, %11, %12);\n")
                   .arg(sqlText(r.type), sqlText(r.group), sqlText(r.codes.value(0)), sqlText(r.codes.value(1)),
                        sqlText(r.codes.value(2)))
                   .arg(r.minWidth)
                   .arg(r.maxWidth)
                   .arg(r.minDrop)
                   .arg(r.maxDrop)
                   .arg(sqlText(r.choice))
                   .arg(++sequence)
                   .arg(sqlText(r.text));
    }
    return sql.toUtf8();
}

// The full export: 22 columns found by position. The product type column's
// name holds a double quote, as outside names may.
QByteArray fullTable(const QList<Rule> &rules)
{
    QString sql = QStringLiteral(
        "CREATE TABLE dataset (\"Id\", \"Supplier\", \"Export\", \"Version\", \"Blind \"\"Type\"\"\", \"Record Kind\", "
        "\"Target Group\", \"Group Order\", \"Code 1\", \"Code 2\", \"Code 3\", \"Min Width\", \"Max Width\", "
        "\"Min Drop\", \"Max Drop\", \"Price\", \"Status\", \"Choice\", \"Note\", \"Spare 1\", \"Spare 2\", \"Rule\");\n");
    int id = 0;
    for (const Rule &r : rules) {
        sql += QStringLiteral("INSERT INTO dataset VALUES (%1, 'Acme', 'x', 1, %2, %3, %4, %5, %6, %7, %8, ")
                   .arg(++id)
                   .arg(sqlText(r.type), sqlText(r.kind), sqlText(r.group))
                   .arg(r.order)
                   .arg(sqlText(r.codes.value(0)), sqlText(r.codes.value(1)), sqlText(r.codes.value(2)));
        sql += QStringLiteral("%1, %2, %3, %4, 0, %5, %6, '', '', '', %7);\n")
                   .arg(r.minWidth)
                   .arg(r.maxWidth)
                   .arg(r.minDrop)
                   .arg(r.maxDrop)
                   .arg(r.status)
                   .arg(sqlText(r.choice), sqlText(r.text));
    }
    return sql.toUtf8();
}

QByteArray table(int layout, const QList<Rule> &rules)
{
    return layout == ShortLayout ? shortTable(rules) : fullTable(rules);
}

// A table of 13 columns: one short of the short layout, with a row that
// would be a rule there.
QByteArray thirteenColumns(const QString &group, const QString &choice)
{
    QStringList columns;
    for (int i = 0; i < 13; ++i)
        columns << QStringLiteral("c%1").arg(i);
    return QStringLiteral("CREATE TABLE dataset (%1);\n"
                          "INSERT INTO dataset VALUES ('VT89', %2, 0, '', '', '', 0, 3000, 0, 3000, 0, %3, 1);\n")
        .arg(columns.join(QStringLiteral(", ")), sqlText(group), sqlText(choice))
        .toUtf8();
}

QString ruleFile(const QString &catalogue)
{
    return Utils::dataFolder + QLatin1Char('/') + catalogue + QStringLiteral("/LinkOptions.db3");
}

// An option group as the catalogue loads it: codes in catalogue order, the
// empty entry in front unless required, and a choice made.
OptionGroup *codeGroup(VelaOrderItem *item, const QString &name, const QList<QPair<QString, QString>> &codes,
                       const QString &chosenCode, bool required = false)
{
    auto *g = new OptionGroup(item);
    g->set_optionGroup(name);
    QStringList list;
    for (const auto &c : codes) {
        g->addCode(c.first, c.second);
        list << c.second;
    }
    if (!required)
        list.prepend(QString());
    g->update_isReqd(required);
    g->update_descList(list);
    if (!chosenCode.isEmpty()) {
        g->m_optionCode = chosenCode;
        g->set_description(g->m_codeToDescription.value(chosenCode));
    }
    item->appendOptionGroup(g);
    return g;
}

} // namespace

class TestLinkOptions : public QObject
{
    Q_OBJECT

    // An item of the rules catalogue with its product type known.
    VelaOrderItem *ruleItem(TestOrder &o, int width = 1200, int drop = 1500)
    {
        VelaOrderItem *item = o.addItem(QStringLiteral("Vertical 89"), QStringLiteral("Acme Blinds"),
                                        QStringLiteral("Edi Louvre"), QStringLiteral("White"), width, drop);
        item->set_bl_catalogue(kRulesCatalogue);
        item->btypeCode = kType;
        return item;
    }

    // The fixture's supplier catalogue, current, with its rule file built
    // from the catalogue's SQL text.
    void useAcmeCatalogue(TestOrder &o, QByteArray rules = QByteArray())
    {
        if (rules.isEmpty())
            rules = TestSupport::readFile(Utils::dataFolder + QStringLiteral("/Acme EDI/LinkOptions.sql"));
        QVERIFY(SqliteCli::build(ruleFile(QStringLiteral("Acme EDI")), rules));
        QVERIFY(o->setCatalogue(QStringLiteral("Acme EDI")));
        o->set_orderID(QStringLiteral("LINK-1"));
        o->addBlind(QStringLiteral("Lounge"));
        VelaOrderItem *item = o->getVelaOrderItem();
        QVERIFY(item);
        item->set_bl_catalogue(QStringLiteral("Acme EDI"));
        item->set_bl_width(1200);
        item->set_bl_drop(1500);
        item->set_bl_fixheight(2100);
        const int product = o->productCBModel()->index(QStringLiteral("Vertical 89"));
        QVERIFY2(product >= 0, qPrintable(o->productCBModel()->comboList().join('|')));
        o->productSelected(product);
        QCOMPARE(item->bl_range(), QStringLiteral("Edi Louvre"));
        QCOMPARE(item->bl_color(), QStringLiteral("White"));
        QCOMPARE(item->btypeCode, kType);
    }

private slots:
    void initTestCase()
    {
        Utils::init();
        Utils::settings->setList(QStringLiteral("catalogues_sl"), QStringList{QStringLiteral("Acme EDI")});
    }

    void init()
    {
        Utils::settings->remove(QStringLiteral("reqdhasmt_b"));
        QVERIFY(TestSupport::freshCatalogue());
        QDir(Utils::dataFolder + QLatin1Char('/') + kRulesCatalogue).removeRecursively();
    }

    // How a rule's trigger codes combine, and the size window it applies in,
    // read the same from both layouts. The target group holds T1 "Plain";
    // a rule that applies allows only T2 "Special".
    void condition_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<bool>("applies");

        struct Row
        {
            const char *name;
            QString text;
            QStringList codes;
            QStringList selected;
            int width;
            int drop;
            bool applies;
        };
        const QList<Row> rows{
            {"no codes, inside the sizes", "", {}, {}, 1200, 1500, true},
            // The drop window leaves out its minimum; the width window keeps both ends.
            {"drop on its minimum", "", {}, {}, 1200, 0, false},
            {"drop on its maximum", "", {}, {}, 1200, 3000, true},
            {"drop above its maximum", "", {}, {}, 1200, 3001, false},
            {"width on its minimum", "", {}, {}, 0, 1500, true},
            {"width on its maximum", "", {}, {}, 3000, 1500, true},
            {"width above its maximum", "", {}, {}, 3001, 1500, false},
            {"no text: the first code", "", {"A", "B"}, {"A"}, 1200, 1500, true},
            {"no text: the second code alone", "", {"A", "B"}, {"B"}, 1200, 1500, false},
            {"or, first", "Choice1 or Choice2", {"A", "B"}, {"A"}, 1200, 1500, true},
            {"or, second", "Choice1 or Choice2", {"A", "B"}, {"B"}, 1200, 1500, true},
            {"or, neither", "Choice1 or Choice2", {"A", "B"}, {}, 1200, 1500, false},
            {"or, outside the sizes", "Choice1 or Choice2", {"A", "B"}, {"A"}, 3500, 1500, false},
            {"and, both", "Choice1 and Choice2", {"A", "B"}, {"A", "B"}, 1200, 1500, true},
            {"and, one", "Choice1 and Choice2", {"A", "B"}, {"A"}, 1200, 1500, false},
            {"and then or, the third", "Choice1 and Choice2 or Choice3", {"A", "B", "C"}, {"C"}, 1200, 1500, true},
            {"and then or, the pair", "Choice1 and Choice2 or Choice3", {"A", "B", "C"}, {"A", "B"}, 1200, 1500, true},
            {"and then or, one of the pair", "Choice1 and Choice2 or Choice3", {"A", "B", "C"}, {"A"}, 1200, 1500, false},
            {"or then and, no third", "Choice1 or Choice2 and Choice3", {"A", "B", "C"}, {"A"}, 1200, 1500, false},
            {"or then and, first and third", "Choice1 or Choice2 and Choice3", {"A", "B", "C"}, {"A", "C"}, 1200, 1500, true},
            {"or then and, second and third", "Choice1 or Choice2 and Choice3", {"A", "B", "C"}, {"B", "C"}, 1200, 1500, true},
            {"capitals and blanks", "Choice1  AND Choice2   and  Choice3", {"A", "B", "C"}, {"A", "B", "C"}, 1200, 1500, true},
            {"capitals, one missing", "Choice1 AND Choice2 and Choice3", {"A", "B", "C"}, {"A", "B"}, 1200, 1500, false},
            {"an operator not known", "Choice1 and Choice2 xor Choice3", {"A", "B", "C"}, {"A", "B", "C"}, 1200, 1500, false},
            // The row names three triggers but has two codes: it is dropped.
            {"more triggers than codes", "Choice1 or Choice2 or Choice3", {"A", "B"}, {"A", "B"}, 1200, 1500, false},
        };
        for (int layout : {int(ShortLayout), int(FullLayout)}) {
            for (const Row &r : rows) {
                QTest::addRow("%s, %s", r.name, layout == ShortLayout ? "short" : "full")
                    << layout << r.text << r.codes << r.selected << r.width << r.drop << r.applies;
            }
        }
    }
    void condition()
    {
        QFETCH(int, layout);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, selected);
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(bool, applies);

        Rule rule;
        rule.group = QStringLiteral("Target");
        rule.choice = QStringLiteral("T2");
        rule.codes = codes;
        rule.text = text;
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), table(layout, {rule})));

        TestOrder o;
        VelaOrderItem *item = ruleItem(o, width, drop);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T1");
        for (const QString &code : selected)
            codeGroup(item, QStringLiteral("Pick ") + code, {{code, QStringLiteral("Option ") + code}}, code);
        QSignalSpy changed(o.get(), &VelaOrder::changedOptions);

        o->checkLinkOptions();
        if (applies) {
            QCOMPARE(target->descList(), QStringList{"Special"});
            QCOMPARE(target->description(), QStringLiteral("Special"));
            QCOMPARE(target->m_optionCode, QStringLiteral("T2"));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("<b>Target</b> Changed to <b>Special</b>"));
        } else {
            QCOMPARE(target->descList(), (QStringList{"", "Plain", "Special"}));
            QCOMPARE(target->description(), QStringLiteral("Plain"));
            QCOMPARE(changed.count(), 0);
        }
    }

    // Two rules allowing X and Y for the same group: both are offered in rule
    // order, and a current choice among them stays without a message.
    void allowedChoicesKeepTheCurrentOne()
    {
        Rule x{QStringLiteral("Target"), QStringLiteral("X")};
        Rule y{QStringLiteral("Target"), QStringLiteral("Y")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({x, y})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"Y", "Why"}, {"Z", "Zed"}, {"X", "Ex"}}, "Y");
        QSignalSpy changed(o.get(), &VelaOrder::changedOptions);
        o->checkLinkOptions();
        QCOMPARE(target->descList(), (QStringList{"Ex", "Why"}));
        QCOMPARE(target->description(), QStringLiteral("Why"));
        QCOMPARE(changed.count(), 0);
    }

    // Every switch is one line of one message, in group name order; names
    // from the catalogue are shown as text, not read as markup.
    void switchesMakeOneMessage()
    {
        Rule motor{QStringLiteral("Motor"), QStringLiteral("M2")};
        Rule bracket{QStringLiteral("Bracket"), QStringLiteral("B2")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({motor, bracket})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        codeGroup(item, QStringLiteral("Motor"), {{"M1", "None"}, {"M2", "Motor & <Remote>"}}, "M1");
        codeGroup(item, QStringLiteral("Bracket"), {{"B1", "Face"}, {"B2", "Top"}}, "B1");
        QSignalSpy changed(o.get(), &VelaOrder::changedOptions);
        o->checkLinkOptions();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(),
                 QStringLiteral("<b>Bracket</b> Changed to <b>Top</b><br>"
                                "<b>Motor</b> Changed to <b>Motor &amp; &lt;Remote&gt;</b>"));
        QCOMPARE(item->getOptionGroup("Motor")->description(), QStringLiteral("Motor & <Remote>"));
    }

    // The full export holds other record kinds, withdrawn rows (-1) and rows
    // without a choice; only rules of the item's type count, ordered by the
    // group order column and then the status column.
    void fullExportRows()
    {
        auto rule = [](const char *choice, int order, int status) {
            Rule r{QStringLiteral("Target"), QString::fromLatin1(choice)};
            r.order = order;
            r.status = status;
            return r;
        };
        Rule otherKind = rule("K", 0, 0);
        otherKind.kind = QStringLiteral("Product");
        Rule otherType = rule("O", 0, 0);
        otherType.type = QStringLiteral("RB01");
        const QList<Rule> rules{rule("C", 2, 1), rule("B", 1, 5), rule("A", 1, 2), rule("W", 0, -1),
                                rule("", 0, 0),  otherKind,       otherType};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), fullTable(rules)));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(
            item, QStringLiteral("Target"),
            {{"A", "Ay"}, {"B", "Bee"}, {"C", "Sea"}, {"W", "Gone"}, {"K", "Kind"}, {"O", "Other"}}, "C");
        o->checkLinkOptions();
        QCOMPARE(target->descList(), (QStringList{"Ay", "Bee", "Sea"}));
        QCOMPARE(target->description(), QStringLiteral("Sea"));
    }

    // Limits and status cells beyond an int stand for the nearest int, so a
    // rule beyond every size does not wrap around onto the item's, and a
    // large status is not the -1 of a withdrawn row.
    void fullExportNumbersBeyondAnInt_data()
    {
        QTest::addColumn<qlonglong>("minWidth");
        QTest::addColumn<qlonglong>("maxWidth");
        QTest::addColumn<qlonglong>("maxDrop");
        QTest::addColumn<qlonglong>("status");
        QTest::addColumn<bool>("applies");
        const qlonglong wrap = qlonglong(1) << 32;
        QTest::newRow("minimum width beyond an int") << wrap << wrap + 3000 << qlonglong(3000) << qlonglong(0) << false;
        QTest::newRow("maximum width beyond an int") << qlonglong(0) << wrap + 1199 << qlonglong(3000) << qlonglong(0)
                                                     << true;
        QTest::newRow("maximum drop below an int") << qlonglong(0) << qlonglong(3000) << 1500 - wrap << qlonglong(0)
                                                   << false;
        QTest::newRow("status beyond an int") << qlonglong(0) << qlonglong(3000) << qlonglong(3000) << wrap - 1 << true;
    }
    void fullExportNumbersBeyondAnInt()
    {
        QFETCH(qlonglong, minWidth);
        QFETCH(qlonglong, maxWidth);
        QFETCH(qlonglong, maxDrop);
        QFETCH(qlonglong, status);
        QFETCH(bool, applies);
        Rule rule{QStringLiteral("Target"), QStringLiteral("T2")};
        rule.minWidth = minWidth;
        rule.maxWidth = maxWidth;
        rule.maxDrop = maxDrop;
        rule.status = status;
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), fullTable({rule})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T1");
        o->checkLinkOptions();
        QCOMPARE(target->description(), applies ? QStringLiteral("Special") : QStringLiteral("Plain"));
        QCOMPARE(target->descList(), applies ? QStringList{"Special"} : (QStringList{"", "Plain", "Special"}));
    }

    // Groups of an item can share a code. A rule allows a code of its own
    // group, with that group's description; a code only another group has
    // leaves the group alone.
    void ruleAllowsItsGroupsOwnCode_data()
    {
        QTest::addColumn<QStringList>("bracketCodes"); // code, description, ...
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("description");
        QTest::newRow("code shared with another group") << QStringList{"B1", "Face", "X", "Top"} << QStringList{"Top"}
                                                        << QStringLiteral("Top");
        QTest::newRow("code of another group only")
            << QStringList{"B1", "Face", "B2", "Top"} << QStringList{"", "Face", "Top"} << QStringLiteral("Face");
    }
    void ruleAllowsItsGroupsOwnCode()
    {
        QFETCH(QStringList, bracketCodes);
        QFETCH(QStringList, list);
        QFETCH(QString, description);
        Rule rule{QStringLiteral("Bracket"), QStringLiteral("X")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({rule})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        QList<QPair<QString, QString>> codes;
        for (int i = 0; i + 1 < bracketCodes.size(); i += 2)
            codes.append({bracketCodes.at(i), bracketCodes.at(i + 1)});
        OptionGroup *bracket = codeGroup(item, QStringLiteral("Bracket"), codes, "B1");
        // Listed after the bracket, so its description of X is the one a
        // table of every group's codes would keep.
        codeGroup(item, QStringLiteral("Motor"), {{"M0", "None"}, {"X", "Solva motor"}}, "M0");
        QSignalSpy changed(o.get(), &VelaOrder::changedOptions);
        o->checkLinkOptions();
        QCOMPARE(bracket->descList(), list);
        QCOMPARE(bracket->description(), description);
        QCOMPARE(bracket->m_optionCode, description == QLatin1String("Top") ? QStringLiteral("X") : QStringLiteral("B1"));
        QCOMPARE(changed.count(), description == QLatin1String("Top") ? 1 : 0);
        if (!changed.isEmpty())
            QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("<b>Bracket</b> Changed to <b>Top</b>"));
    }

    // A table of another shape, none at all, or a file that is no database
    // carries no rules.
    void unknownTableLoadsNothing_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("asFile"); // the bytes are the file itself
        QTest::addColumn<QString>("logged");
        QTest::newRow("13 columns") << thirteenColumns(QStringLiteral("Target"), QStringLiteral("T2")) << false
                                    << QStringLiteral("13");
        QTest::newRow("no rule table") << QByteArray("CREATE TABLE other (a);\n") << false << QString();
        // SQLite would read the missing name as a text and order by nothing.
        QTest::newRow("short layout without its order column")
            << shortTable({Rule{QStringLiteral("Target"), QStringLiteral("T2")}}).replace("\"Sequence\"", "\"Seq\"")
            << false << QStringLiteral("no column \"Sequence\"");
        QTest::newRow("not a database") << QByteArray("Blind Type,Option Group\nVT89,Target\n") << true
                                        << QStringLiteral("^\"PRAGMA table_info\\(dataset\\)\" .*not a database");
    }
    void unknownTableLoadsNothing()
    {
        QFETCH(QByteArray, sql);
        QFETCH(bool, asFile);
        QFETCH(QString, logged);
        if (asFile)
            QVERIFY(TestSupport::writeFile(ruleFile(kRulesCatalogue), sql));
        else
            QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), sql));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T1");
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(logged));
        o->checkLinkOptions();
        QCOMPARE(target->descList(), (QStringList{"", "Plain", "Special"}));
        QCOMPARE(target->description(), QStringLiteral("Plain"));
    }

    void varToInt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("logged");
        QTest::newRow("integer") << QVariant(2400) << 2400 << false;
        QTest::newRow("64-bit integer") << QVariant(qlonglong(1800)) << 1800 << false;
        QTest::newRow("decimal text") << QVariant("1500") << 1500 << false;
        QTest::newRow("text with blanks") << QVariant(" 1500 ") << 1500 << false;
        // A REAL cell is a number already: taken as an integer it rounds, as
        // the 22-column layout's plain conversion does; only text is cut.
        QTest::newRow("decimal number") << QVariant(1500.9) << 1501 << false;
        QTest::newRow("decimal number below a half") << QVariant(1500.4) << 1500 << false;
        QTest::newRow("negative decimal number") << QVariant(-7.9) << -8 << false;
        QTest::newRow("number beyond an int") << QVariant(1e12) << INT_MAX << false;
        QTest::newRow("number not finite") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0 << true;
        QTest::newRow("number text cut") << QVariant("2000.75") << 2000 << false;
        QTest::newRow("negative number cut") << QVariant("-7.9") << -7 << false;
        QTest::newRow("beyond an int") << QVariant("1e12") << INT_MAX << false;
        QTest::newRow("not a number") << QVariant("wide") << 0 << true;
        QTest::newRow("empty cell") << QVariant(QString()) << 0 << true;
    }
    void varToInt()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QFETCH(bool, logged);
        if (logged)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to convert .* to int$")));
        QCOMPARE(::varToInt(value), expected);
    }

    // An item whose product type is not known yet gets the warning, and the
    // rules of the item before it do not narrow its lists.
    void itemWithoutProductType()
    {
        Rule only{QStringLiteral("Target"), QStringLiteral("T2")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({only})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T2");
        o->checkLinkOptions();
        QCOMPARE(target->descList(), QStringList{"Special"});
        QCOMPARE(item->m_warnings(), QStringList());

        item->btypeCode.clear();
        o->checkLinkOptions();
        QCOMPARE(item->m_warnings(), QStringList{"Product selection not complete"});
        QCOMPARE(target->descList(), (QStringList{"", "Plain", "Special"}));
        QCOMPARE(target->description(), QStringLiteral("Special"));
    }

    // Outside a supplier catalogue with a rule file nothing is touched.
    void noRulesOutsideSupplierCatalogues_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("Local") << QStringLiteral("Local");
        QTest::newRow("no catalogue") << QString();
        QTest::newRow("no rule file") << QStringLiteral("Acme EDI");
        QTest::newRow("not one folder") << QStringLiteral("Acme EDI/../Rules EDI");
    }
    void noRulesOutsideSupplierCatalogues()
    {
        QFETCH(QString, catalogue);
        Rule only{QStringLiteral("Target"), QStringLiteral("T2")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({only})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        item->set_bl_catalogue(catalogue);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T1");
        QSignalSpy lists(target, &OptionGroup::descListChanged);
        o->checkLinkOptions();
        // The option choice and the item processing reach the rules without
        // looking for the file first.
        o->optionSelected(QStringLiteral("Target"), QStringLiteral("Plain"), 1);
        QCOMPARE(lists.count(), 0);
        QCOMPARE(target->description(), QStringLiteral("Plain"));
        QVERIFY(!item->m_warnings().contains(QStringLiteral("Product selection not complete")));
    }

    // An item of a catalogue without rules in between does not leave the
    // first catalogue's rules unread.
    void rulesReturnWithTheirCatalogue()
    {
        Rule only{QStringLiteral("Target"), QStringLiteral("T2")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({only})));
        QVERIFY(QDir().mkpath(Utils::dataFolder + QStringLiteral("/Bare EDI")));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T1");
        o->optionSelected(QStringLiteral("Target"), QStringLiteral("Plain"), 1);
        QCOMPARE(target->descList(), QStringList{"Special"});

        item->set_bl_catalogue(QStringLiteral("Bare EDI"));
        target->update_descList({QString(), QStringLiteral("Plain"), QStringLiteral("Special")});
        o->optionSelected(QStringLiteral("Target"), QStringLiteral("Plain"), 1);
        QCOMPARE(target->descList(), (QStringList{"", "Plain", "Special"}));

        item->set_bl_catalogue(kRulesCatalogue);
        o->optionSelected(QStringLiteral("Target"), QStringLiteral("Plain"), 1);
        QCOMPARE(target->descList(), QStringList{"Special"});
        QCOMPARE(target->description(), QStringLiteral("Special"));
    }

    // Lists the rules do not narrow are the whole code table again, in the
    // catalogue's order, with the empty entry where the catalogue offers
    // one; a group without codes (typed by the user) keeps its own list.
    void ungovernedListsAreWhole_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("requiredHasEmpty");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("optional") << false << false << QStringList{"", "Zed", "Ay", "Em"};
        QTest::newRow("required") << true << false << QStringList{"Zed", "Ay", "Em"};
        QTest::newRow("required with the empty entry") << true << true << QStringList{"", "Zed", "Ay", "Em"};
    }
    void ungovernedListsAreWhole()
    {
        QFETCH(bool, required);
        QFETCH(bool, requiredHasEmpty);
        QFETCH(QStringList, expected);
        Utils::settings->setValue(QStringLiteral("reqdhasmt_b"), requiredHasEmpty);
        // Allows Ay only above 2000 wide: the 1200 item is not narrowed.
        Rule wide{QStringLiteral("Finish"), QStringLiteral("A")};
        wide.minWidth = 2001;
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({wide})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *finish =
            codeGroup(item, QStringLiteral("Finish"), {{"Z", "Zed"}, {"A", "Ay"}, {"M", "Em"}}, "Z", required);
        finish->update_descList({QStringLiteral("Zed")}); // narrowed by an earlier run
        OptionGroup *typed = TestOrder::addOption(item, QStringLiteral("Pelmet"), QStringLiteral("Own pelmet"));
        o->checkLinkOptions();
        QCOMPARE(finish->descList(), expected);
        QCOMPARE(typed->descList(), (QStringList{"", "Own pelmet"}));
    }

    // A price typed for the option a rule replaced does not stay on the new
    // choice.
    void switchDropsTypedPrice()
    {
        Rule only{QStringLiteral("Target"), QStringLiteral("T2")};
        QVERIFY(SqliteCli::build(ruleFile(kRulesCatalogue), shortTable({only})));
        TestOrder o;
        VelaOrderItem *item = ruleItem(o);
        OptionGroup *target = codeGroup(item, QStringLiteral("Target"), {{"T1", "Plain"}, {"T2", "Special"}}, "T1");
        target->set_manualPrice(true);
        target->set_price(QStringLiteral("12.00"));
        target->set_optsCalcMap({{QStringLiteral("custDiscVal"), 1.0}});
        o->checkLinkOptions();
        QCOMPARE(target->description(), QStringLiteral("Special"));
        QVERIFY(!target->manualPrice());
        QVERIFY(target->optsCalcMap().isEmpty());
    }

    // The fixture's supplier catalogue: the headrail follows the control and
    // the item's width; outside every rule's sizes the list is whole again.
    void catalogueRulesBySize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<QStringList>("headrails");
        const QString standard = QStringLiteral("Standard Headrail");
        const QString wide = QStringLiteral("Wide Headrail");
        QTest::newRow("narrow item") << 1200 << 1500 << QStringList{standard};
        QTest::newRow("on the wide rule's minimum") << 2000 << 1500 << QStringList{standard};
        QTest::newRow("above it") << 2001 << 1500 << QStringList{standard, wide};
        QTest::newRow("on the maximum width") << 3000 << 3000 << QStringList{standard, wide};
        QTest::newRow("wider than every rule")
            << 3001 << 1500 << QStringList{"", standard, wide, QStringLiteral("Motor Headrail")};
    }
    void catalogueRulesBySize()
    {
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(QStringList, headrails);
        TestOrder o;
        useAcmeCatalogue(o);
        VelaOrderItem *item = o->getVelaOrderItem();
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        o->processOrderItem(true);
        QCOMPARE(item->getOptionGroup("Headrail")->descList(), headrails);
        QCOMPARE(item->getOptionGroup("Headrail")->description(), QStringLiteral("Standard Headrail"));
        QCOMPARE(item->getOptionGroup("Control")->descList(), (QStringList{"Wand", "Cord", "Motorised"}));
    }

    // End to end on the fixture: choosing a motor switches the headrail with
    // the message for the user, the item is priced with the switched choice
    // and the order file holds it; going back to a wand switches it back.
    void triggerSwitchesTheDependentOption()
    {
        TestOrder o;
        useAcmeCatalogue(o);
        VelaOrderItem *item = o->getVelaOrderItem();
        OptionGroup *headrail = item->getOptionGroup("Headrail");
        QVERIFY(headrail);
        // E2 at 1200 x 1500: 40.00, markup 100: 80.00.
        QCOMPARE(item->item_price(), 80.0);
        QCOMPARE(headrail->descList(), QStringList{"Standard Headrail"});

        QSignalSpy changed(o.get(), &VelaOrder::changedOptions);
        o->optionSelected(QStringLiteral("Control"), QStringLiteral("Motorised"), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("<b>Headrail</b> Changed to <b>Motor Headrail</b>"));
        QCOMPARE(headrail->description(), QStringLiteral("Motor Headrail"));
        QCOMPARE(headrail->descList(), QStringList{"Motor Headrail"});
        QCOMPARE(headrail->price(), QStringLiteral("35.00"));
        // The item 80.00, the motor 120.00 and its headrail 35.00.
        QCOMPARE(o->blindpriceex(), QStringLiteral("235.00"));

        QByteArray out;
        QByteArray err;
        const QString file = Utils::ordersFolder + Utils::stateFolders.value(VelaOrder::InProgress) + QStringLiteral("LINK-1");
        const int code = TestSupport::runPython(
            QStringLiteral("import json,sys\n"
                           "item = json.load(open(sys.argv[1]))['items'][0]\n"
                           "print(item['item_price'], item['extras_price'])\n"
                           "for o in item['options']: print(o['group'], o['code'], o['description'], o['price'], sep='|')\n"),
            {file}, &out, 60000, &err);
        QVERIFY2(code == 0, err.constData());
        QCOMPARE(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"80.00 155.00", "Control|CM|Motorised|120.00", "Headrail|HM|Motor Headrail|35.00"}));

        o->optionSelected(QStringLiteral("Control"), QStringLiteral("Wand"), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toString(),
                 QStringLiteral("<b>Headrail</b> Changed to <b>Standard Headrail</b>"));
        QCOMPARE(headrail->descList(), QStringList{"Standard Headrail"});
        QCOMPARE(o->blindpriceex(), QStringLiteral("80.00"));
    }

    // The catalogue's rule file replaced by one of 13 columns: no rule, so
    // the headrail keeps its whole list and a motor leaves it alone.
    void catalogueWithThirteenColumnsLoadsNothing()
    {
        TestOrder o;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("13")));
        useAcmeCatalogue(o, thirteenColumns(QStringLiteral("Headrail"), QStringLiteral("HM")));
        VelaOrderItem *item = o->getVelaOrderItem();
        OptionGroup *headrail = item->getOptionGroup("Headrail");
        const QStringList whole{"", "Standard Headrail", "Wide Headrail", "Motor Headrail"};
        QCOMPARE(headrail->descList(), whole);
        QSignalSpy changed(o.get(), &VelaOrder::changedOptions);
        o->optionSelected(QStringLiteral("Control"), QStringLiteral("Motorised"), 3);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(headrail->description(), QStringLiteral("Standard Headrail"));
        QCOMPARE(headrail->descList(), whole);
    }
};

VELA_TEST_MAIN(TestLinkOptions)
#include "tst_linkoptions.moc"
