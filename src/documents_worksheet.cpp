// The fitter's worksheet: one row per item with sizes, fixing, control,
// fabric length and louvre count, then the fabric totals and, when the
// account wants them, the price totals, filled into the account's job.m.

#include "documents.h"

#include "ordervat.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDebug>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// "Original" measures are shown only when the fitter re-measured.
QString firstMeasure(const QString &original, int current)
{
    // The comparison is made on text, so an original of "1200" against a current 1200 prints
    // nothing, while "1200.0" would count as a different measure.
    if (!Settings::boolValue(QStringLiteral("origshow_b"), true) || original.isEmpty()
        || original == QString::number(current))
        return QString();
    return QStringLiteral("<br><font color='#6495ED'>original<br>") + Documents::htmlText(original);
}

// fabricTotals takes this key apart again at the bar: product before it, and supplier, range and
// colour after it. The two must change together. Items that agree in all four fields share one
// totals row.
QString totalsKey(const VelaOrderItem *item)
{
    return item->bl_product() + QLatin1Char('|') + item->bl_supplier() + QStringLiteral(", ") + item->bl_range() +
           QStringLiteral(", ") + item->bl_color();
}

} // namespace

// Returns metres and hands back the louvre count through the reference. A product naming "roller"
// is measured by its drop or width; otherwise "vertical" in the product or supplier leads to a
// louvre count; anything else gives 0 for both. The roller test comes first, so it wins if both
// words occur.
double Documents::fabricLength(const VelaOrderItem *item, int &louvres)
{
    // Reset before the first return, so a caller never reads a count left over from a previous
    // item.
    louvres = 0;
    if (!item)
        return 0.0;
    const QString product = item->bl_product();
    const QString supplier = item->bl_supplier();
    const double width = item->bl_width();
    const double drop = item->bl_drop();

    if (product.contains(QLatin1String("roller"), Qt::CaseInsensitive)) {
        // A turned fabric runs across the roll, so the width is what is cut.
        if (item->turn)
            return width / 1000.0;
        // Sizes are in millimetres and the result in metres: a drop of 1500 with an allowance of
        // 300 gives 1.8.
        return (drop + Settings::fabricLengthAllowance()) / 1000.0;
    }

    if (!product.contains(QLatin1String("vertical"), Qt::CaseInsensitive) &&
        !supplier.contains(QLatin1String("vertical"), Qt::CaseInsensitive))
        return 0.0;

    const double louvreAllowance = Settings::doubleValue(QStringLiteral("vt_d"), 0.0);
    const QString name = product + QLatin1Char(' ') + supplier;
    // Replacement louvres are ordered by count: the width field holds it.
    if (item->bl_width() <= 100 &&
        (name.contains(QLatin1String("slats only"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("vanes only"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("louvres only"), Qt::CaseInsensitive))) {
        // A width field of 12 with a drop of 1500 and an allowance of 50 means 12 louvres and 12 *
        // 1550 / 1000 = 18.6 metres. The limit of 100 on the field keeps real widths out of this
        // branch.
        louvres = item->bl_width();
        return width * (louvreAllowance + drop) / 1000.0;
    }

    // The text "127" in either name picks the 127lpm_d setting; otherwise 89lpm_d is used.
    const bool wide = product.contains(QLatin1String("127")) || supplier.contains(QLatin1String("127"));
    const double pitch = Settings::doubleValue(wide ? QStringLiteral("127lpm_d") : QStringLiteral("89lpm_d"), 0.0);
    // An unset pitch reads as 0 and would divide by zero below. The negated test also stops a NaN.
    if (!(std::fabs(pitch) > 0.00005))
        return 0.0;

    // With a pitch of 80, a width of 2030 gives 25.375: 25 whole louvres and a remainder of 0.375.
    const double q = width / pitch;
    const double whole = std::floor(q);
    // A count that cannot be an int is no blind; keep the arithmetic defined.
    if (!(std::fabs(whole) < double(std::numeric_limits<int>::max() - 2)))
        return 0.0;
    louvres = int(whole);
    // The threshold is a fraction of one pitch. At the default of 0.3 a remainder of 0.375 adds a
    // louvre and makes 26, while 0.25 would leave 25. That 25 would still become 26 for a split
    // control, which needs an even count.
    if (q - whole >= Settings::doubleValue(QStringLiteral("127up_d"), 0.3))
        ++louvres;
    // A split draw hangs the same number of louvres on each side.
    if (louvres % 2 != 0 && controlText(item).contains(QLatin1String("split"), Qt::CaseInsensitive))
        ++louvres;
    // 26 louvres with a drop of 1500 and no allowance need 39 metres.
    return louvres * (louvreAllowance + drop) / 1000.0;
}

// Adds one item to both running totals, which the caller owns and passes in for each row. An
// excluded item has its own worksheet row but must not add to the fabric to be ordered.
void Documents::addToTotals(QMap<QString, double> &fabric, QMap<QString, int> &louvre, const VelaOrderItem *item,
                            double metres, int louvres)
{
    if (!item || item->bl_exclude())
        return;
    const QString key = totalsKey(item);
    // The entry is created even when metres is 0; fabricTotals passes over such rows later. The
    // louvre map gets an entry just for a count other than 0, and a missing one is read as 0.
    fabric[key] += metres * item->bl_multiple();
    // Only the sign of a louvre total is read (whole metres or one decimal);
    // a width and multiple of an order file can take it beyond an int.
    if (louvres != 0) {
        // The cast has to come before the multiplication, so that it is done in 64 bits and cannot
        // overflow before the bound is applied.
        const qint64 sum = qint64(louvre.value(key, 0)) + qint64(louvres) * item->bl_multiple();
        louvre[key] = int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
    }
}

// One table row per key, in the key order of the map, so rows of one product stand together
// whatever the order of the items.
QString Documents::fabricTotals(const QMap<QString, double> &fabric, const QMap<QString, int> &louvre)
{
    QString rows;
    for (auto it = fabric.constBegin(); it != fabric.constEnd(); ++it) {
        const double metres = it.value();
        if (metres == 0.0)
            continue;
        const QString &key = it.key();
        const QString product = key.section(QLatin1Char('|'), 0, 0);
        // Empty fields leave loose commas in the key. "S, R, " is simplified to "S, R," and loses
        // its last comma, and a missing supplier leaves a leading one, which is removed next.
        QString rest = key.section(QLatin1Char('|'), 1, 1).simplified();
        if (rest.endsWith(QLatin1Char(',')))
            rest.chop(1);
        if (rest.startsWith(QLatin1Char(',')))
            rest.remove(0, 1);
        const int n = louvre.value(key, 0);
        QString text;
        // The added amounts push the rounding upwards, so the order is not short of fabric. With
        // louvres, 12.3 becomes 12.79 and prints as 13; without, 2.11 becomes 2.159 and prints as
        // 2.2. An exact 12 stays 12. Negative metres keep the row but leave the figure blank.
        if (metres > 0)
            text = n > 0 ? QString::number(metres + 0.49, 'f', 0) : QString::number(metres + 0.049, 'f', 1);
        rows += QStringLiteral("<tr><td>") + htmlText(product) + QStringLiteral("</td><td>") + htmlText(rest) +
                QStringLiteral("</td><td>") + text + QStringLiteral("</td></tr>");
    }
    return rows;
}

// Covers the whole order, even on a sheet limited to one type. It sums the parts price first,
// which updates the shared order, and the margin below reads that sum.
QString Documents::priceTotalsRow()
{
    if (!m_order)
        return QString();
    VelaOrder *order = m_order.data();
    order->sumPartsPrice();
    const double deposit = order->deposit();
    const double balance = order->balance();
    const double total = balance + deposit;
    // Split only for a VAT-registered account, unlike the CSV export, which
    // always splits at the current rate; a zero-rated order has no VAT in
    // its total either way.
    const double e = OrderVat::worksheetPercent(*order) / 100.0;
    // At 20 percent a total of 240 gives 200 net, and the VAT cell shows the difference of 40.
    // Taking the VAT as a difference keeps the two adding up to the total.
    const double net = total / (1.0 + e);
    const QVariantMap props = order->properties();
    const QString paid = order->paidInFull()
                             ? QStringLiteral("Paid: ") + htmlText(props.value(QStringLiteral("pif_pt")).toString())
                             : QString();

    // The cells follow a fixed order: total, deposit, balance, net, VAT, discount. The header
    // cells that workSheet adds name the last of these, so a change here needs one there. The
    // payment type is printed just for a deposit above 0.1.
    QString row = QStringLiteral("<tr><td>") + Utils::moneyText(total) + QStringLiteral("</td><td>") +
                  Utils::roundedText(deposit, 2) + QStringLiteral("<br>") +
                  (deposit > 0.1 ? htmlText(order->paytype()) : QString()) + QStringLiteral("</td><td>") +
                  Utils::moneyText(balance) + QStringLiteral("<br>") + paid + QStringLiteral("</td><td>") + Utils::moneyText(net) +
                  QStringLiteral("</td><td>") + Utils::moneyText(total - net) + QStringLiteral("</td><td>") +
                  Utils::roundedText(order->discount(), 5) + QStringLiteral("%</td>");
    // The same setting adds the "Margin" header in workSheet. The discount is taken off as a share
    // of the parts price: margins of 100 and 20 with 10 percent off 500 leave 70.
    if (Settings::boolValue(QStringLiteral("margins_b"), false))
        row += QStringLiteral("<td>") +
               Utils::moneyText(order->itemsMargin() + order->optsMargin() - order->discount() / 100.0 * order->partsPrice()) +
               QStringLiteral("</td>");
    return row;
}

// Returns nothing unless the account turns on jwarn_b, which is off by default.
QString Documents::warningsHtml(const VelaOrderItem *item)
{
    if (!item || !Settings::boolValue(QStringLiteral("jwarn_b"), false))
        return QString();
    QStringList kept;
    const QStringList warnings = item->m_warnings();
    for (const QString &w : warnings) {
        // Price look-up notes and blocking failures are for the salesperson,
        // not the workshop.
        if (w.contains(QLatin1String(" using price "), Qt::CaseInsensitive) ||
            w.startsWith(QLatin1String("Fail:"), Qt::CaseInsensitive))
            continue;
        kept << htmlText(w);
    }
    // Without this check an item whose warnings were all filtered out would get a blank line in
    // its cell.
    if (kept.isEmpty())
        return QString();
    return QStringLiteral("<br><font color='red'>") + kept.join(QStringLiteral("<br>")) + QStringLiteral("</font>");
}

// A null pointer means no filter. That differs from a pointer to an empty string, which matches
// just the items whose wsType is empty.
bool Documents::matchesWorksheetType(const VelaOrderItem *item, const QString *typeFilter)
{
    // The posting sets wsType from the product before it asks for the sheet
    // of each type, so the type is compared as it was set.
    return item && (!typeFilter || item->wsType == *typeFilter);
}

// Fills the job sheet in stages: rules on the whole text, then the split, then the order's tags,
// then the item rows, and last the totals gathered on the way. The filter limits the item rows,
// their "1 of 4" count and the fabric totals. The result is an empty string when there is no
// template or no order.
QString Documents::workSheet(const QString *typeFilter)
{
    // With 1, optionsText keeps the "(default)" marker in descriptions that customerQuote strips.
    m_textMode = 1;
    const QString html = htmlContent(JobSheet);
    if (html.isEmpty() || !m_order) {
        qInfo() << "Jobsheet HTML Empty!";
        return QString();
    }
    VelaOrder *order = m_order.data();
    const QVariantMap props = order->properties();
    const bool priceTotals = Settings::boolValue(QStringLiteral("jtot_b"), false);
    const bool margins = Settings::boolValue(QStringLiteral("margins_b"), false);
    const bool prices = Settings::boolValue(QStringLiteral("jprc_b"), false);
    // Read from the template's own header, so that each row gets a fixing cell just when there is
    // a column for it.
    const bool fixingColumn = html.contains(QLatin1String("Fixing</td"));

    // Whole-text rules, before the split.
    QString text = html;
    const QString priceTotalsMark = QStringLiteral("<!--[pricetot]-->");
    if (priceTotals) {
        // A template that already names the column is left alone. Otherwise the headers go in
        // front of the mark, which is put back because its tag is filled at the end.
        if (!text.contains(QLatin1String(">Ex VAT</td")))
            text.replace(priceTotalsMark,
                         (margins ? QStringLiteral("<td>Ex VAT</td><td>VAT</td><td>Discount</td><td>Margin</td>")
                                  : QStringLiteral("<td>Ex VAT</td><td>VAT</td><td>Discount</td>")) +
                             priceTotalsMark);
    } else {
        text.remove(priceTotalsMark);
    }

    // The agreement row follows every customer key. Its text is account
    // configuration that may hold brackets, so only a mark goes in before
    // the split and the text itself is put in as a filled value after it.
    const QString agreement = Settings::agreementText();
    const bool agreementRow = order->agreeChk() && !agreement.isEmpty();
    QString agreementMark = QStringLiteral("\x01agreement\x01");
    // The mark must not occur in the account's template, or unrelated text would be replaced, so
    // it grows until the search finds nothing.
    while (text.contains(agreementMark))
        agreementMark += QLatin1Char('\x01');
    if (agreementRow)
        text.replace(QStringLiteral("[customer]"), QStringLiteral("[customer]") + agreementMark);

    QStringList parts = splitTemplate(text);
    // This runs before the customer tags are filled, so the mark cannot be confused with anything
    // in the customer's own text.
    if (agreementRow)
        replaceInTemplate(parts, agreementMark,
                          QStringList{QStringLiteral("</td><tr class=\"item\"><td colspan=2>"), agreement,
                                      QStringLiteral(": Yes</td></tr>")});

    // A generated unique identifier means the order has no number of its own.
    const QString id = order->orderID();
    const bool generatedId = id.size() == 36 && id.count(QLatin1Char('-')) > 3;
    replaceTag(parts, QStringLiteral("refNum"), generatedId ? QString() : htmlText(id));

    const Kind kind = kindOf(*order);
    // An order paid in full counts as confirmed here, since kindOf gives Receipt just for
    // confirmed orders.
    replaceTag(parts, QStringLiteral("confirmedYN"),
               kind == Quote     ? QStringLiteral("No (Quote Only)")
               : kind == Receipt ? QStringLiteral("Yes, paid in full")
                                 : QStringLiteral("Yes"));

    const QString contact = htmlText(order->custAddress()) + QStringLiteral("<br>") + htmlText(order->custEmail()) +
                            QStringLiteral("<br>") + htmlText(order->custPhone());
    replaceTag(parts, QStringLiteral("customer"), contact);
    // With wsfulladdr_b off, this second fill of the customer tag uses the name, business name and
    // postcode in place of the full contact text.
    replaceTag(parts, QStringLiteral("customer"),
               Settings::boolValue(QStringLiteral("wsfulladdr_b"), true)
                   ? contact
                   : htmlText(order->custName()) + QStringLiteral("<br>") + htmlText(order->busName()) +
                         QStringLiteral("<br>") + htmlText(order->custPcode()));

    const QDateTime date = order->date();
    replaceTag(parts, QStringLiteral("dateCreated"),
               date.isValid() ? QLocale::c().toString(date, QStringLiteral("dd-MM-yyyy")) : QString());

    QString notes;
    // Each of the two lists needs a label from the account and a value on the order, or it is left
    // out.
    for (const char *list : {"list1", "list2"}) {
        const QString name = QString::fromLatin1(list);
        const QString label = Settings::stringValue(name + QStringLiteral("lbl_s"));
        const QString value = props.value(name + QStringLiteral("sel_s")).toString();
        if (!label.isEmpty() && !value.isEmpty())
            notes += label + QStringLiteral(": ") + htmlText(value) + QStringLiteral("<p>");
    }
    if (order->apType().contains(QLatin1String("itting"), Qt::CaseInsensitive) && order->appointment().isValid())
        notes += QStringLiteral("Fitting date:<br>") +
                 QLocale::c().toString(order->appointment(), QStringLiteral("ddd MMM dd hh:mm a")) + QStringLiteral("<p>");
    notes += htmlText(order->jobNotes());
    // The line breaks are put in after the notes have gone through htmlText, so the tags added
    // here are not treated as part of the text.
    notes.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    replaceTag(parts, QStringLiteral("notes"),
               QStringLiteral("<b><i><font color=#000080>") + notes + QStringLiteral("</font></i></b>"));

    // Removing both halves of the comment uncovers the template's price column. The price cell in
    // each row depends on the same flag, which keeps headers and cells in step.
    if (prices) {
        replaceInTemplate(parts, QStringLiteral("<!--pcs"), QString());
        replaceInTemplate(parts, QStringLiteral("pce-->"), QString());
    }

    // The total has to be known before the first row is written. It uses the same conditions as
    // the numbering in the loop, so the last numbered row reads "4 of 4". It counts in the model
    // itself, so sorting and the room filter play no part.
    int shownTotal = 0;
    if (order->orderItemsModel()) {
        for (int i = 0; i < order->orderItemsModel()->count(); ++i) {
            const VelaOrderItem *item = order->orderItemsModel()->at(i);
            if (item && !item->bl_exclude() && matchesWorksheetType(item, typeFilter))
                ++shownTotal;
        }
    }

    // The worksheet has its own sort property, sortWsBy, apart from the sortBy of the customer
    // document. As there, the sort must come before the walk with itemAt.
    if (Settings::sortByProduct())
        order->sortOrdersBy(QByteArrayLiteral("bl_product"));
    else
        order->sortOrdersBy(props.value(QStringLiteral("sortWsBy")).toString().toUtf8());
    showAllItems();

    const bool roomDetails = Settings::boolValue(QStringLiteral("wsrmdetails_b"), true);
    const bool namedCatalogues = !Settings::catalogues().isEmpty();
    // Unless the account lets the worksheet hide extras, the fitter sees them all, defaults
    // included, whatever the order hides from the customer.
    const int visibility =
        Settings::worksheetHidesExtras() ? extrasVisibility(order->hideExtra()) : 2;
    const QString firstAddressLine = order->custAddress().section(QLatin1Char('\n'), 0, 0);

    QMap<QString, double> fabric;
    QMap<QString, int> louvre;
    QMap<QString, int> roomCounter;
    QStringList rows;
    int shown = 0;
    for (int r = 0;; ++r) {
        const VelaOrderItem *item = itemAt(r, true);
        if (!item)
            break;
        // Every item takes its place in its room, shown or not, so "#3"
        // means the third blind of the room on every sheet of the order.
        const int place = ++roomCounter[item->room()];
        if (!matchesWorksheetType(item, typeFilter))
            continue;
        const bool excluded = item->bl_exclude();

        int louvres = 0;
        const double metres = fabricLength(item, louvres);
        QString fabricText;
        // Rounds up much as the totals do, but for one item: 7.2 metres of a vertical print as 8,
        // and 1.81 metres of a roller as 1.9. The unrounded metres go into the totals, so rounding
        // does not add up over the items.
        if (metres > 0)
            fabricText = item->bl_product().contains(QLatin1String("vertical"), Qt::CaseInsensitive)
                             ? QString::number(metres + 0.499, 'f', 0)
                             : QString::number(metres + 0.0499, 'f', 1);

        QString product = htmlText(Utils::stripPartnerSupplier(item->bl_product()));
        // The catalogue line is printed only for an account that has catalogues set up.
        if (!item->bl_catalogue().isEmpty() && namedCatalogues)
            product = QStringLiteral("Catalogue: ") + htmlText(item->bl_catalogue()) + QStringLiteral("<br>") + product;
        QStringList source;
        for (const QString &t : {item->bl_supplier(), item->bl_range(), item->bl_color()}) {
            if (!t.isEmpty())
                source << htmlText(t);
        }

        QString row = QStringLiteral("<tr class='item'><td>");
        // An excluded item keeps its row, marked as such, but does not raise the count, which
        // matches how shownTotal was made.
        row += excluded ? QStringLiteral("<b>Exclude from this Order</b><br><i>")
                        : QStringLiteral("%1 of %2<br>").arg(++shown).arg(shownTotal);
        row += htmlText(item->room()) + QStringLiteral(" #") + QString::number(place);
        if (!excluded && !item->bl_poInfo().isEmpty())
            row += QStringLiteral("<p style=\"color:blue;\">Ordered: ") + htmlText(item->bl_poInfo()) +
                   QStringLiteral("</p>");
        if (roomDetails)
            row += QStringLiteral("<br>") + htmlText(id) + QStringLiteral("<br>") + htmlText(firstAddressLine);
        row += QStringLiteral("<td>");
        if (excluded)
            row += QStringLiteral("<i>");
        // The fabric and louvre figures in the row are for one blind. The multiple is shown here
        // and enters the figures in addToTotals.
        if (item->bl_multiple() >= 2)
            row += QStringLiteral("<b style='font-size:16px'>(x%1)</b> ").arg(item->bl_multiple());
        row += product + QStringLiteral("<br> ") + source.join(QStringLiteral(", "));
        // Unlike the customer document, the worksheet allows the extras to be sorted by seq if
        // prodSortEx_b is set.
        row += optionsText(item, true, true, visibility);
        row += notesHtml(item->bl_notes());
        row += warningsHtml(item);
        row += QStringLiteral("</td><td>") + dimensionText(item, 1, true) + firstMeasure(item->origwidth(), item->bl_width());
        row += QStringLiteral("</td><td>") + dimensionText(item, 0, true) + firstMeasure(item->origdrop(), item->bl_drop());
        row += QStringLiteral("</td><td>") + htmlText(item->bl_measureType()) + QStringLiteral("</td>");
        if (fixingColumn)
            row += QStringLiteral("<td>") + htmlText(item->bl_fixType()) + QStringLiteral("</td>");
        row += QStringLiteral("<td>") + htmlText(controlText(item));
        row += QStringLiteral("</td><td>") + dimensionText(item, 2, true) +
               firstMeasure(item->origfixheight(), item->bl_fixheight());
        row += QStringLiteral("</td><td>") + fabricText;
        // A count of 0 leaves the cell empty, so products without louvres show no figure.
        row += QStringLiteral("</td><td>") + (louvres != 0 ? QString::number(louvres) : QString()) +
               QStringLiteral("</td>");
        if (prices)
            row += QStringLiteral("<td>") + Utils::moneyText((item->item_price() + item->extras_price()) * item->bl_multiple()) +
                   QStringLiteral("</td>");
        row += QStringLiteral("</tr>");
        rows << row;
        // Called for excluded items too; addToTotals leaves them out itself.
        addToTotals(fabric, louvre, item, metres, louvres);
    }

    // As in the customer document, the rows close a comment before them and open one after them.
    // The fabric and price totals below are wrapped in the same way.
    replaceTag(parts, QStringLiteral("items"), QStringLiteral(" -->") + rows.join(QLatin1Char('\n')) +
                                                   QStringLiteral("<!-- "));
    replaceTag(parts, QStringLiteral("fabrictot"), QStringLiteral(" -->") + fabricTotals(fabric, louvre) +
                                                       QStringLiteral("<!-- "));
    replaceTag(parts, QStringLiteral("pricetot"), QStringLiteral(" -->") + priceTotalsRow() + QStringLiteral("<!-- "));

    // The totals block is hidden by turning its two marks into one comment, after the tags inside
    // it have been filled.
    if (!priceTotals) {
        replaceInTemplate(parts, QStringLiteral("<!--tots-->"), QStringLiteral("<!--"));
        replaceInTemplate(parts, QStringLiteral("<!--tote-->"), QStringLiteral("-->"));
    }
    return joinTemplate(parts);
}
