// The fitter's worksheet: item rows with sizes, fabric lengths and louvre
// counts, fabric and price totals, the sheet of one worksheet type, and
// order values that must never become markup.

#include "appsettings.h"
#include "documents.h"
#include "optiongroup.h"
#include "testorder.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

namespace {

const char *const kSettings[] = {"jtot_b",  "margins_b", "agreechk_s", "wsfulladdr_b", "list1lbl_s",   "list2lbl_s",
                                 "jprc_b",  "prodSort_b", "wsrmdetails_b", "origshow_b", "catalogues_sl", "hideExtraWS",
                                 "jwarn_b", "vr_b",       "vr_d",       "rw_d",         "vt_d",         "89lpm_d",
                                 "127lpm_d", "127up_d",   "jimp_b",     "jusr_b",       "undopts_b",    "prodSortEx_b"};

void installTemplate(const QString &fixture)
{
    const QString target = Utils::cfgFolder + QStringLiteral("/job.m");
    QFile::remove(target);
    if (!fixture.isEmpty())
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("worksheet/") + fixture), target));
}

void set(const char *key, const QVariant &value)
{
    Utils::settings->setValue(QString::fromLatin1(key), value);
}

} // namespace

class TestWorksheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOrder> m_order;

    VelaOrder *order() { return m_order->get(); }

    VelaOrderItem *addItem(const QString &room, const QString &product, const QString &supplier, int width, int drop,
                           const QString &controls = QString())
    {
        auto *item = new VelaOrderItem(order());
        item->set_room(room);
        item->set_bl_product(product);
        item->set_bl_supplier(supplier);
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        item->set_bl_controls(controls);
        item->set_bl_multiple(1);
        order()->orderItemsModel()->append(item);
        return item;
    }

    void setProperty(const QString &key, const QVariant &value)
    {
        QVariantMap p = order()->properties();
        p.insert(key, value);
        order()->set_properties(p);
    }

    void standardCustomer()
    {
        order()->set_orderID(QStringLiteral("201221-7-3"));
        order()->set_custAddress(QStringLiteral("Mrs J Smith\n1 High Street\nTown"));
        order()->set_custPhone(QStringLiteral("01234 567890"));
        order()->set_custEmail(QStringLiteral("j.smith@example.com"));
        order()->set_custName(QStringLiteral("Mrs J Smith"));
        order()->set_busName(QStringLiteral("Smith Lettings"));
        order()->set_custPcode(QStringLiteral("AB1 2CD"));
        order()->set_date(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
    }

    // A roller, an excluded vertical and a split-draw vertical in one room.
    void standardItems()
    {
        set("rw_d", 150);
        set("89lpm_d", 80);
        set("vt_d", 20);
        VelaOrderItem *roller = addItem(QStringLiteral("Lounge"), QStringLiteral("Roller"), QStringLiteral("Acme"), 1500,
                                        2000, QStringLiteral("Chain left"));
        roller->set_bl_range(QStringLiteral("Sunset"));
        roller->set_bl_color(QStringLiteral("Blue"));
        roller->set_bl_measureType(QStringLiteral("Recess"));
        roller->set_bl_fixType(QStringLiteral("Top"));
        VelaOrderItem *excluded = addItem(QStringLiteral("Lounge"), QStringLiteral("Vertical"), QStringLiteral("Acme"),
                                          1000, 1000, QStringLiteral("Left draw"));
        excluded->set_bl_range(QStringLiteral("Rio"));
        excluded->set_bl_color(QStringLiteral("Grey"));
        excluded->set_bl_exclude(true);
        VelaOrderItem *vertical = addItem(QStringLiteral("Lounge"), QStringLiteral("Vertical"), QStringLiteral("Acme"),
                                          2000, 2100, QStringLiteral("Split draw"));
        vertical->set_bl_range(QStringLiteral("Rio"));
        vertical->set_bl_color(QStringLiteral("Grey"));
        vertical->set_bl_measureType(QStringLiteral("Exact"));
        vertical->set_bl_fixType(QStringLiteral("Face"));
        vertical->set_bl_fixheight(2150);
    }

private Q_SLOTS:
    void initTestCase() { Utils::init(); }

    void init()
    {
        for (const char *key : kSettings)
            Utils::settings->remove(QString::fromLatin1(key));
        m_order = std::make_unique<TestOrder>();
        installTemplate(QStringLiteral("job.m"));
    }

    void cleanup()
    {
        m_order.reset();
    }

    // ---- fabric length --------------------------------------------------

    void fabricLength_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("drop");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<bool>("turn");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("louvres");

        const QVariantMap louvreRules{{"89lpm_d", 80}, {"vt_d", 20}, {"127up_d", 0.3}};
        QTest::newRow("roller, drop plus allowance")
            << "Roller Blind" << "Acme" << 1500 << 2000 << "" << false << QVariantMap{{"rw_d", 150}} << 2.15 << 0;
        QTest::newRow("turned roller cuts the width")
            << "roller" << "Acme" << 1800 << 2500 << "" << true << QVariantMap{{"rw_d", 150}} << 1.8 << 0;
        QTest::newRow("odd count on a split draw goes up")
            << "Vertical" << "Acme" << 2000 << 2100 << "Split draw" << false << louvreRules << 55.12 << 26;
        QTest::newRow("odd count on one side stays")
            << "Vertical" << "Acme" << 2000 << 2100 << "Left draw" << false << louvreRules << 53.0 << 25;
        QTest::newRow("fraction from the threshold adds a louvre")
            << "Vertical" << "Acme" << 2030 << 2100 << "Split draw" << false << louvreRules << 55.12 << 26;
        QTest::newRow("fraction below the threshold")
            << "Vertical" << "Acme" << 2010 << 2100 << "Left draw" << false << louvreRules << 53.0 << 25;
        QTest::newRow("vertical named by the supplier")
            << "Blind" << "Vertical Co" << 2000 << 2100 << "Left draw" << false << louvreRules << 53.0 << 25;
        QTest::newRow("127 mm louvres use their own pitch")
            << "Vertical 127mm" << "Acme" << 2000 << 2100 << "" << false
            << QVariantMap{{"89lpm_d", 80}, {"127lpm_d", 100}} << 42.0 << 20;
        QTest::newRow("slats only: the width is the count")
            << "Vertical slats only" << "Acme" << 40 << 1500 << "" << false << QVariantMap{{"89lpm_d", 80}} << 60.0
            << 40;
        QTest::newRow("louvres only named by the supplier")
            << "Vertical" << "Acme louvres only" << 30 << 1000 << "" << false << louvreRules << 30.6 << 30;
        QTest::newRow("slats only wider than 100 is a width")
            << "Vertical slats only" << "Acme" << 1600 << 1500 << "" << false << QVariantMap{{"89lpm_d", 80}} << 30.0
            << 20;
        QTest::newRow("no louvre width configured")
            << "Vertical" << "Acme" << 2000 << 2100 << "" << false << QVariantMap() << 0.0 << 0;
        QTest::newRow("other products have no fabric")
            << "Venetian" << "Acme" << 2000 << 2100 << "" << false << QVariantMap{{"rw_d", 150}} << 0.0 << 0;
    }
    void fabricLength()
    {
        QFETCH(QString, product);
        QFETCH(QString, supplier);
        QFETCH(int, width);
        QFETCH(int, drop);
        QFETCH(QString, controls);
        QFETCH(bool, turn);
        QFETCH(QVariantMap, settings);
        QFETCH(double, metres);
        QFETCH(int, louvres);

        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            Utils::settings->setValue(it.key(), it.value());
        VelaOrderItem *item = addItem(QStringLiteral("Lounge"), product, supplier, width, drop, controls);
        item->turn = turn;
        int count = -1;
        const double length = Documents::fabricLength(item, count);
        QCOMPARE(count, louvres);
        QVERIFY2(qAbs(length - metres) < 1e-9, qPrintable(QString::number(length, 'g', 12)));
    }

    // A control chosen among the extras still decides the split correction.
    void splitChosenAsExtra()
    {
        set("89lpm_d", 80);
        VelaOrderItem *item =
            addItem(QStringLiteral("Lounge"), QStringLiteral("Vertical"), QString(), 2000, 2000, QStringLiteral("Select in extras"));
        auto *g = new OptionGroup;
        g->update_optionGroup(QStringLiteral("Control Type"));
        g->set_description(QStringLiteral("Split draw"));
        item->appendOptionGroup(g);
        int louvres = 0;
        QCOMPARE(Documents::fabricLength(item, louvres), 52.0);
        QCOMPARE(louvres, 26);
    }

    // ---- item rows ------------------------------------------------------

    // Labels count the items shown, room numbers count every item of the
    // room, and fabric is rounded up for cutting.
    void itemRows()
    {
        standardCustomer();
        standardItems();
        Documents d(order());
        const QString html = d.workSheet();
        QVERIFY(!html.isEmpty());

        const QString rows =
            QStringLiteral("<!-- --><tr class='item'><td>1 of 2<br>Lounge #1<br>201221-7-3<br>Mrs J Smith<td>Roller<br> "
                           "Acme, Sunset, Blue</td><td>1500</td><td>2000</td><td>Recess</td><td>Top</td><td>Chain "
                           "left</td><td>0</td><td>2.2</td><td></td></tr>\n"
                           "<tr class='item'><td><b>Exclude from this Order</b><br><i>Lounge #2<br>201221-7-3<br>Mrs J "
                           "Smith<td><i>Vertical<br> Acme, Rio, Grey</td><td>1000</td><td>1000</td><td></td><td></td>"
                           "<td>Left draw</td><td>0</td><td>14</td><td>13</td></tr>\n"
                           "<tr class='item'><td>2 of 2<br>Lounge #3<br>201221-7-3<br>Mrs J Smith<td>Vertical<br> "
                           "Acme, Rio, Grey</td><td>2000</td><td>2100</td><td>Exact</td><td>Face</td><td>Split "
                           "draw</td><td>2150</td><td>56</td><td>26</td></tr><!-- -->");
        QVERIFY2(html.contains(rows), qPrintable(html));

        // The excluded vertical adds nothing to the fabric to cut.
        QVERIFY(html.contains(QStringLiteral("<!-- --><tr><td>Roller</td><td>Acme, Sunset, Blue</td><td>2.2</td></tr>"
                                             "<tr><td>Vertical</td><td>Acme, Rio, Grey</td><td>56</td></tr><!-- -->")));

        const QString text = TestSupport::htmlPlainText(html);
        QVERIFY(text.contains(QStringLiteral("1 of 2")));
        QVERIFY(text.contains(QStringLiteral("Exclude from this Order")));
        QVERIFY(text.contains(QStringLiteral("2 of 2")));
        QVERIFY(!text.contains(QStringLiteral("items")));
        QVERIFY(!text.contains(QLatin1Char('[')));
    }

    // Pieces that only some items or settings bring.
    void rowPieces()
    {
        standardCustomer();
        set("catalogues_sl", QStringList{QStringLiteral("Local"), QStringLiteral("Acme")});
        set("wsrmdetails_b", false);
        set("jwarn_b", true);
        set("jprc_b", true);
        VelaOrderItem *item = addItem(QStringLiteral("Lounge"), QStringLiteral("Venetian"), QStringLiteral("Acme"), 1204,
                                      1500, QStringLiteral("Wand"));
        item->set_bl_multiple(2);
        item->set_bl_catalogue(QStringLiteral("Acme"));
        item->set_bl_poInfo(QStringLiteral("PO 778"));
        item->set_bl_notes(QStringLiteral("Mind the sill\n"));
        item->set_origwidth(QStringLiteral("1210"));
        item->set_origdrop(QStringLiteral("1500"));
        item->set_item_price(100);
        item->update_extras_price(25.5);
        item->update_m_warnings({QStringLiteral("Fail: width over range"), QStringLiteral("Band A using price 12"),
                                 QStringLiteral("Check the bracket clearance")});
        auto *g = new OptionGroup;
        g->update_optionGroup(QStringLiteral("Slat"));
        g->set_description(QStringLiteral("25mm (default)"));
        g->update_defaultItem(QStringLiteral("25mm (default)"));
        item->appendOptionGroup(g);

        Documents d(order());
        const QString html = d.workSheet();
        QVERIFY2(html.contains(QStringLiteral(
                     "<tr class='item'><td>1 of 1<br>Lounge #1<p style=\"color:blue;\">Ordered: PO 778</p><td><b "
                     "style='font-size:16px'>(x2)</b> Catalogue: Acme<br>Venetian<br> Acme<br>&nbsp;&nbsp;<i>Slat</i>: "
                     "25mm (default)<br><i><font color='#6495ED'>Mind the sill</font></i><br><font color='red'>Check "
                     "the bracket clearance</font></td><td>1204<br><font color='#6495ED'>original<br>1210</td><td>1500"
                     "</td>")),
                 qPrintable(html));
        // Price column and cell; the multiple counts.
        QVERIFY(html.contains(QStringLiteral("<td>Louvres</td><td>Price</td></tr>")));
        QVERIFY(html.contains(QStringLiteral("<td></td><td></td><td>251.00</td></tr>")));

        // The order's extras visibility applies only when the account asks.
        set("hideExtraWS", true);
        order()->set_hideExtra(7); // out of range: default extras hidden
        QVERIFY(!Documents(order()).workSheet().contains(QStringLiteral("<i>Slat</i>")));
        set("origshow_b", false);
        set("jprc_b", false);
        const QString plain = Documents(order()).workSheet();
        QVERIFY(!plain.contains(QStringLiteral("original")));
        QVERIFY(!plain.contains(QStringLiteral("251.00")));
        QVERIFY(!TestSupport::htmlPlainText(plain).contains(QStringLiteral("Price")));
    }

    // Without a fixing heading the rows have no fixing cell.
    void noFixingColumn()
    {
        installTemplate(QStringLiteral("job_headings.m"));
        standardCustomer();
        addItem(QStringLiteral("Hall"), QStringLiteral("Venetian"), QString(), 600, 900, QStringLiteral("Wand"))
            ->set_bl_fixType(QStringLiteral("Top"));
        const QString html = Documents(order()).workSheet();
        QVERIFY2(html.contains(QStringLiteral("<td>600</td><td>900</td><td></td><td>Wand</td>")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("Top")));
    }

    void sortedRows()
    {
        standardCustomer();
        addItem(QStringLiteral("Lounge"), QStringLiteral("Venetian"), QString(), 600, 900);
        addItem(QStringLiteral("Lounge"), QStringLiteral("Roller"), QString(), 600, 900);
        setProperty(QStringLiteral("sortWsBy"), QStringLiteral("bl_product"));
        QString html = Documents(order()).workSheet();
        QVERIFY(html.indexOf(QStringLiteral("Lounge #1<br>201221-7-3<br>Mrs J Smith<td>Roller")) > 0);
        QVERIFY(html.indexOf(QStringLiteral("Roller")) < html.indexOf(QStringLiteral("Venetian")));

        setProperty(QStringLiteral("sortWsBy"), QString());
        html = Documents(order()).workSheet();
        QVERIFY(html.indexOf(QStringLiteral("Venetian")) < html.indexOf(QStringLiteral("Roller")));
        set("prodSort_b", true);
        html = Documents(order()).workSheet();
        QVERIFY(html.indexOf(QStringLiteral("Roller")) < html.indexOf(QStringLiteral("Venetian")));
    }

    // ---- one worksheet type ---------------------------------------------

    void typeFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("roller") << "roller"
                                << QStringList{"1 of 2<br>Lounge #1", "<b>Exclude from this Order</b><br><i>Lounge #3",
                                               "2 of 2<br>Lounge #5"};
        QTest::newRow("vertical") << "vertical" << QStringList{"1 of 1<br>Lounge #2"};
        QTest::newRow("no item of the type") << "shutter" << QStringList();
    }
    void typeFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, labels);
        set("wsrmdetails_b", false);
        standardCustomer();
        const QStringList types{"roller", "vertical", "roller", "", "roller"};
        for (int i = 0; i < types.size(); ++i) {
            VelaOrderItem *item = addItem(QStringLiteral("Lounge"), types.at(i).isEmpty() ? QStringLiteral("Venetian")
                                                                                        : types.at(i),
                                          QString(), 1000, 1000);
            item->wsType = types.at(i);
            item->set_bl_exclude(i == 2);
        }
        const QString html = Documents(order()).workSheet(&filter);
        QCOMPARE(html.count(QStringLiteral("<tr class='item'>")), labels.size());
        for (const QString &label : labels)
            QVERIFY2(html.contains(QStringLiteral("<tr class='item'><td>") + label + QStringLiteral("<td>")),
                     qPrintable(label));
        if (filter != QLatin1String("vertical"))
            QVERIFY(!html.contains(QStringLiteral("<td>vertical<br>")));

        // Without a filter every item is on the sheet.
        const QString all = Documents(order()).workSheet();
        QCOMPARE(all.count(QStringLiteral("<tr class='item'>")), 5);
        QVERIFY(all.contains(QStringLiteral("4 of 4<br>Lounge #5")));
    }

    // ---- fabric totals --------------------------------------------------

    void fabricTotalsPerKey()
    {
        set("rw_d", 0);
        set("89lpm_d", 100);
        standardCustomer();
        addItem(QStringLiteral("Lounge"), QStringLiteral("Roller"), QStringLiteral("Acme"), 1000, 2000)
            ->set_bl_multiple(2);
        addItem(QStringLiteral("Bedroom"), QStringLiteral("Roller"), QStringLiteral("Acme"), 1000, 2000);
        addItem(QStringLiteral("Bedroom"), QStringLiteral("Vertical"), QStringLiteral("Acme"), 1000, 1000)
            ->set_bl_multiple(3);
        const QString html = Documents(order()).workSheet();
        QVERIFY2(html.contains(QStringLiteral("<!-- --><tr><td>Roller</td><td>Acme, </td><td>6.0</td></tr><tr><td>Vertical"
                                              "</td><td>Acme, </td><td>30</td></tr><!-- -->")),
                 qPrintable(html));
    }

    // Louvre counts of an order file's widths and multiples can sum beyond
    // an int; the total still reads as louvres (whole metres).
    void louvreTotalsBeyondAnInt()
    {
        set("89lpm_d", 1);
        standardCustomer();
        addItem(QStringLiteral("Lounge"), QStringLiteral("Vertical"), QStringLiteral("Acme"), 2000000000, 1000)
            ->set_bl_multiple(2);
        const QString html = Documents(order()).workSheet();
        QVERIFY2(html.contains(QStringLiteral("<tr><td>Vertical</td><td>Acme, </td><td>4000000000</td></tr>")),
                 qPrintable(html));
    }

    void fabricTotalsRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("louvres");
        QTest::addColumn<QString>("row");
        QTest::newRow("blanks made single, empty colour dropped")
            << "Roller|Acme,   Sunset, " << 2.15 << 0 << "<tr><td>Roller</td><td>Acme, Sunset</td><td>2.2</td></tr>";
        QTest::newRow("louvres give whole metres")
            << "Vertical|Acme, Rio, Grey" << 55.12 << 26 << "<tr><td>Vertical</td><td>Acme, Rio, Grey</td><td>56</td></tr>";
        QTest::newRow("negative length shows no metres")
            << "Roller|Acme, Sunset, Blue" << -1.0 << 0 << "<tr><td>Roller</td><td>Acme, Sunset, Blue</td><td></td></tr>";
        QTest::newRow("nothing to cut gives no row") << "Roller|Acme, Sunset, Blue" << 0.0 << 0 << "";
        QTest::newRow("names escaped")
            << "Roller <b>|A&B, x, y" << 1.0 << 0 << "<tr><td>Roller &lt;b&gt;</td><td>A&amp;B, x, y</td><td>1.0</td></tr>";
    }
    void fabricTotalsRows()
    {
        QFETCH(QString, key);
        QFETCH(double, metres);
        QFETCH(int, louvres);
        QFETCH(QString, row);
        QMap<QString, double> fabric{{key, metres}};
        QMap<QString, int> louvre;
        if (louvres)
            louvre.insert(key, louvres);
        QCOMPARE(Documents::fabricTotals(fabric, louvre), row);
    }

    // ---- price totals ---------------------------------------------------

    void priceTotals_data()
    {
        QTest::addColumn<bool>("margins");
        QTest::addColumn<bool>("zeroVat");
        QTest::addColumn<QString>("headings");
        QTest::addColumn<QString>("row");
        QTest::newRow("VAT and margin")
            << true << false << "<td>Balance</td><td>Ex VAT</td><td>VAT</td><td>Discount</td><td>Margin</td><!-- -->"
            << "<tr><td>1200.50</td><td>240.5<br>Card</td><td>960.00<br>Paid: Cash</td><td>1000.42</td><td>200.08</td>"
               "<td>12.5%</td><td>-125.00</td><!-- --></tr>";
        QTest::newRow("zero-rated order has no VAT")
            << false << true << "<td>Balance</td><td>Ex VAT</td><td>VAT</td><td>Discount</td><!-- -->"
            << "<tr><td>1200.50</td><td>240.5<br>Card</td><td>960.00<br>Paid: Cash</td><td>1200.50</td><td>0.00</td>"
               "<td>12.5%</td><!-- --></tr>";
    }
    void priceTotals()
    {
        QFETCH(bool, margins);
        QFETCH(bool, zeroVat);
        QFETCH(QString, headings);
        QFETCH(QString, row);
        set("jtot_b", true);
        set("margins_b", margins);
        set("vr_b", true);
        set("vr_d", 20);
        standardCustomer();
        addItem(QStringLiteral("Lounge"), QStringLiteral("Venetian"), QString(), 600, 900)->set_item_price(1000);
        order()->set_zeroVat(zeroVat);
        order()->set_balance(960);
        order()->set_deposit(240.5);
        order()->set_paytype(QStringLiteral("Card"));
        order()->set_discount(12.5);
        setProperty(QStringLiteral("pif"), true);
        setProperty(QStringLiteral("pif_pt"), QStringLiteral("Cash"));
        const QString html = Documents(order()).workSheet();
        QVERIFY2(html.contains(headings + row), qPrintable(html));
        QCOMPARE(order()->partsPrice(), 1000.0);
        QVERIFY(html.contains(QStringLiteral("<!--tots--><table class=\"totals\">")));
    }

    // Money keeps its cents and the deposit its shortest form.
    void priceTotalsMoneyForms()
    {
        set("jtot_b", true);
        standardCustomer();
        order()->set_balance(12345.67);
        order()->set_deposit(0);
        order()->set_paytype(QStringLiteral("Card"));
        const QString html = Documents(order()).workSheet();
        QVERIFY2(html.contains(QStringLiteral("<tr><td>12345.67</td><td>0<br></td><td>12345.67<br></td><td>12345.67</td>"
                                              "<td>0.00</td><td>0%</td>")),
                 qPrintable(html));
    }

    void priceTotalsHeadingsOnce()
    {
        installTemplate(QStringLiteral("job_headings.m"));
        set("jtot_b", true);
        set("margins_b", true);
        standardCustomer();
        const QString html = Documents(order()).workSheet();
        QCOMPARE(html.count(QStringLiteral("Ex VAT")), 1);
        QVERIFY(!html.contains(QStringLiteral("<td>Margin</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>Discount</td><!-- --><tr><td>0.00</td>")));
    }

    void priceTotalsOff()
    {
        standardCustomer();
        order()->set_balance(500);
        const QString html = Documents(order()).workSheet();
        QVERIFY(!html.contains(QStringLiteral("pricetot")));
        QVERIFY(html.contains(QStringLiteral("<!--<table class=\"totals\">")));
        QVERIFY(html.contains(QStringLiteral("</table>-->")));
        QVERIFY(!html.contains(QStringLiteral("500.00")));
        QVERIFY(!TestSupport::htmlPlainText(html).contains(QStringLiteral("Deposit")));
    }

    // ---- header keys ----------------------------------------------------

    void headerKeys()
    {
        standardCustomer();
        set("list1lbl_s", QStringLiteral("Colour pack"));
        set("list2lbl_s", QStringLiteral("Source"));
        setProperty(QStringLiteral("list1sel_s"), QStringLiteral("Spring"));
        order()->set_apType(QStringLiteral("Fitting"));
        order()->set_appointment(QDateTime(QDate(2026, 12, 24), QTime(9, 30)));
        order()->set_jobNotes(QStringLiteral("Ladder needed\nSide door"));
        order()->set_confirmed(true);
        setProperty(QStringLiteral("pif"), true);

        QString html = Documents(order()).workSheet();
        QVERIFY(html.contains(QStringLiteral("<h2>Worksheet 201221-7-3</h2>")));
        QVERIFY(html.contains(QStringLiteral("<td>Yes, paid in full</td>")));
        const QString contact = QStringLiteral("Mrs J Smith<br>1 High Street<br>Town<br>j.smith@example.com<br>01234 567890");
        QVERIFY(html.contains(QStringLiteral("<td>") + contact + QStringLiteral("</td><td>") + contact + QStringLiteral("</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>21-12-2026</td>")));
        QVERIFY2(html.contains(QStringLiteral("<td colspan=2><b><i><font color=#000080>Colour pack: Spring<p>Fitting "
                                              "date:<br>Thu Dec 24 09:30 am<p>Ladder needed<br>Side door</font></i></b>"
                                              "</td>")),
                 qPrintable(html));

        set("wsfulladdr_b", false);
        setProperty(QStringLiteral("pif"), false);
        order()->set_apType(QStringLiteral("Measure"));
        order()->set_jobNotes(QString());
        order()->set_orderID(QStringLiteral("6f1c2d3e-1111-2222-3333-444455556666"));
        html = Documents(order()).workSheet();
        QVERIFY(html.contains(QStringLiteral("<h2>Worksheet </h2>")));
        QVERIFY(html.contains(QStringLiteral("<td>Yes</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>") + contact +
                              QStringLiteral("</td><td>Mrs J Smith<br>Smith Lettings<br>AB1 2CD</td>")));
        QVERIFY(html.contains(QStringLiteral("<font color=#000080>Colour pack: Spring<p></font>")));

        order()->set_confirmed(false);
        order()->set_date(QDateTime());
        setProperty(QStringLiteral("list1sel_s"), QString());
        html = Documents(order()).workSheet();
        QVERIFY(html.contains(QStringLiteral("<td>No (Quote Only)</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>Date:</td><td></td>")));
        QVERIFY(html.contains(QStringLiteral("<b><i><font color=#000080></font></i></b>")));
    }

    // The agreement is account text put in as it is; its brackets are no
    // keys and survive.
    void agreementRow()
    {
        standardCustomer();
        set("agreechk_s", QStringLiteral("I accept the [terms] & <b>conditions</b>"));
        order()->set_agreeChk(true);
        const QString html = Documents(order()).workSheet();
        const QString row = QStringLiteral("</td><tr class=\"item\"><td colspan=2>I accept the [terms] & "
                                           "<b>conditions</b>: Yes</td></tr>");
        QCOMPARE(html.count(row), 2);
        QVERIFY2(html.contains(QStringLiteral("01234 567890") + row), qPrintable(html));

        order()->set_agreeChk(false);
        QVERIFY(!Documents(order()).workSheet().contains(QStringLiteral("I accept")));
    }

    // ---- escaping and failures ------------------------------------------

    void orderValuesNeverBecomeMarkup()
    {
        set("jwarn_b", true);
        set("list1lbl_s", QStringLiteral("Pack"));
        standardCustomer();
        order()->set_orderID(QStringLiteral("<b>id</b>"));
        order()->set_custAddress(QStringLiteral("<script>evil()</script>\n<img src=x onerror=alert(1)>"));
        order()->set_custEmail(QStringLiteral("\"><svg onload=alert(2)>"));
        order()->set_jobNotes(QStringLiteral("<iframe src='http://example.invalid'></iframe>"));
        order()->set_confirmed(true);
        setProperty(QStringLiteral("list1sel_s"), QStringLiteral("<script>p()</script>"));
        VelaOrderItem *item = addItem(QStringLiteral("<img src=x onerror=alert(3)>"), QStringLiteral("Roller <script>"),
                                      QStringLiteral("A&B"), 1000, 1000, QStringLiteral("<b onclick=x()>chain</b>"));
        item->set_bl_notes(QStringLiteral("</td><script>alert('x')</script>"));
        item->set_bl_poInfo(QStringLiteral("<a href=javascript:alert(4)>po</a>"));
        item->set_bl_measureType(QStringLiteral("<u>recess</u>"));
        item->set_origwidth(QStringLiteral("<i onmouseover=y()>"));
        item->update_m_warnings({QStringLiteral("<script>w()</script>")});
        auto *g = new OptionGroup;
        g->update_optionGroup(QStringLiteral("<script>g()</script>"));
        g->set_description(QStringLiteral("<img src=x onerror=alert(5)>"));
        item->appendOptionGroup(g);

        const QString html = Documents(order()).workSheet();
        QVERIFY(!html.isEmpty());
        QVERIFY(html.contains(QStringLiteral("&lt;/td&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;")));
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;evil()&lt;/script&gt;<br>&lt;img src=x onerror=alert(1)&gt;")));
        QVERIFY(html.contains(QStringLiteral("A&amp;B")));
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//script")), 0);
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//@*[starts-with(name(), 'on')]")), 0);
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//img | //svg | //iframe | //a | //u")), 0);
        // The template's own markup is still there.
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//table")), 3);
        QVERIFY(TestSupport::htmlPlainText(html).contains(QStringLiteral("</td><script>alert('x')</script>")));
    }

    void emptyTemplate()
    {
        installTemplate(QString());
        standardCustomer();
        QTest::ignoreMessage(QtInfoMsg, "Jobsheet HTML Empty!");
        QCOMPARE(Documents(order()).workSheet(), QString());
        QTest::ignoreMessage(QtInfoMsg, "Jobsheet HTML Empty!");
        QCOMPARE(Documents(nullptr).workSheet(), QString());
    }

    // The worksheet keeps the catalogue's "(default)" marks; the customer
    // document built afterwards by the same builder does not.
    void textModeFollowsTheDocument()
    {
        standardCustomer();
        VelaOrderItem *item = addItem(QStringLiteral("Lounge"), QStringLiteral("Roller"), QString(), 1000, 1000);
        auto *g = new OptionGroup;
        g->update_optionGroup(QStringLiteral("Chain"));
        g->set_description(QStringLiteral("Metal (default)"));
        item->appendOptionGroup(g);
        Documents d(order());
        QVERIFY(d.workSheet().contains(QStringLiteral("<i>Chain</i>: Metal (default)")));
        QCOMPARE(d.textMode(), 1);
        QCOMPARE(d.optionsText(item, false, false, 2), QStringLiteral("Chain: Metal (default)"));
    }

    // The order's worksheet view goes through the same builder.
    void documentHtmlWorksheet()
    {
        standardCustomer();
        addItem(QStringLiteral("Lounge"), QStringLiteral("Roller"), QString(), 1000, 1000);
        const QString html = order()->documentHTML(Documents::JobSheet);
        QCOMPARE(html, Documents(order()).workSheet());
        QVERIFY(html.contains(QStringLiteral("1 of 1<br>Lounge #1")));
    }
};

VELA_TEST_GUI_MAIN(TestWorksheet)
#include "tst_worksheet.moc"
