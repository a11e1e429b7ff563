// Template engine, terms text and item texts of the documents.

#include "appsettings.h"
#include "documents.h"
#include "optiongroup.h"
#include "ordersortfilterproxymodel.h"
#include "testsupport.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QAbstractItemModelTester>
#include <QFile>

#include <memory>

namespace {

// Puts a fixture into the configuration folder under the name the document code reads. With an
// empty fixture name it only removes the installed file. A QVERIFY that fails in here leaves just
// this helper; the calling test carries on, marked as failed.
void installTemplate(const QString &fixture, const QString &name = QStringLiteral("quote.m"))
{
    // QFile::copy does not overwrite an existing file, so a template left by an earlier test has
    // to go first.
    QFile::remove(Utils::cfgFolder + QLatin1Char('/') + name);
    if (!fixture.isEmpty())
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("documents/") + fixture),
                            Utils::cfgFolder + QLatin1Char('/') + name));
}

// Adds one option group to an item, with no default choice, sequence 0 and a count of 1 unless
// told otherwise. Groups are appended in call order, which is what the unsorted option texts rely
// on.
OptionGroup *group(VelaOrderItem *item, const QString &name, const QString &description,
                   const QString &defaultItem = QString(), int seq = 0, int multiple = 1)
{
    auto *g = new OptionGroup;
    g->set_optionGroup(name);
    g->set_description(description);
    g->update_defaultItem(defaultItem);
    g->update_seq(seq);
    g->set_multiple(multiple);
    item->appendOptionGroup(g);
    return g;
}

} // namespace

// Tests that need no order build Documents with a null order. Settings and the configuration
// folder come from Utils and are shared by all slots, so tests put files and settings into a known
// state before they use them.
class TestDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Must run first: the other slots read Utils::settings and Utils::cfgFolder.
    void initTestCase() { Utils::init(); }

    // QtTest calls this before each test function and before each data row, so a setting written
    // by one row cannot change the result of the next.
    void init()
    {
        for (const char *key : {"jimp_b", "jusr_b", "prodSortEx_b", "undopts_b", "terms_s"})
            Utils::settings->remove(QString::fromLatin1(key));
    }

    // ---- template engine ------------------------------------------------

    void splitConsumesEveryBracket()
    {
        Documents d(nullptr);
        // The parts alternate: template text at even positions, bracket contents at odd ones.
        // Neighbouring brackets leave an empty text between them and "[]" gives an empty key, so
        // the alternation holds even there: " refNum ", "", "", "end".
        QStringList parts = d.splitTemplate(QStringLiteral("<style>a[href] { }</style>[refNum] [ refNum ][]end"));
        QCOMPARE(parts, (QStringList{"<style>a", "href", " { }</style>", "refNum", " ", " refNum ", "", "", "end"}));
        // A name with blanks is no key; the style's attribute selector is
        // matched as a possible key like any other bracketed text.
        QVERIFY(d.replaceTag(parts, QStringLiteral("href"), QStringLiteral("X")));
        QVERIFY(!d.replaceTag(parts, QStringLiteral("refnum"), QStringLiteral("case")));
        QVERIFY(d.replaceTag(parts, QStringLiteral("refNum"), QStringLiteral("42")));
        // The only exact "refNum" was filled by the call before, and the form with blanks does not
        // count, so nothing is left to fill and the result is false.
        QVERIFY(!d.replaceTag(parts, QStringLiteral("refNum"), QStringLiteral("43")));
        // Joining does not put brackets back: the unfilled " refNum " comes out as plain text with
        // its blanks, which together with the blank before it gives two spaces after 42.
        QCOMPARE(Documents::joinTemplate(parts), QStringLiteral("<style>aX { }</style>42  refNum end"));
    }

    void repeatedKeyFilledOncePerCall()
    {
        Documents d(nullptr);
        QStringList parts = d.splitTemplate(QStringLiteral("<p>[refNum]</p><p>[refNum]</p>"));
        // One call fills just the first open place, so a template that repeats a key needs a call
        // for each of them.
        QVERIFY(d.replaceTag(parts, QStringLiteral("refNum"), QStringLiteral("A1")));
        QCOMPARE(Documents::joinTemplate(parts), QStringLiteral("<p>A1</p><p>refNum</p>"));
        // A filled value that happens to read like a key is not filled again.
        parts = d.splitTemplate(QStringLiteral("[a][a]"));
        // The first place now holds the text "a", the same as the key. The second call must pass
        // over it and fill the second place; otherwise the result would be "b" followed by an
        // unfilled "a".
        QVERIFY(d.replaceTag(parts, QStringLiteral("a"), QStringLiteral("a")));
        QVERIFY(d.replaceTag(parts, QStringLiteral("a"), QStringLiteral("b")));
        QCOMPARE(Documents::joinTemplate(parts), QStringLiteral("ab"));
    }

    void missingKeyLeavesTemplate()
    {
        Documents d(nullptr);
        QStringList parts = d.splitTemplate(QStringLiteral("x[gross]y"));
        // Kept for comparison: a key that is not in the template must return false and leave every
        // part as it was.
        const QStringList before = parts;
        QVERIFY(!d.replaceTag(parts, QStringLiteral("Discount:"), QStringLiteral("Less")));
        QCOMPARE(parts, before);
    }

    // The label and marker rules work on the template only: what the order
    // put into the document stays as typed.
    void replaceRulesSkipFilledValues()
    {
        Documents d(nullptr);
        // The labels "Total:" and "Deposit Paid:" and the marker belong to the template, while the
        // note filled in next contains the same label and marker as order data.
        QStringList parts = d.splitTemplate(QStringLiteral("<td>Total:</td>[notes]<td>Deposit Paid:</td><!--dse-->"));
        QVERIFY(d.replaceTag(parts, QStringLiteral("notes"), QStringLiteral("Total: 3 blinds <!--dse-->")));
        // The list form puts three pieces in place of the label. The middle one counts as a filled
        // value, the outer two as template text, so the "Total:" rule that follows leaves "Total:
        // card" alone.
        d.replaceInTemplate(parts, QStringLiteral("Deposit Paid:"),
                            QStringList{QStringLiteral("Deposit paid ("), QStringLiteral("Total: card"),
                                        QStringLiteral("):")});
        d.replaceInTemplate(parts, QStringLiteral("Total:"), QStringLiteral("Total, paid in full (cash):"));
        // Changes the marker at the end of the template but not the same characters inside the
        // note, as the expected text shows.
        d.replaceInTemplate(parts, QStringLiteral("<!--dse-->"), QStringLiteral("-->"));
        QCOMPARE(Documents::joinTemplate(parts),
                 QStringLiteral("<td>Total, paid in full (cash):</td>Total: 3 blinds <!--dse--><td>Deposit paid "
                                "(Total: card):</td>-->"));
        // Every occurrence within one element is replaced.
        parts = d.splitTemplate(QStringLiteral("A:B:C"));
        // Both colons of the single element are replaced, giving "A(v)B(v)C" with each "v"
        // protected; the call below that looks for "v" therefore changes nothing.
        d.replaceInTemplate(parts, QStringLiteral(":"), QStringList{QStringLiteral("("), QStringLiteral("v"),
                                                                    QStringLiteral(")")});
        QCOMPARE(Documents::joinTemplate(parts), QStringLiteral("A(v)B(v)C"));
        d.replaceInTemplate(parts, QStringLiteral("v"), QStringLiteral("w"));
        QCOMPARE(Documents::joinTemplate(parts), QStringLiteral("A(v)B(v)C"));
    }

    void escapingHelper_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("tags") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("quotes") << "a\"b'c&d" << "a&quot;b&#39;c&amp;d";
        // A bare line feed and a CR LF pair each become a single break, so addresses do not get
        // doubled lines.
        QTest::newRow("lines") << "1 High St\nTown\r\nAB1 2CD" << "1 High St<br>Town<br>AB1 2CD";
        // Square brackets need no escaping, because values are filled in after the template was
        // split and are not searched for keys.
        QTest::newRow("brackets stay") << "[refNum]" << "[refNum]";
    }
    void escapingHelper()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(Documents::htmlText(text), html);
    }

    // Accepted signatures must come back unchanged; for a refused one the result is an empty
    // string.
    void signatureSource_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("used");
        QTest::newRow("png") << "data:image/png;base64,iVBORw0KGgo=" << true;
        QTest::newRow("jpeg") << "data:image/jpeg;base64,/9j/4AAQSkZJRg==" << true;
        // Being an image with base64 data is not enough: the SVG type is refused where PNG and
        // JPEG pass.
        QTest::newRow("svg") << "data:image/svg+xml;base64,PHN2Zz4=" << false;
        QTest::newRow("remote") << "https://example.invalid/sig.png" << false;
        QTest::newRow("script url") << "javascript:alert(1)" << false;
        // The text begins like a valid PNG source, but the quote would end the HTML attribute and
        // start a new one, so the whole string has to be checked and not just its start.
        QTest::newRow("quote break-out") << "data:image/png;base64,AAAA\" onerror=\"alert(1)" << false;
        QTest::newRow("empty data") << "data:image/png;base64," << false;
        // An easy case to lose: in a regular expression, "$" also matches before a final line
        // break, so a pattern that ends in it would let this value through.
        QTest::newRow("trailing line break") << "data:image/png;base64,AAAA\n" << false;
    }
    void signatureSource()
    {
        QFETCH(QString, signature);
        QFETCH(bool, used);
        QCOMPARE(Documents::signatureSource(signature), used ? signature : QString());
    }

    void htmlContentReadsTemplates()
    {
        installTemplate(QStringLiteral("quote.m"));
        const QString quote = Documents::htmlContent(Documents::CustomerDocument);
        QVERIFY(quote.startsWith(QStringLiteral("<!DOCTYPE html>")));
        // Compared byte for byte with the fixture: reading a template neither changes line ends
        // nor drops characters.
        QCOMPARE(quote.toUtf8(), TestSupport::readFile(TestSupport::dataPath(QStringLiteral("documents/quote.m"))));

        QFile::remove(Utils::cfgFolder + QStringLiteral("/job.m"));
        // Must be registered before the call that logs. It also makes the test fail if the message
        // never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to open: .*/job\\.m")));
        QCOMPARE(Documents::htmlContent(Documents::JobSheet), QString());

        // UTF-8 text comes back as such.
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/job.m"), "Sheet \xe2\x82\xac"));
        QCOMPARE(Documents::htmlContent(Documents::JobSheet), QStringLiteral("Sheet \u20ac"));
        // A stray NUL is part of the text, not its end.
        QVERIFY(TestSupport::writeFile(Utils::cfgFolder + QStringLiteral("/job.m"), QByteArray("A\0[notes]B", 10)));
        QCOMPARE(Documents::htmlContent(Documents::JobSheet), QString::fromUtf8("A\0[notes]B", 10));
        // Removed so that this sample text is not found as the job sheet by a later test.
        QFile::remove(Utils::cfgFolder + QStringLiteral("/job.m"));
    }

    void saveTerms_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("terms");
        // The stored text begins behind the tag that follows the opening of the terms cell, here
        // "<p>", and stops before "</td>", so the closing "</p>" stays in it.
        QTest::newRow("paragraph cell")
            << QByteArray("<table><tr><td>x</td></tr><tr><td class=\"terms\"><p>Pay in 30 days.</p></td></tr></table>")
            << "Pay in 30 days.</p>";
        // Without a paragraph the next tag after the opening is the cell's own "</td>", so what is
        // stored is the start of the following cell, "<td>y".
        QTest::newRow("text cell") << QByteArray("<td class=\"terms\">x Terms apply</td><td>y</td>") << "<td>y";
        QTest::newRow("no terms cell") << QByteArray("<td>Terms</td>") << "earlier terms";
        QTest::newRow("no closing cell") << QByteArray("<td class=\"terms\"><p>Terms</p>") << "earlier terms";
        QTest::newRow("nothing after the cell") << QByteArray("</td><td class=\"terms\">") << "earlier terms";
        // The only "</td>" stands before the terms cell. The search for the end must not accept
        // it, and the earlier terms remain, as in the other rows with an incomplete cell.
        QTest::newRow("closing cell before the text") << QByteArray("</td><td class=\"terms\"><p>T") << "earlier terms";
        QTest::newRow("no template") << QByteArray() << "earlier terms";
    }
    void saveTerms()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, terms);
        // A known earlier value makes the difference visible between terms left alone and terms
        // overwritten with an empty text.
        Utils::settings->setValue(QStringLiteral("terms_s"), QStringLiteral("earlier terms"));
        const QString path = Utils::cfgFolder + QStringLiteral("/quote.m");
        QFile::remove(path);
        // An empty array stands for a template that does not exist: no file is written and the
        // message about the failed open is expected instead.
        if (!html.isEmpty())
            QVERIFY(TestSupport::writeFile(path, html));
        else
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to open:")));
        Documents::saveTerms();
        QCOMPARE(Utils::settings->stringValue(QStringLiteral("terms_s")), terms);
    }

    void saveTermsFromFixture()
    {
        installTemplate(QStringLiteral("quote.m"));
        Documents::saveTerms();
        QCOMPARE(Utils::settings->stringValue(QStringLiteral("terms_s")),
                 QStringLiteral("Goods remain ours until paid in full.</p>"));
    }

    // ---- item texts -------------------------------------------------------

    void dimensionText_data()
    {
        QTest::addColumn<int>("mm");
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("jimp");
        QTest::addColumn<bool>("jusr");
        QTest::addColumn<bool>("itemInches");
        QTest::addColumn<bool>("nbsp");
        QTest::addColumn<QString>("text");
        // The item asks for inches, but its wish counts only when jusr_b is on; with both settings
        // off the value stays in millimetres.
        QTest::newRow("mm width") << 1234 << 1 << false << false << true << false << "1234";
        QTest::newRow("mm drop") << 1200 << 0 << false << false << false << false << "1200";
        QTest::newRow("fixing height") << 2100 << 2 << false << false << false << false << "2100";
        // Zero has neither whole inches nor a fraction, which leaves just the inch mark.
        QTest::newRow("zero in inches") << 0 << 1 << true << false << false << false << "\"";
        // 318 mm divided by 25.4 is about 12.52, shown as 12 1/2. The next row joins the whole
        // number and the fraction with a non-breaking space for HTML.
        QTest::newRow("inches") << 318 << 1 << true << false << false << false << "12 1/2\"";
        QTest::newRow("inches nbsp") << 318 << 0 << true << false << false << true << "12&nbsp;1/2\"";
        // With jusr_b on, the item's own flag decides, even against jimp_b: this item is in
        // millimetres, so 318 is not converted.
        QTest::newRow("item says mm") << 318 << 1 << true << true << false << false << "318";
        QTest::newRow("item says inches") << 318 << 1 << false << true << true << false << "12 1/2\"";
        QTest::newRow("unknown measure") << 318 << 3 << false << false << false << false << "";
    }
    void dimensionText()
    {
        QFETCH(int, mm);
        QFETCH(int, which);
        QFETCH(bool, jimp);
        QFETCH(bool, jusr);
        QFETCH(bool, itemInches);
        QFETCH(bool, nbsp);
        QFETCH(QString, text);
        Utils::settings->setValue(QStringLiteral("jimp_b"), jimp);
        Utils::settings->setValue(QStringLiteral("jusr_b"), jusr);
        VelaOrderItem item;
        item.set_bl_inchesJob(itemInches);
        // The measures that are not asked for get 1, 2 or 3, so reading the wrong field shows up
        // in the text. For the unknown measure 3 the width holds the value, which proves that
        // there is no fallback to the width.
        item.set_bl_drop(which == 0 ? mm : 1);
        item.set_bl_width(which == 1 || which == 3 ? mm : 2);
        item.set_bl_fixheight(which == 2 ? mm : 3);
        QCOMPARE(Documents::dimensionText(&item, which, nbsp), text);
    }

    void controlText()
    {
        VelaOrderItem item;
        QCOMPARE(Documents::controlText(&item), QString());
        item.set_bl_controls(QStringLiteral("Chain Left"));
        QCOMPARE(Documents::controlText(&item), QStringLiteral("Chain Left"));
        // This value is no control by itself but points to the option groups. As the item has no
        // groups yet, the text is empty.
        item.set_bl_controls(QStringLiteral("Select in extras"));
        QCOMPARE(Documents::controlText(&item), QString());
        group(&item, QStringLiteral("Control Side"), QStringLiteral("Left"));
        group(&item, QStringLiteral("Colour"), QStringLiteral("White"));
        // Two groups now have names beginning with "control", in different case. The text comes
        // from the later one, so it is "Chain" and not "Left".
        group(&item, QStringLiteral("CONTROL type"), QStringLiteral("Chain"));
        QCOMPARE(Documents::controlText(&item), QStringLiteral("Chain"));
    }

    void optionsText_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<int>("visibility");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sortable");
        QTest::addColumn<bool>("settingsOn"); // prodSortEx_b and undopts_b
        QTest::addColumn<QString>("text");
        const QString sep = QStringLiteral("<br>&nbsp;&nbsp;");
        // Colour is hidden because White is its default. Control is shown, since its default is
        // Cord, and loses "(default)" but keeps the blank before it. Brackets carries its count of
        // 3. From the data map, Lined and Motor follow, while the false and the empty entry are
        // left out.
        QTest::newRow("hide defaults, html")
            << true << 0 << 0 << false << false
            << sep + "<i>Control</i>: Chain " + sep + "<i>Brackets</i>: Top fix (x 3)" + sep + "Lined: true" + sep +
                   "Motor &lt;b&gt;: Solva &amp; Co";
        // Visibility 2 brings the default colour back, and text mode 1 keeps the "(default)" that
        // mode 0 removes.
        QTest::newRow("show all, html, worksheet mode")
            << true << 2 << 1 << false << false
            << sep + "<i>Colour</i>: White" + sep + "<i>Control</i>: Chain (default)" + sep +
                   "<i>Brackets</i>: Top fix (x 3)" + sep + "Lined: true" + sep + "Motor &lt;b&gt;: Solva &amp; Co";
        // Plain text has line feeds instead of breaks, and the characters of "Motor <b>" and
        // "Solva & Co" stay as they are; escaping belongs to the HTML form.
        QTest::newRow("plain, not escaped")
            << false << 0 << 0 << false << false
            << "Control: Chain \nBrackets: Top fix (x 3)\nLined: true\nMotor <b>: Solva & Co";
        // Visibility 1 drops the data map entries along with the groups.
        QTest::newRow("hide all") << true << 1 << 0 << false << false << "";
        // The groups follow their sequence numbers: Brackets 2, Colour 5, Control 9. The data map
        // entries are not sorted in among them but come after. Underlining takes the place of
        // italics.
        QTest::newRow("sorted by seq, underlined")
            << true << 2 << 0 << true << true
            << sep + "<u>Brackets</u>: Top fix (x 3)" + sep + "<u>Colour</u>: White" + sep + "<u>Control</u>: Chain " +
                   sep + "Lined: true" + sep + "Motor &lt;b&gt;: Solva &amp; Co";
        // Asking for sorting has no effect while prodSortEx_b is off; the groups keep the order in
        // which they were added.
        QTest::newRow("sortable without the setting")
            << false << 2 << 0 << true << false
            << "Colour: White\nControl: Chain \nBrackets: Top fix (x 3)\nLined: true\nMotor <b>: Solva & Co";
    }
    void optionsText()
    {
        QFETCH(bool, html);
        QFETCH(int, visibility);
        QFETCH(int, mode);
        QFETCH(bool, sortable);
        QFETCH(bool, settingsOn);
        QFETCH(QString, text);
        Utils::settings->setValue(QStringLiteral("prodSortEx_b"), settingsOn);
        Utils::settings->setValue(QStringLiteral("undopts_b"), settingsOn);
        VelaOrderItem item;
        group(&item, QStringLiteral("Colour"), QStringLiteral("White"), QStringLiteral("White"), 5);
        // This group has a description and no default, yet it appears in none of the expected
        // texts, not even when everything is shown. The group "Empty" below is also absent, having
        // no description.
        group(&item, QStringLiteral("Fixing-"), QStringLiteral("Face"), QString(), 1);
        group(&item, QStringLiteral("Control"), QStringLiteral("Chain (default)"), QStringLiteral("Cord"), 9);
        group(&item, QStringLiteral("Empty"), QString(), QString(), 0);
        group(&item, QStringLiteral("Brackets"), QStringLiteral("Top fix"), QString(), 2, 3);
        item.set_dataMap({{"Motor <b>", "Solva & Co"}, {"Lined", true}, {"Blackout", false}, {"Empty", ""}});
        Documents d(nullptr);
        d.setTextMode(mode);
        QCOMPARE(d.optionsText(&item, html, sortable, visibility), text);
    }

    void optionsTextEmpty()
    {
        VelaOrderItem item;
        Documents d(nullptr);
        QCOMPARE(d.optionsText(&item, true, false, 2), QString());
        // A null item is allowed and gives an empty text.
        QCOMPARE(d.optionsText(nullptr, true, false, 2), QString());
        // Values outside the known range, above or below, fall back to 0, the mode that hides
        // defaults.
        QCOMPARE(Documents::extrasVisibility(7), 0);
        QCOMPARE(Documents::extrasVisibility(-1), 0);
        QCOMPARE(Documents::extrasVisibility(2), 2);
    }

    void notesHtml_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("html");
        // Blanks at both ends are trimmed and the line feed becomes a break inside the coloured
        // text.
        QTest::newRow("lines") << " Fit inside\nrecess " << "<br><i><font color='#6495ED'>Fit inside<br>recess</font></i>";
        QTest::newRow("markup") << "<img src=x onerror=alert(1)>"
                                << "<br><i><font color='#6495ED'>&lt;img src=x onerror=alert(1)&gt;</font></i>";
        // Notes made up of blanks come back untouched, with no break and no coloured wrapper, so
        // they add no empty line to the document.
        QTest::newRow("blanks") << "  " << "  ";
        QTest::newRow("empty") << "" << "";
    }
    void notesHtml()
    {
        QFETCH(QString, notes);
        QFETCH(QString, html);
        QCOMPARE(Documents::notesHtml(notes), html);
    }

    // The documents list the items in the view's order, mapped to the list,
    // and the room filter of the review screen does not hide any.
    void itemAtWalksTheView()
    {
        // Declared first so that it is destroyed last, after the order and the other locals that
        // use the models.
        QObject modelParent;
        VelaOrder order;
        order.createModels(nullptr, &modelParent);
        // Created before items are appended, so it watches the proxy through inserting, sorting
        // and filtering and reports a broken model rule as a test failure.
        QAbstractItemModelTester tester(order.orderItemsProxyModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char *room : {"Lounge", "Bedroom", "Kitchen"}) {
            auto *item = new VelaOrderItem(&order);
            item->set_room(QString::fromLatin1(room));
            order.orderItemsModel()->append(item);
        }
        Documents d(&order);
        order.sortOrdersBy(QByteArrayLiteral("room"));
        // Leaves only the Kitchen row visible, as the review screen would. showAllItems must undo
        // this filter but keep the sorting by room.
        order.filterOrdersBy(QByteArrayLiteral("room"), QStringLiteral("Kitchen"));
        QCOMPARE(order.orderItemsProxyModel()->rowCount(), 1);
        d.showAllItems();
        QStringList mapped, direct;
        // Both loops rely on itemAt returning null past the last row. With true the row is taken
        // from the sorted view; with false it indexes the list in the order of appending.
        for (int r = 0; d.itemAt(r, true); ++r)
            mapped << d.itemAt(r, true)->room();
        for (int r = 0; d.itemAt(r, false); ++r)
            direct << d.itemAt(r, false)->room();
        QCOMPARE(mapped, (QStringList{"Bedroom", "Kitchen", "Lounge"}));
        QCOMPARE(direct, (QStringList{"Lounge", "Bedroom", "Kitchen"}));
        QCOMPARE(d.itemAt(-1, true), nullptr);
        // Without an order there is no list to ask, and the result is null just as for a negative
        // row.
        QCOMPARE(Documents(nullptr).itemAt(0, true), nullptr);
    }
};

// The moc output is included below this line because the test class with Q_OBJECT lives in this
// source file.
VELA_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
