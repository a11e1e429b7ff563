// The customer document of the open order: quote, order, receipt and tax
// invoice filled into the account's template, and order values that must
// never become markup.

#include "appsettings.h"
#include "documents.h"
#include "optiongroup.h"
#include "ordersortfilterproxymodel.h"
#include "testorder.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

namespace {

// Keys that init() clears before each test, so a value set by one test doesn't reach the next. A
// test that writes another key must add it here, or the outcome would depend on the order in which
// tests run.
const char *const kSettings[] = {"crncy",    "uae_compliant", "list1lbl_s", "orderQ_s",   "order_s",
                                 "orderR_s", "vr_d",          "prodSort_b", "additional_s", "vat_show",
                                 "vr_b",     "tax_s",         "discverb_b", "agreechk_s", "jimp_b",
                                 "jusr_b",   "undopts_b",     "prodSortEx_b"};

// A complete data URI, split over two literals that the compiler joins. The discount and deposit
// test looks for it in the page unchanged, so the pieces must meet without a space.
const QString kPng = QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
                                    "z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Replaces the account's template with a fixture; an empty name leaves no template at all. The old
// file goes first because QFile::copy refuses to overwrite. QVERIFY returns from this helper alone
// on failure: the calling test is marked failed but still runs on.
void installTemplate(const QString &fixture)
{
    const QString target = Utils::cfgFolder + QStringLiteral("/quote.m");
    QFile::remove(target);
    if (!fixture.isEmpty())
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("documents/") + fixture), target));
}

} // namespace

// Each test fills a fresh order, sets account settings where it needs them, renders the page with
// quote() and checks the result in up to three ways. The raw HTML shows exact markup, including
// blocks switched off by turning them into comments; the plain text shows what a reader sees;
// XPath counts show which elements really exist. Totals on the order are set by hand, so they must
// be kept in step with the items.
class TestDocumentsQuote : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOrder> m_order;

    // Borrowed pointer into m_order. It is valid from init() to cleanup() and must not be kept
    // across tests.
    VelaOrder *order() { return m_order->get(); }

    // Appends one item and returns it so that the caller can set further fields. The price is for
    // one piece: 50 with a multiple of 2 prints as 100.00. The order's parts price and balance are
    // not touched here.
    VelaOrderItem *addItem(const QString &room, const QString &product, const QString &range, const QString &colour,
                           double price, int multiple = 1)
    {
        auto *item = new VelaOrderItem(order());
        item->set_room(room);
        item->set_bl_product(product);
        item->set_bl_range(range);
        item->set_bl_color(colour);
        item->set_item_price(price);
        item->set_bl_multiple(multiple);
        order()->orderItemsModel()->append(item);
        return item;
    }

    // Reads the whole map, changes one key and writes it back, so properties set earlier survive.
    // The name hides QObject::setProperty inside this class.
    void setProperty(const QString &key, const QVariant &value)
    {
        QVariantMap p = order()->properties();
        p.insert(key, value);
        order()->set_properties(p);
    }

    // Lounge 100.00, Bedroom (excluded) and Kitchen 2 x 50.00; no
    // discount, no deposit.
    void standardOrder()
    {
        order()->set_orderID(QStringLiteral("201221-7-3"));
        order()->set_custAddress(QStringLiteral("Mrs J Smith\n1 High Street\nTown"));
        order()->set_custPhone(QStringLiteral("01234 567890"));
        order()->set_custEmail(QStringLiteral("j.smith@example.com"));
        order()->set_date(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        order()->set_perItemPrice(true);
        addItem(QStringLiteral("Lounge"), QStringLiteral("Roller"), QStringLiteral("Sunset"), QStringLiteral("Blue"),
                100);
        // An excluded item between two printed ones: it must leave a gap in the numbering (1, 3)
        // and add nothing to the total.
        addItem(QStringLiteral("Bedroom"), QStringLiteral("Vertical"), QStringLiteral("Rio"), QStringLiteral("Grey"), 80)
            ->set_bl_exclude(true);
        addItem(QStringLiteral("Kitchen"), QStringLiteral("Venetian"), QStringLiteral("Alu 25"), QStringLiteral("Silver"),
                50, 2)
            ->set_bl_controls(QStringLiteral("Wand left"));
        // 100 + 2 x 50 = 200, without the excluded 80. The balance is set to the same figure
        // because a balance below the parts price, with no deposit, is taken as a discount. Tests
        // that change one of the two usually have to change the other.
        order()->update_partsPrice(200);
        order()->set_balance(200);
    }

    // Builds a new Documents on each call, so a test can change the order or a setting and call
    // again to see the effect, with nothing carried over from the earlier Documents object.
    QString quote()
    {
        Documents d(order());
        return d.customerQuote();
    }

private Q_SLOTS:
    // Qt Test runs this once, ahead of the first init(), which already relies on Utils::settings
    // and Utils::cfgFolder.
    void initTestCase() { Utils::init(); }

    // Qt Test runs this before every test function and again for every data row, so rows start
    // from the same settings, template and empty order. A test that needs other values sets them
    // after this.
    void init()
    {
        for (const char *key : kSettings)
            Utils::settings->remove(QString::fromLatin1(key));
        installTemplate(QStringLiteral("quote.m"));
        // The assignment below would build the new order before deleting the old one. Resetting
        // first keeps two orders from existing at once.
        m_order.reset();
        m_order = std::make_unique<TestOrder>();
    }

    // Runs after a failed test too, so the order never outlives its test.
    void cleanup()
    {
        m_order.reset();
    }

    void quoteOfAnUnconfirmedOrder()
    {
        standardOrder();
        const QString html = quote();
        QVERIFY(html.contains(QStringLiteral("<h2>Quote 201221-7-3</h2>")));
        // Line breaks in the address become br tags, and phone and email follow in the same cell,
        // one per line.
        QVERIFY(html.contains(QStringLiteral("<td>Mrs J Smith<br>1 High Street<br>Town<br>01234 567890<br>"
                                             "j.smith@example.com</td><td>Date: 21 Dec 2026</td>")));
        // Rows between two comments; the excluded item keeps its number.
        QVERIFY(html.contains(
            QStringLiteral("<!---->"
                           "<tr><td style=\"padding: 5px;vertical-align: top;\">1. Lounge, Roller, Sunset, Blue</td>"
                           "<td>&pound;100.00</td></tr>"
                           "<tr><td style=\"padding: 5px;vertical-align: top;\">3. Kitchen, Venetian, Alu 25, Silver"
                           "<br>&nbsp;&nbsp;x2<br>&nbsp;&nbsp;Control: Wand left</td><td>&pound;100.00</td></tr>"
                           "<!-- -->")));
        QVERIFY(!html.contains(QStringLiteral("Bedroom")));
        QVERIFY(html.contains(QStringLiteral("<td>Total:</td><td>&pound;200.00</td>")));
        // No discount and no deposit: those blocks and the balance are off.
        QVERIFY(html.contains(QStringLiteral("<!--<tr class=\"disc\">")));
        // A block that is switched off stays in the page as a comment and keeps the template's own
        // label, here with an empty amount. This is why the raw HTML is searched for the comment
        // and the plain text further down for the absence of the words.
        QVERIFY(html.contains(QStringLiteral("<!--<tr class=\"dep\"><td>Deposit Paid:</td><td></td></tr>-->")));
        QVERIFY(html.contains(
            QStringLiteral("<!--<tr class=\"bal\"><td>Final Total:</td><td>&pound;200.00</td></tr>-->")));
        // The template's VAT number makes the breakdown the default.
        QVERIFY(html.contains(QStringLiteral("<td>VAT 20%, Net &pound;166.67, Tax &pound;33.33</td>")));
        // An unconfirmed order has no signature row, and the word in its place is left as it
        // stands inside the comment.
        QVERIFY(html.contains(QStringLiteral("<!--<tr class=\"sig\"><td>Signed: signature</td></tr>-->")));
        // No square bracket may be left anywhere in the page, not even inside a block that is
        // commented out.
        QVERIFY(!html.contains(QLatin1Char('[')) && !html.contains(QLatin1Char(']')));

        // The plain text leaves comments out, so "Deposit", "Final Total" and "Signed" must be
        // missing here although the raw HTML contains them.
        const QString text = TestSupport::htmlPlainText(html);
        QVERIFY(text.contains(QStringLiteral("Quote 201221-7-3")));
        QVERIFY(text.contains(QStringLiteral("3. Kitchen, Venetian, Alu 25, Silver\n  x2\n  Control: Wand left")));
        QVERIFY(!text.contains(QStringLiteral("Deposit")));
        QVERIFY(!text.contains(QStringLiteral("Final Total")));
        QVERIFY(!text.contains(QStringLiteral("Signed")));
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//tr[td[contains(., 'Kitchen')]]")), 1);

        // The order's own entry point must give exactly the page that Documents gives.
        QCOMPARE(order()->documentHTML(0), html);
    }

    // Documents go to English-speaking customers whatever the machine's
    // language: month and day names stay English.
    void datesInEnglishOnAnyMachine()
    {
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // the change.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        standardOrder();
        // Also in December, so the check for "Dez" covers this date as well wherever the page
        // prints it.
        order()->set_appointment(QDateTime(QDate(2026, 12, 22), QTime(14, 30)));
        const QString html = quote();
        // Restored before the checks: a failing QVERIFY leaves the function at once and would
        // otherwise leave German as the default for the tests that follow.
        QLocale::setDefault(before);
        QVERIFY(html.contains(QStringLiteral("Date: 21 Dec 2026")));
        QVERIFY(!html.contains(QStringLiteral("Dez")));
    }

    // The figures form one chain: parts 950 + fitting 50 = 1000, less 10% = 900, less the deposit
    // of 300 = 600. Both discount and deposit are present, so this is the case where the "Total
    // Payable" row appears between them.
    void orderWithDiscountAndDeposit()
    {
        standardOrder();
        order()->set_confirmed(true);
        order()->set_fittingCost(50);
        order()->update_partsPrice(950);
        order()->set_discount(10);
        order()->set_deposit(300);
        order()->set_balance(600);
        order()->set_paytype(QStringLiteral("Card"));
        order()->set_signature(kPng);
        order()->set_agreeChk(true);
        // The agreement text is an account setting and keeps its b tags as markup, unlike values
        // from the order, which are escaped.
        Utils::settings->setValue(QStringLiteral("agreechk_s"), QStringLiteral("I accept the <b>terms</b>"));
        // Switches off the VAT breakdown that this template would otherwise show; its cell stays
        // in the table but is empty.
        Utils::settings->setValue(QStringLiteral("vr_b"), false);
        const QString html = quote();

        QVERIFY(html.contains(QStringLiteral("<h2>Order 201221-7-3</h2>")));
        QVERIFY(html.contains(QStringLiteral("<tr><td style=\"padding: 5px;vertical-align: top;\">Additional Costs</td>"
                                             "<td>&pound;50.00</td></tr><!-- -->")));
        QVERIFY(html.contains(QStringLiteral("<td>Total:</td><td>&pound;1000.00</td>")));
        QVERIFY(html.contains(QStringLiteral(
            "<!--dcs--><tr class=\"disc\"><td>Less 10% discount:</td><td>&pound;100.00</td></tr>"
            "<tr class=\"total\"><td style=\"padding: 5px;vertical-align: top;text-align: right;border-top: 2px solid "
            "#eee;font-weight: bold;\">Total Payable:</td><td style=\"padding: 5px;vertical-align: top;text-align: "
            "left;border-top: 2px solid #eee;font-weight: bold;\">&pound;900.00</td></tr><!--dce-->")));
        QVERIFY(html.contains(QStringLiteral(
            "<!--dps--><tr class=\"dep\"><td>Deposit paid (Card):</td><td>&pound;300.00</td></tr><!--dpe-->")));
        QVERIFY(html.contains(QStringLiteral(
            "<!--dbs--><tr class=\"bal\"><td>Balance Due:</td><td>&pound;600.00</td></tr><!--dbe-->")));
        QVERIFY(html.contains(QStringLiteral("<td></td>"))); // no VAT breakdown
        QVERIFY(html.contains(QStringLiteral("<td>Signed: <img style='width:50%';max-width:'250px'; src=\"") + kPng +
                              QStringLiteral("\" alt=\"\"></td></tr><!--dse--><tr><td colspan=2><i>I accept the "
                                             "<b>terms</b>: Yes</i></td></tr>")));

        const QString text = TestSupport::htmlPlainText(html);
        // The literals hold a pound sign, so they are read as UTF-8. The label and its amount are
        // separate cells, which the plain text puts on separate lines.
        for (const char *line : {"Total:\n£1000.00", "Less 10% discount:\n£100.00", "Total Payable:\n£900.00",
                                 "Deposit paid (Card):\n£300.00", "Balance Due:\n£600.00", "I accept the terms: Yes"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//img[starts-with(@src, 'data:image/png;base64,')]")), 1);
    }

    void receiptPaidInFull()
    {
        standardOrder();
        order()->set_confirmed(true);
        // Paid in full on a confirmed order turns the title from "Order" into "Receipt" and adds
        // the payment type to the total's label.
        setProperty(QStringLiteral("pif"), true);
        setProperty(QStringLiteral("pif_pt"), QStringLiteral("Cash"));
        // The note repeats the wording of two template labels. Renaming labels by a replace over
        // the finished page would change the note too, so this pins that only the template's own
        // label is renamed.
        order()->set_quoteNotes(QStringLiteral("Total: 3 blinds\nBalance Due: none"));
        const QString html = quote();
        QVERIFY(html.contains(QStringLiteral("<h2>Receipt 201221-7-3</h2>")));
        QVERIFY(html.contains(QStringLiteral("<td>Total, paid in full (Cash):</td><td>&pound;200.00</td>")));
        // The customer's note stays as typed.
        QVERIFY(html.contains(QStringLiteral("<td><br><i><b><font color='#000080'>Total: 3 blinds<br>Balance Due: "
                                             "none</font></b></i></td>")));
        // No signature: the signature block is a comment.
        QVERIFY(html.contains(QStringLiteral("<!--<tr class=\"sig\">")));
    }

    void paidInFullLabels_data()
    {
        QTest::addColumn<double>("deposit");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("expected");
        // The label names the last amount on the page. With a deposit, 200 - 50 = 150 is a
        // balance. With no deposit but a balance of 180 against 200, the gap of 20 alone counts as
        // a discount, though no percentage is set. With both figures at 200 it is the plain total.
        QTest::newRow("deposit") << 50.0 << 150.0 << "<td>Balance, paid in full (BACS &amp; card):</td>";
        QTest::newRow("discount") << 0.0 << 180.0 << "<td>Final Total, paid in full (BACS &amp; card):</td>";
        QTest::newRow("neither") << 0.0 << 200.0 << "<td>Total, paid in full (BACS &amp; card):</td>";
    }
    void paidInFullLabels()
    {
        QFETCH(double, deposit);
        QFETCH(double, balance);
        QFETCH(QString, expected);
        standardOrder();
        order()->set_confirmed(true);
        order()->set_deposit(deposit);
        order()->set_balance(balance);
        setProperty(QStringLiteral("pif"), true);
        setProperty(QStringLiteral("pif_pt"), QStringLiteral("BACS & card"));
        const QString html = quote();
        QVERIFY2(html.contains(expected), qPrintable(html));
        // Exactly one label may carry the text, so a page that renames both the total and the
        // balance fails.
        QCOMPARE(html.count(QStringLiteral("paid in full (")), 1);
    }

    // Parts 189 + fitting 21 = 210 including VAT; 210 / 1.05 = 200 net and 10 tax. The lounge item
    // gives 100 / 1.05 = 95.24 and the fitting 21 / 1.05 = 20. The items themselves still add up
    // to 200, so the totals come from the parts price as set, not from the item prices.
    void taxInvoice()
    {
        standardOrder();
        Utils::settings->setValue(QStringLiteral("uae_compliant"), true);
        Utils::settings->setValue(QStringLiteral("vr_d"), 5);
        Utils::settings->setValue(QStringLiteral("tax_s"), QStringLiteral("VAT (UAE)"));
        order()->set_confirmed(true);
        order()->set_fittingCost(21);
        order()->update_partsPrice(189);
        order()->set_balance(210);
        // The rate is stored as a string here and as a number in the zero VAT test; both forms
        // must be accepted.
        order()->update_json(QJsonObject{{"vatRate", "5"}});
        const QString html = quote();
        QVERIFY(html.contains(
            QStringLiteral("style=\"color: #555;\"><h3 style=\"text-align: center;\">TAX INVOICE</h3><h2>Order ")));
        // Prices without VAT at the order's own rate.
        QVERIFY(html.contains(QStringLiteral("Blue</td><td>&pound;95.24</td>")));
        QVERIFY(html.contains(QStringLiteral("Additional Costs</td><td>&pound;20.00</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>VAT (UAE) 5%, Net &pound;200.00, Tax &pound;10.00</td>")));
        QVERIFY(html.contains(QStringLiteral("<b>Total ex VAT:</b></td><td style=\"padding: 5px;vertical-align: top;"
                                             "text-align: left;border-top: 2px solid #eee;\"><b>&pound;200.00</b>"
                                             "</td></tr><!--<tr class=\"dep\">")));
        QVERIFY(TestSupport::htmlPlainText(html).contains(QStringLiteral("TAX INVOICE")));

        // Not confirmed: no heading, prices still without VAT.
        order()->set_confirmed(false);
        const QString quoteHtml = quote();
        QVERIFY(!quoteHtml.contains(QStringLiteral("TAX INVOICE")));
        QVERIFY(quoteHtml.contains(QStringLiteral("Blue</td><td>&pound;95.24</td>")));
    }

    // Zero VAT wins over both the ex VAT flag and the stored rate: taking 20% out would print
    // 83.33 for the lounge item. The label also stays "Total:" rather than "Total ex VAT:".
    void zeroVatShowsPricesUnchanged()
    {
        standardOrder();
        order()->set_exVat(true);
        order()->set_zeroVat(true);
        order()->update_json(QJsonObject{{"vatRate", 20}});
        const QString html = quote();
        QVERIFY(html.contains(QStringLiteral("Blue</td><td>&pound;100.00</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>VAT 0%, Net &pound;200.00, Tax &pound;0.00</td>")));
        QVERIFY(html.contains(QStringLiteral("<b>Total:</b>")));
    }

    // Which discounts rename the label: whole percents of a real amount,
    // or any percent when the account asks.
    void discountLabel_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<bool>("exVat");
        QTest::addColumn<QString>("expected");
        // All rows use a parts price of 1000, so 10% is 100.00 and 12.5% is 125.00. The ex VAT row
        // takes the default 20% out of the discount: 100 / 1.2 = 83.33. The last row uses the
        // other template and must get the same label as the first.
        QTest::newRow("whole percent") << "quote.m" << 10.0 << false << false
                                       << "<td>Less 10% discount:</td><td>&pound;100.00</td>";
        QTest::newRow("fraction kept") << "quote.m" << 12.5 << false << false
                                       << "<td>Discount:</td><td>&pound;125.00</td>";
        QTest::newRow("fraction named") << "quote.m" << 12.5 << true << false
                                        << "<td>Less 12.5% discount:</td><td>&pound;125.00</td>";
        QTest::newRow("ex VAT") << "quote.m" << 10.0 << false << true
                                << "<td>Includes a discount of 10% :</td><td>&pound;83.33</td>";
        QTest::newRow("label without key") << "quote_nodiscountkey.m" << 10.0 << false << false
                                           << "<td>Less 10% discount:</td><td>&pound;100.00</td>";
    }
    void discountLabel()
    {
        QFETCH(QString, fixture);
        QFETCH(double, percent);
        QFETCH(bool, verbose);
        QFETCH(bool, exVat);
        QFETCH(QString, expected);
        // Replaces the template that init() has just copied, so it must come before quote().
        installTemplate(fixture);
        Utils::settings->setValue(QStringLiteral("discverb_b"), verbose);
        standardOrder();
        order()->update_partsPrice(1000);
        order()->set_discount(percent);
        // A percentage of 1000 is ten times its number: 12.5 gives 125 off and a balance of 875.
        order()->set_balance(1000 - 10 * percent);
        order()->set_exVat(exVat);
        const QString html = quote();
        QVERIFY2(html.contains(expected), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("<!--dcs--><tr class=\"disc\">")));
        // No deposit: no "Total Payable" row.
        QVERIFY(!html.contains(QStringLiteral("Total Payable")));
    }

    // This template doesn't switch the breakdown on by itself, so it appears only once vat_show is
    // set. At 17.5% the total splits into 200 / 1.175 = 170.21 net and 29.79 tax. The same order
    // is rendered twice, so the settings must take effect on the next call.
    void breakdownFollowsTheTemplate()
    {
        installTemplate(QStringLiteral("quote_nodiscountkey.m"));
        standardOrder();
        QVERIFY(!quote().contains(QStringLiteral("Net &pound;")));
        Utils::settings->setValue(QStringLiteral("vat_show"), true);
        Utils::settings->setValue(QStringLiteral("vr_d"), 17.5);
        QVERIFY(quote().contains(QStringLiteral("<td>VAT 17.5%, Net &pound;170.21, Tax &pound;29.79</td>")));
    }

    void contactBlockAndReference_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("contact");
        // An order number that is a unique identifier is left out of the title. The second row has
        // the same 36 characters in length but three hyphens instead of four, so length alone must
        // not hide it.
        QTest::newRow("unique identifier") << "3f2504e0-4f89-11d3-9a0c-0305e82c3301" << "a@b.com"
                                           << "<h2>Quote</h2>" << "01234 567890<br>a@b.com</td>";
        QTest::newRow("36 characters, three hyphens") << "abcdefgh-ijklmnop-qrstuvwx-yz0123456" << "a@b.com"
                                                    << "<h2>Quote abcdefgh-ijklmnop-qrstuvwx-yz0123456</h2>"
                                                    << "01234 567890<br>a@b.com</td>";
        // With two addresses the email is left out, while the line break after the phone number
        // remains.
        QTest::newRow("two addresses") << "Q-9" << "a@b.com, c@d.com"
                                       << "<h2>Quote Q-9</h2>" << "01234 567890<br></td>";
    }
    void contactBlockAndReference()
    {
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(QString, title);
        QFETCH(QString, contact);
        standardOrder();
        order()->set_orderID(id);
        order()->set_custEmail(email);
        const QString html = quote();
        QVERIFY2(html.contains(title), qPrintable(html));
        QVERIFY2(html.contains(contact), qPrintable(html));
    }

    // The label comes from the account and the choice from the order. The currency is inserted as
    // an HTML entity and must not be escaped, whereas the ampersand in the order's value must be.
    void listLineAndCurrency()
    {
        standardOrder();
        Utils::settings->setValue(QStringLiteral("list1lbl_s"), QStringLiteral("Showroom"));
        Utils::settings->setValue(QStringLiteral("crncy"), QStringLiteral("&euro;"));
        setProperty(QStringLiteral("list1sel_s"), QStringLiteral("North & East"));
        const QString html = quote();
        QVERIFY(html.contains(QStringLiteral("j.smith@example.com</td></tr><td colspan='2'>Showroom: North &amp; "
                                             "East</td>")));
        QVERIFY(html.contains(QStringLiteral("Blue</td><td>&euro;100.00</td>")));
    }

    // With prices per item off, the row ends after the description and has no price cell. The
    // item's control text is not printed, because it only points to the extras; the control comes
    // from the option group instead.
    void itemDetails()
    {
        standardOrder();
        order()->set_perItemDiscShow(true);
        order()->set_perItemPrice(false);
        order()->set_hideExtra(7); // outside 0 to 2: hide default extras
        order()->set_apType(QStringLiteral("Fitting"));
        order()->set_appointment(QDateTime(QDate(2027, 1, 4), QTime(14, 30)));
        VelaOrderItem *lounge = order()->orderItemsModel()->at(0);
        lounge->set_calcMap({{"custDiscVal", 12.5}});
        lounge->set_bl_notes(QStringLiteral("fitter only"));
        lounge->set_bl_notesCust(QStringLiteral("Keep the box"));
        lounge->set_bl_controls(QStringLiteral("Select in extras"));
        auto *g = new OptionGroup;
        g->set_optionGroup(QStringLiteral("Control"));
        // The "(default)" mark is cut from the text, but the group is still printed.
        g->set_description(QStringLiteral("Chain (default)"));
        lounge->appendOptionGroup(g);
        auto *colour = new OptionGroup;
        colour->set_optionGroup(QStringLiteral("Bottom bar"));
        colour->set_description(QStringLiteral("White"));
        // The description equals the group's default, so with default extras hidden this group
        // must not appear.
        colour->update_defaultItem(QStringLiteral("White"));
        lounge->appendOptionGroup(colour);

        QString html = quote();
        QVERIFY2(html.contains(QStringLiteral(
                     "<!----><tr><td style=\"padding: 5px;vertical-align: top;\">1. Lounge, Roller, Sunset, Blue"
                     "<br>&nbsp;&nbsp;<i>Control</i>: Chain <br style=\";font-size:12px;\">&nbsp;&nbsp;(Item price "
                     "includes a discount of  &pound;12.5)<br><i><font color='#6495ED'>Keep the box</font></i>"
                     "</td></tr>")),
                 qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("fitter only")));
        QVERIFY(html.contains(QStringLiteral("<font color='#000080'>Fitting date: Mon Jan 04 02:30 pm<br>")));
        // The fitter's note is left out until this flag is set; then it comes before the
        // customer's note.
        lounge->set_bl_notesInc(true);
        html = quote();
        QVERIFY(html.contains(QStringLiteral("fitter only</font></i><br><i><font color='#6495ED'>Keep the box")));
    }

    // Numbers follow the sorted order and still count the excluded item. By product, Vertical
    // sorts last, so Kitchen moves from 3 to 2. By room, Bedroom takes 1 unseen, which makes
    // Kitchen 2 and Lounge 3.
    void sortedByProduct()
    {
        standardOrder();
        Utils::settings->setValue(QStringLiteral("prodSort_b"), true);
        const QString text = TestSupport::htmlPlainText(quote());
        const int roller = text.indexOf(QStringLiteral("1. Lounge, Roller"));
        const int venetian = text.indexOf(QStringLiteral("2. Kitchen, Venetian"));
        QVERIFY(roller >= 0 && venetian > roller);
        // Switched off first so that the account's product sort can't decide the result; from here
        // the order's own sortBy does.
        Utils::settings->setValue(QStringLiteral("prodSort_b"), false);
        setProperty(QStringLiteral("sortBy"), QStringLiteral("room"));
        const QString byRoom = TestSupport::htmlPlainText(quote());
        // indexOf gives -1 for missing text, which would pass the comparison below, so presence is
        // checked first.
        QVERIFY(byRoom.indexOf(QStringLiteral("2. Kitchen, Venetian")) >= 0);
        QVERIFY(byRoom.indexOf(QStringLiteral("2. Kitchen")) < byRoom.indexOf(QStringLiteral("3. Lounge")));
        // A room filter left on by the review screen hides nothing.
        order()->filterOrdersBy(QByteArrayLiteral("room"), QStringLiteral("Lounge"));
        QVERIFY(TestSupport::htmlPlainText(quote()).contains(QStringLiteral("Kitchen")));
    }

    void partsPriceRecomputedWhenZero()
    {
        standardOrder();
        // Zero means the parts price is not yet known. Rendering works it out from the items, 100
        // + 2 x 50 without the excluded 80, and stores it on the order as well as printing it.
        order()->update_partsPrice(0);
        const QString html = quote();
        QCOMPARE(order()->partsPrice(), 200.0);
        QVERIFY(html.contains(QStringLiteral("<td>Total:</td><td>&pound;200.00</td>")));
    }

    void signatureOnlyAsImageData_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("shown");
        // A signature needs both a confirmed order and image data. The same picture is left out of
        // a quote, and a remote address or text with a quote mark in it is left out even when the
        // order is confirmed.
        QTest::newRow("png, confirmed") << kPng << true << true;
        QTest::newRow("png, quote") << kPng << false << false;
        QTest::newRow("remote image") << "https://example.invalid/s.png" << true << false;
        QTest::newRow("broken quoting") << "x\" onerror=\"alert(1)" << true << false;
    }
    void signatureOnlyAsImageData()
    {
        QFETCH(QString, signature);
        QFETCH(bool, confirmed);
        QFETCH(bool, shown);
        standardOrder();
        order()->set_confirmed(confirmed);
        order()->set_signature(signature);
        order()->set_agreeChk(true);
        Utils::settings->setValue(QStringLiteral("agreechk_s"), QStringLiteral("Agreed"));
        const QString html = quote();
        // Counts real elements, so an image tag inside a comment doesn't count as shown.
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//img")), shown ? 1 : 0);
        QCOMPARE(TestSupport::htmlPlainText(html).contains(QStringLiteral("Signed:")), shown);
        // The agreement follows the signature block, shown or not.
        QVERIFY(TestSupport::htmlPlainText(html).contains(QStringLiteral("Agreed: Yes")));
    }

    // Fills the order's text fields with markup and expects all of it to come out as text. Most
    // values carry their own number, so a failing page shows which field let it through. Between
    // them they try a plain element, leaving an attribute, and closing the table early. A new
    // order field that is printed should be added here.
    void orderValuesNeverBecomeMarkup()
    {
        const QString script = QStringLiteral("<script>alert(1)</script>");
        const QString attr = QStringLiteral("\"><img src=x onerror=alert(2)>");
        const QString tag = QStringLiteral("</td></tr></table><iframe src=javascript:alert(3)>");
        order()->set_orderID(QStringLiteral("Q<script>x</script>"));
        order()->set_custAddress(script + QStringLiteral("\n") + attr);
        order()->set_custPhone(tag);
        order()->set_custEmail(QStringLiteral("<svg onload=alert(4)>@x"));
        order()->set_quoteNotes(QStringLiteral("<body onload=alert(5)>"));
        order()->set_perItemPrice(true);
        order()->set_perItemDiscShow(true);
        order()->set_confirmed(true);
        order()->set_deposit(10);
        order()->set_balance(90);
        order()->update_partsPrice(100);
        order()->set_paytype(QStringLiteral("<a href=x onclick=alert(6)>card</a>"));
        // Starts like valid image data and then closes the attribute, so checking the prefix alone
        // would not be enough. No image may result.
        order()->set_signature(QStringLiteral("data:image/png;base64,AA\" onerror=\"alert(7)"));
        order()->set_hideExtra(2);
        setProperty(QStringLiteral("list1sel_s"), script);
        Utils::settings->setValue(QStringLiteral("list1lbl_s"), QStringLiteral("List"));
        VelaOrderItem *item = addItem(QStringLiteral("<b onmouseover=alert(8)>Hall</b>"), script, attr, tag, 100);
        item->set_bl_controls(QStringLiteral("<style onload=alert(9)>"));
        item->set_bl_notesCust(script);
        item->set_bl_notes(attr);
        item->set_bl_notesInc(true);
        // Both the key and the value of the map are printed, so both carry markup.
        item->set_dataMap({{"<i onclick=alert(10)>k", "<script>v</script>"}});
        auto *g = new OptionGroup;
        g->set_optionGroup(QStringLiteral("<img src=y onerror=alert(11)>"));
        g->set_description(script);
        item->appendOptionGroup(g);

        const QString html = quote();
        QVERIFY(!html.isEmpty());
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//script")), 0);
        // XPath compares names by case, so O and N are lowered before the test for attributes that
        // begin with "on".
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//@*[starts-with(translate(name(), 'ON', 'on'), 'on')]")), 0);
        // Style elements are counted only if they have an onload attribute; a stylesheet in the
        // template doesn't fail the check.
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//iframe | //svg | //style[@onload] | //a")), 0);
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//img")), 0);
        // The table keeps its shape: one closing of the document table.
        QCOMPARE(TestSupport::htmlXPathCount(html, QStringLiteral("//table")), 1);
        // The reader sees the values as typed.
        const QString text = TestSupport::htmlPlainText(html);
        // Values must be escaped, not removed: the text still contains every character that was
        // typed.
        QVERIFY(text.contains(script));
        QVERIFY(text.contains(tag));
        QVERIFY(text.contains(QStringLiteral("Deposit paid (<a href=x onclick=alert(6)>card</a>):")));
        QVERIFY(text.contains(QStringLiteral("<i onclick=alert(10)>k: <script>v</script>")));
    }

    // A template that lost a closing marker: once its block is switched off
    // the rest of the page stays inside the open comment; nothing repairs
    // the template.
    void blockWithoutClosingMarker()
    {
        const QString target = Utils::cfgFolder + QStringLiteral("/quote.m");
        QString html = QString::fromUtf8(TestSupport::readFile(TestSupport::dataPath(QStringLiteral("documents/quote.m"))));
        html.remove(QStringLiteral("<!--dse-->"));
        QFile::remove(target);
        QVERIFY(TestSupport::writeFile(target, html.toUtf8()));
        // The order is unconfirmed, which switches the signature block off and so opens the
        // comment that now has no end of its own.
        standardOrder();
        const QString out = quote();
        // Rows before the signature block are unaffected; the signature row, VAT number and terms
        // after it fall inside the comment.
        QCOMPARE(TestSupport::htmlXPathCount(out, QStringLiteral("//tr[td[contains(., 'Kitchen')]]")), 1);
        QCOMPARE(TestSupport::htmlXPathCount(out, QStringLiteral("//tr[@class='total']")), 1);
        QCOMPARE(TestSupport::htmlXPathCount(out, QStringLiteral("//tr[@class='sig'] | //td[contains(., 'VAT No')] | //td[@class='terms']")),
                 0);
        // Nothing is cut off: the swallowed part is still in the output, down to the last line.
        QVERIFY(out.endsWith(QStringLiteral("</html>\n")));
    }

    void emptyTemplate()
    {
        standardOrder();
        installTemplate(QString());
        // Both messages have to be announced before quote() runs. Qt Test also fails the test if
        // an announced message never arrives, so this checks that the missing file is reported.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to open:")));
        QTest::ignoreMessage(QtInfoMsg, "Quote HTML empty!");
        // QString compares null and empty as equal, so either result passes.
        QCOMPARE(quote(), QString());
        // A sort asked for by a fresh document still leaves the item list.
        QCOMPARE(order()->orderItemsModel()->count(), 3);
    }
};

// A class with Q_OBJECT in a source file needs its generated moc code included after the class, or
// the program won't link.
VELA_TEST_GUI_MAIN(TestDocumentsQuote)
#include "tst_documents_quote.moc"
