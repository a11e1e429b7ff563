// The order as CSV for the business and as the short board summary: fields
// quoted as spreadsheets read them, one line per unit, money kept to the
// cent. Python's csv module reads the file back.

#include "appsettings.h"
#include "clock.h"
#include "documents.h"
#include "optiongroup.h"
#include "testorder.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace {

// Keys removed before each test row. The tests here write vr_d, rw_d, vt_d, 89lpm_d and
// hideExtraWS; a test that writes another key must add it to this list, or its value carries over
// into later tests.
const char *const kSettings[] = {"vr_d",    "rw_d",   "vt_d",   "89lpm_d",   "127lpm_d",     "127up_d",
                                 "jimp_b",  "jusr_b", "hideExtraWS", "prodSortEx_b", "undopts_b"};

// Seventeen columns, two of them headed Pay Type, so the tests pick order fields by position: 6 is
// Total, 11 Ex-VAT, 12 VAT and 13 Discount.
const QByteArray kOrderHeading = "Order,Customer,Phone,Email,Date,Notes,Total,Deposit,Pay Type,Balance,Pay Type,Ex-VAT,"
                                 "VAT,Discount,Discount%,Adjustment,Parts";
// Sixteen columns; Extras sits at index 6, which extrasText reads.
const QByteArray kItemHeading = "Exclude,Room,Product,Supplier,Range,Colour,Extras,Width,Drop,Measure Type,Fixing,"
                                "Controls,Fixing Height,Fabric Length,Louvres,Notes";

// Rows of a CSV file as Python's csv module reads them.
QList<QStringList> readWithPython(const QByteArray &csv)
{
    // Returned empty when the file cannot be written or the script fails. Callers therefore
    // compare the size first or use value(1), since at() on a missing row would assert.
    QList<QStringList> rows;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("worksheet.csv"));
    if (!TestSupport::writeFile(path, csv))
        return rows;
    // newline='' keeps Python from translating line ends, so the reader sees the CRLFs and the
    // quoted line breaks as written. strict=True turns malformed quoting into an exception, which
    // ends the script with a non-zero code.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, strict=True))))\n");
    QByteArray out, err;
    const int rc = TestSupport::runPython(script, {path}, &out, 20000, &err);
    if (rc != 0) {
        qWarning() << "python csv reader failed:" << err;
        return rows;
    }
    // JSON carries the rows back because fields may themselves hold commas, quotes and line
    // breaks. A blank CSV line arrives as an empty array and becomes an empty QStringList.
    const QJsonArray array = QJsonDocument::fromJson(out).array();
    for (const QJsonValue &row : array) {
        QStringList fields;
        for (const QJsonValue &f : row.toArray())
            fields << f.toString();
        rows << fields;
    }
    return rows;
}

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOrder> m_order;

    // The order belongs to m_order, so this pointer and the items made with it are for use between
    // init() and cleanup() of the same row.
    VelaOrder *order() { return m_order->get(); }

    // Appends the item at once and hands it back, so callers set the remaining fields on an item
    // already in the model. The multiple is the number of units: 3 gives three CSV lines, 0 gives
    // none.
    VelaOrderItem *addItem(const QString &room, const QString &product, int width, int drop, int multiple = 1)
    {
        auto *item = new VelaOrderItem(order());
        item->set_room(room);
        item->set_bl_product(product);
        item->set_bl_supplier(QStringLiteral("Acme"));
        item->set_bl_width(width);
        item->set_bl_drop(drop);
        item->set_bl_multiple(multiple);
        order()->orderItemsModel()->append(item);
        return item;
    }

    // Reads the whole map, changes one key and stores the map again, so keys set earlier survive.
    // Inside this class the name hides QObject::setProperty.
    void setProperty(const QString &key, const QVariant &value)
    {
        QVariantMap p = order()->properties();
        p.insert(key, value);
        order()->set_properties(p);
    }

    // Sorted by product the lines come out roller, then the vertical three
    // times; the excluded roller and the venetian of quantity 0 give none.
    void standardOrder()
    {
        Utils::settings->setValue(QStringLiteral("rw_d"), 150);
        Utils::settings->setValue(QStringLiteral("89lpm_d"), 80);
        Utils::settings->setValue(QStringLiteral("vt_d"), 20);
        order()->set_orderID(QStringLiteral("201221-7-3"));
        // The address holds a line break, the job notes hold quotes and the pay type a comma, so a
        // single order line exercises three reasons for quoting.
        order()->set_custAddress(QStringLiteral("Mrs J Smith\n1 High Street, Town"));
        order()->set_custPhone(QStringLiteral("01234 567890"));
        order()->set_custEmail(QStringLiteral("j.smith@example.com"));
        order()->set_date(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        order()->set_jobNotes(QStringLiteral("Bring the \"long\" ladder"));
        order()->set_balance(12345.67);
        order()->set_deposit(0);
        order()->set_paytype(QStringLiteral("Card, contactless"));
        order()->set_discount(12.5);
        order()->set_fittingCost(50);
        order()->update_partsPrice(14000);
        setProperty(QStringLiteral("pif"), true);
        setProperty(QStringLiteral("pif_pt"), QStringLiteral("Cash"));

        VelaOrderItem *vertical = addItem(QStringLiteral("Lounge, front"), QStringLiteral("Vertical"), 2000, 2100, 3);
        vertical->set_bl_range(QStringLiteral("Rio"));
        vertical->set_bl_color(QStringLiteral("Grey"));
        vertical->set_bl_controls(QStringLiteral("Split draw"));
        vertical->set_bl_measureType(QStringLiteral("Exact"));
        vertical->set_bl_fixType(QStringLiteral("Face"));
        vertical->set_bl_fixheight(2150);
        // The outer blanks are missing from the exported field although csvEscape keeps blanks, so
        // the trimming happens outside the escaping.
        vertical->set_bl_notes(QStringLiteral("  Fit \"inside\"  "));
        // The text value becomes the line "Pelmet: Yes" in the Extras field, while the false value
        // leaves no line at all.
        vertical->set_dataMap(QVariantMap{{QStringLiteral("Pelmet"), QStringLiteral("Yes")},
                                          {QStringLiteral("Wand"), false}});
        auto *g = new OptionGroup;
        g->update_optionGroup(QStringLiteral("Slat"));
        g->set_description(QStringLiteral("89mm (default)"));
        vertical->appendOptionGroup(g);

        addItem(QStringLiteral("Bedroom"), QStringLiteral("Roller"), 900, 900)->set_bl_exclude(true);
        VelaOrderItem *roller = addItem(QStringLiteral("Kitchen"), QStringLiteral("Roller"), 1500, 2000);
        roller->set_bl_range(QStringLiteral("Sunset"));
        roller->set_bl_color(QStringLiteral("Blue"));
        addItem(QStringLiteral("Hall"), QStringLiteral("Venetian"), 600, 900, 0);
    }

private Q_SLOTS:
    void initTestCase() { Utils::init(); }

    void init()
    {
        // Cleared before the order is built, so neither its construction nor the test sees a value
        // written by an earlier row.
        for (const char *key : kSettings)
            Utils::settings->remove(QString::fromLatin1(key));
        m_order = std::make_unique<TestOrder>();
    }

    void cleanup()
    {
        // A failed QCOMPARE returns from summary() at once and skips the reset at its end. The
        // clock installed there is a local object, so without this call the next test could reach
        // a destroyed one.
        Clock::install(nullptr);
        m_order.reset();
    }

    void csvEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Lounge" << "Lounge";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks kept") << " a b " << " a b ";
        QTest::newRow("comma") << "Lounge, front" << "\"Lounge, front\"";
        QTest::newRow("quote") << "12\" wide" << "\"12\"\" wide\"";
        // Each inner quote is doubled and the whole field then wrapped: "a",b becomes ""a"",b and
        // finally """a"",b".
        QTest::newRow("quote and comma") << "\"a\",b" << "\"\"\"a\"\",b\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    }
    void csvEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(Documents::csvEscape(text), field);
    }

    void exportReadBack()
    {
        standardOrder();
        const QByteArray csv = Documents(order()).csvExport();

        const QList<QStringList> rows = readWithPython(csv);
        // Two headings, the order line, a blank line, one roller and three verticals make 8. Line
        // breaks quoted inside the address and the extras add no rows.
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(0).join(QLatin1Char(',')).toUtf8(), kOrderHeading);
        // Total is deposit plus balance, 0 + 12345.67. With vr_d unset, Ex-VAT is 12345.67 / 1.2 =
        // 10288.06 and VAT the remaining 2057.61. Discount is parts plus fitting less total, 14000
        // + 50 - 12345.67 = 1704.33; the 12.5 fills its own column and does not produce that sum.
        QCOMPARE(rows.at(1), (QStringList{"201221-7-3", "Mrs J Smith\n1 High Street, Town", "01234 567890",
                                          "j.smith@example.com", "21/12/2026", "Bring the \"long\" ladder", "12345.67",
                                          "0", "Card, contactless", "12345.67", "Cash", "10288.06", "2057.61",
                                          "1704.33", "12.5", "50.00", "14000.00"}));
        QCOMPARE(rows.at(2), QStringList());
        QCOMPARE(rows.at(3).join(QLatin1Char(',')).toUtf8(), kItemHeading);
        QCOMPARE(rows.at(4), (QStringList{"", "Kitchen", "Roller", "Acme", "Sunset", "Blue", "", "1500", "2000", "", "",
                                          "", "0", "2.2", "", ""}));
        const QStringList vertical{"",      "Lounge, front", "Vertical", "Acme", "Rio",  "Grey",
                                   "Slat: 89mm \nPelmet: Yes", "2000", "2100", "Exact", "Face", "Split draw",
                                   "2150",  "56",            "26",       "Fit \"inside\""};
        for (int r = 5; r < 8; ++r)
            QCOMPARE(rows.at(r), vertical);

        // The wire form: CRLF lines, RFC 4180 quoting, one line per unit.
        QVERIFY(csv.startsWith(kOrderHeading + "\r\n201221-7-3,\"Mrs J Smith\n1 High Street, Town\",01234 567890,"
                                               "j.smith@example.com,21/12/2026,\"Bring the \"\"long\"\" ladder\","
                                               "12345.67,0,\"Card, contactless\",12345.67,Cash,10288.06,2057.61,"
                                               "1704.33,12.5,50.00,14000.00\r\n\r\n" +
                               kItemHeading + "\r\n,Kitchen,Roller,Acme,Sunset,Blue,,1500,2000,,,,0,2.2,,\r\n"));
        // A line break within a quoted field stays a bare line feed; CRLF ends a record.
        const QByteArray line = ",\"Lounge, front\",Vertical,Acme,Rio,Grey,\"Slat: 89mm \nPelmet: Yes\",2000,2100,"
                                "Exact,Face,Split draw,2150,56,26,\"Fit \"\"inside\"\"\"\r\n";
        QVERIFY(csv.endsWith(line + line + line));

        // The export leaves the item view sorted by product.
        QCOMPARE(Documents(order()).itemAt(0, true)->bl_product(), QStringLiteral("Roller"));
    }

    // An order without items still has its four heading lines.
    void emptyOrder()
    {
        const QByteArray csv = Documents(order()).csvExport();
        // Number formats differ by column: Total, Balance, Ex-VAT, VAT, Adjustment and Parts show
        // two decimals even at zero, while Deposit, Discount and Discount% show a plain 0.
        QCOMPARE(csv, kOrderHeading + "\r\n,,,,,,0.00,0,,0.00,,0.00,0.00,0,0,0.00,0.00\r\n\r\n" + kItemHeading + "\r\n");
        QCOMPARE(readWithPython(csv).size(), 4);
    }

    // A multiple no blind order has, as an order file may hold it, would
    // take more memory than there is: the export refuses and says so,
    // where the posting stopped the application.
    void unitsBeyondAFileRefused_data()
    {
        QTest::addColumn<int>("multiple");
        QTest::addColumn<int>("itemLines"); // -1: refused
        QTest::newRow("largest multiple") << std::numeric_limits<int>::max() << -1;
        // Two million lines pass 64 MiB (67108864 bytes) as soon as a line is longer than about 33
        // bytes, which the sixteen columns of this item exceed.
        QTest::newRow("beyond 64 MiB") << 2000000 << -1;
        // 10000 venetian lines plus the single roller line; with the four lines above the items
        // the file reads back as 10005 rows.
        QTest::newRow("many units") << 10000 << 10001;
    }
    void unitsBeyondAFileRefused()
    {
        QFETCH(int, multiple);
        QFETCH(int, itemLines);
        addItem(QStringLiteral("Kitchen"), QStringLiteral("Roller"), 1500, 2000);
        addItem(QStringLiteral("Lounge"), QStringLiteral("Venetian"), 600, 900, multiple);
        // Has to be set up before the export runs. QTest fails the test if the expected message
        // does not appear, so this also proves that the refusal is reported. Items are counted
        // from one there: item 2 is the Lounge venetian.
        if (itemLines < 0)
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression(QStringLiteral("^No CSV of order .*: item 2 has %1 units").arg(multiple)));
        const QByteArray csv = Documents(order()).csvExport();
        if (itemLines < 0)
            QCOMPARE(csv, QByteArray());
        else
            QCOMPARE(readWithPython(csv).size(), 4 + itemLines);
    }

    void zeroVatOrder()
    {
        Utils::settings->setValue(QStringLiteral("vr_d"), 17.5);
        order()->set_balance(100);
        order()->set_deposit(17.5);
        const QStringList withVat = readWithPython(Documents(order()).csvExport()).value(1);
        // Columns 6 to 13. The total is 17.5 + 100 = 117.50, and 117.50 / 1.175 gives 100.00
        // before VAT and 17.50 VAT. Without parts or fitting cost the discount is 0 - 117.5, so it
        // comes out negative.
        QCOMPARE(withVat.mid(6, 8), (QStringList{"117.50", "17.5", "", "100.00", "", "100.00", "17.50", "-117.5"}));
        order()->set_zeroVat(true);
        const QStringList zero = readWithPython(Documents(order()).csvExport()).value(1);
        // The same total now counts wholly as Ex-VAT; setting zeroVat overrides the 17.5 still
        // stored in vr_d.
        QCOMPARE(zero.mid(11, 2), (QStringList{"117.50", "0.00"}));
    }

    // The extras follow the text mode the builder last used and the
    // account's choice of extras visibility.
    void extrasText()
    {
        standardOrder();
        {
            Documents d(order());
            // Mode 1 keeps "(default)" in the option text. The export in exportReadBack, which
            // sets no mode, drops the word and leaves the blank before it.
            d.setTextMode(1);
            QVERIFY(d.csvExport().contains("\"Slat: 89mm (default)\nPelmet: Yes\""));
        }
        Utils::settings->setValue(QStringLiteral("hideExtraWS"), true);
        order()->set_hideExtra(1);
        const QList<QStringList> rows = readWithPython(Documents(order()).csvExport());
        // Hiding the extras empties the field but removes no line. Row 5 is the first vertical,
        // the item that does have extras to hide.
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(5).at(6), QString());
    }

    // ---- mail summary ---------------------------------------------------

    void summary_data()
    {
        QTest::addColumn<QString>("quoteNotes");
        QTest::addColumn<QString>("jobNotes");
        QTest::addColumn<QString>("orderNotes");
        QTest::addColumn<double>("deposit");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("summary");

        const QString head = QStringLiteral("## Order Ref:201221-7-3\nSent: Mon 21/12/26 02:05 pm\n\nMrs J Smith\n"
                                            "1 High Street\n01234 567890\n");
        // Notes go out as typed: tags and ampersands are not escaped, and the > mark stands before
        // the first line of a note, not before "side door".
        QTest::newRow("all notes, not HTML")
            << "Call first" << "<b>Ladder</b> & steps\nside door" << "Cut 2mm short" << 0.0 << 12345.67
            << head + "\n###Appointment Notes:\n>Call first\n\n###Job Notes:\n><b>Ladder</b> & steps\nside door\n"
                      "\n###Worksheet Notes:\n>Cut 2mm short\n\n```\nValue  : 12345.67\nDeposit: 0\nBalance: 12345.67\n```";
        // Sections with empty notes vanish together with their headings. Value is deposit plus
        // balance, 12.5 + 100 = 112.5, written without padding zeros, unlike the CSV totals.
        QTest::newRow("job notes only") << "" << "Ladder" << "" << 12.5 << 100.0
                                        << head + "\n###Job Notes:\n>Ladder\n\n```\nValue  : 112.5\nDeposit: 12.5\n"
                                                  "Balance: 100\n```";
        QTest::newRow("no notes") << "" << "" << "" << 0.0 << 0.0
                                  << head + "\n```\nValue  : 0\nDeposit: 0\nBalance: 0\n```";
    }
    void summary()
    {
        QFETCH(QString, quoteNotes);
        QFETCH(QString, jobNotes);
        QFETCH(QString, orderNotes);
        QFETCH(double, deposit);
        QFETCH(double, balance);
        QFETCH(QString, summary);

        // The Sent line takes its time from the installed clock: 14:05 on 21 December 2026 must
        // read "Mon 21/12/26 02:05 pm".
        FixedClock clock(QDateTime(QDate(2026, 12, 21), QTime(14, 5)));
        Clock::install(&clock);
        order()->set_orderID(QStringLiteral("201221-7-3"));
        order()->set_custAddress(QStringLiteral("Mrs J Smith\n1 High Street"));
        order()->set_custPhone(QStringLiteral("01234 567890"));
        order()->set_quoteNotes(quoteNotes);
        order()->set_jobNotes(jobNotes);
        order()->set_orderNotes(orderNotes);
        order()->set_deposit(deposit);
        order()->set_balance(balance);
        QCOMPARE(Documents(order()).orderSummary(), summary);
        Clock::install(nullptr);
    }
};

VELA_TEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
