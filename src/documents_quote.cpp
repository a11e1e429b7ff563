// The customer document: quote, order, receipt or tax invoice, filled into
// the account's quote template.

#include "documents.h"

#include "ordervat.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDebug>
#include <QRegularExpression>
#include <QLocale>

#include <cmath>

// Builds the customer document by filling the account's template with the figures and texts of one
// order. kindOf sorts the order into quote, order or receipt, and that kind steers the title, the
// balance wording and whether a signature can appear. customerQuote splits the template into
// parts, replaces tags and comment marks in those parts, and joins them at the end. The sequence
// matters, because several steps insert text beside a mark that a later step turns into the start
// or end of an HTML comment. Sorting and clearing the room filter act on the shared order and must
// come before the item walk.
Documents::Kind Documents::kindOf(const VelaOrder &order)
{
    if (!order.confirmed())
        return Quote;
    return order.paidInFull() ? Receipt : Order;
}

// Order has no return of its own in the switch, so it shares the last line, which also covers a
// value outside the enum.
QString Documents::title(Kind kind)
{
    switch (kind) {
    case Quote:
        return Settings::quoteTitle();
    case Receipt:
        return Settings::receiptTitle();
    case Order:
        break;
    }
    return Settings::orderTitle();
}

// Returns an empty string when the template, the order or the settings are missing, so a caller
// has to check for that before showing or sending the result.
QString Documents::customerQuote()
{
    // optionsText reads this member and strips "(default)" when it is 0. workSheet leaves it at 1,
    // so it has to be set again on each run.
    m_textMode = 0;
    const QString html = htmlContent(CustomerDocument);
    if (html.isEmpty() || !m_order || !Utils::settings) {
        qInfo() << "Quote HTML empty!";
        return QString();
    }
    VelaOrder *order = m_order.data();
    const QString &cur = m_currency;

    const bool uae = Settings::boolValue(QStringLiteral("uae_compliant"), false);
    // From here on this flag decides whether item prices, fitting cost and the total row are shown
    // without VAT. The uae_compliant setting forces it even when the order itself is not ex-VAT.
    const bool exVatShow = order->exVat() || uae;
    const QVariantMap props = order->properties();

    // The line needs both a value on the order and a label in the account; with either one empty
    // nothing is added to the customer block.
    QString listLine;
    const QString listValue = props.value(QStringLiteral("list1sel_s")).toString();
    const QString listLabel = Settings::stringValue(QStringLiteral("list1lbl_s"));
    if (!listValue.isEmpty() && !listLabel.isEmpty())
        listLine = QStringLiteral("</td></tr><td colspan='2'>") + listLabel + QStringLiteral(": ") + htmlText(listValue);

    QStringList parts = splitTemplate(html);

    const Kind kind = kindOf(*order);
    // The heading goes directly after the anchor text, and just the first part is searched. A
    // template without that anchor there gets no heading, and quotes and receipts never do.
    if (uae && kind == Order && !parts.isEmpty()) {
        const QString anchor = QStringLiteral("#555;\">");
        const int at = parts[0].indexOf(anchor);
        if (at >= 0)
            parts[0].insert(at + anchor.size(), QStringLiteral("<h3 style=\"text-align: center;\">TAX INVOICE</h3>"));
    }
    replaceTag(parts, QStringLiteral("Title"), title(kind));

    // A generated unique identifier means the order has no number of its own.
    const QString id = order->orderID();
    // A UUID written without braces has 32 hex digits and 4 hyphens, which gives the 36 characters
    // and the count above 3. Such an id is printed as an empty number.
    const bool generatedId = id.size() == 36 && id.count(QLatin1Char('-')) > 3;
    replaceTag(parts, QStringLiteral("refNum"), generatedId ? QString() : QStringLiteral(" ") + htmlText(id));

    // Two addresses in one field would read as one wrong address.
    const QString email = order->custEmail().contains(QLatin1Char(',')) ? QString() : order->custEmail();
    replaceTag(parts, QStringLiteral("customer"),
               htmlText(order->custAddress()) + QStringLiteral("<br>") + htmlText(order->custPhone()) +
                   QStringLiteral("<br>") + htmlText(email) + listLine);

    const QDateTime date = order->date();
    // The C locale keeps the month names in English whatever the system language is. An invalid
    // date empties the tag.
    replaceTag(parts, QStringLiteral("dateCreated"),
               date.isValid() ? QLocale::c().toString(date, QStringLiteral("dd MMM yyyy")) : QString());

    const bool perItemPrice = order->perItemPrice();
    // Without per-item prices the row has a single cell and the price argument is ignored, so
    // callers can pass it in either case.
    auto row = [&](const QString &description, const QString &price) {
        if (perItemPrice)
            return QStringLiteral("<tr><td style=\"padding: 5px;vertical-align: top;\">") + description +
                   QStringLiteral("</td><td>") + cur + price + QStringLiteral("</td></tr>");
        return QStringLiteral("<tr><td style=\"padding: 5px;vertical-align: top;\">") + description +
               QStringLiteral("</td></tr>");
    };

    // Item prices are stored with VAT; ex-VAT documents take it out at the
    // rate the order was priced with.
    const double exVatFactor = 100.0 / (OrderVat::pricedPercent(*order) + 100.0);

    // itemAt follows the proxy, so the sort has to be done before the loop. The account's sort by
    // product takes precedence over the sortBy property of the order.
    if (Settings::sortByProduct())
        order->sortOrdersBy(QByteArrayLiteral("bl_product"));
    else
        order->sortOrdersBy(props.value(QStringLiteral("sortBy")).toString().toUtf8());
    showAllItems();

    const int visibility = extrasVisibility(order->hideExtra());
    // The rows start by closing an HTML comment and, when the tag is filled, end by opening a new
    // one. A template can therefore keep the items tag inside a comment; dropping either end would
    // hide the rows or expose what surrounds them.
    QString rows = QStringLiteral("-->");
    // The loop has no row count of its own and ends at the first null from itemAt.
    for (int r = 0;; ++r) {
        const VelaOrderItem *item = itemAt(r, true);
        if (!item)
            break;
        // Excluded items keep their number, so the customer's numbering
        // matches the worksheet's.
        if (item->bl_exclude())
            continue;
        // The number comes from the row index and not from a count of printed rows: if the second
        // of three items is excluded, the document shows 1 and 3.
        QString description = Utils::joinNonEmpty(
            {QString::number(r + 1) + QStringLiteral(". ") + htmlText(item->room().trimmed()),
             htmlText(Utils::stripPartnerSupplier(item->bl_product()).trimmed()), htmlText(item->bl_range().trimmed()),
             htmlText(item->bl_color().trimmed())},
            QStringLiteral(", "));
        if (item->bl_multiple() > 1)
            description += QStringLiteral("<br>&nbsp;&nbsp;x%1").arg(item->bl_multiple());
        const QString controls = item->bl_controls();
        // A control text with "select in" refers to the extras, which optionsText adds just below
        // unless they are hidden, so it is not printed as a control here.
        if (!controls.trimmed().isEmpty() && !controls.contains(QLatin1String("select in"), Qt::CaseInsensitive))
            description += QStringLiteral("<br>&nbsp;&nbsp;Control: ") + htmlText(controls);
        description += optionsText(item, true, false, visibility);
        // The threshold of 0.01 keeps rounding remainders from being announced as a discount.
        if (order->perItemDiscShow() && item->totalCustDiscount() > 0.01)
            description += QStringLiteral("<br style=\";font-size:12px;\">&nbsp;&nbsp;(Item price includes a discount of  ") +
                           cur + Utils::roundedText(item->totalCustDiscount(), 4) + QStringLiteral(")");
        // The item's general notes reach the customer just when bl_notesInc is set, while
        // bl_notesCust is added in either case.
        if (item->bl_notesInc())
            description += notesHtml(item->bl_notes());
        description += notesHtml(item->bl_notesCust());

        // A multiple of 0 or less counts as one here, so the price does not vanish. An item of 80
        // with extras of 20 and a multiple of 3 gives 300 before any VAT is taken out.
        double price = (item->item_price() + item->extras_price()) * qMax(1, item->bl_multiple());
        if (exVatShow)
            price *= exVatFactor;
        rows += row(description, Utils::moneyText(price));
    }

    // The fitting cost gets a row of its own only beside per-item prices. Without them it is still
    // part of the gross figure computed below.
    if (perItemPrice && order->fittingCost() > 0) {
        const double fitting = exVatShow ? order->fittingCost() * exVatFactor : order->fittingCost();
        rows += row(Settings::stringValue(QStringLiteral("additional_s"), QStringLiteral("Additional Costs")),
                    Utils::moneyText(fitting));
    }

    QString notes;
    // Leaving out the first letter and ignoring case lets "Fitting" match in any capitalisation.
    // An appointment that is not valid adds no line.
    if (order->apType().contains(QLatin1String("itting"), Qt::CaseInsensitive) && order->appointment().isValid())
        notes = QStringLiteral("Fitting date: ") +
                QLocale::c().toString(order->appointment(), QStringLiteral("ddd MMM dd hh:mm a")) + QLatin1Char('\n');
    notes += order->quoteNotes();
    if (!notes.isEmpty())
        rows += QStringLiteral("<td><br><i><b><font color='#000080'>") + htmlText(notes) +
                QStringLiteral("</font></b></i></td>");
    replaceTag(parts, QStringLiteral("items"), rows + QStringLiteral("<!-- "));

    // A parts price near zero is taken as not summed yet. The sum has to be made before gross
    // reads it, or the whole discount calculation would start from the fitting cost alone.
    if (order->partsPrice() < 0.005)
        order->sumPartsPrice();
    const double deposit = order->deposit();
    const double balance = order->balance();
    const double discountPct = order->discount();
    // The discount is derived, not read: with a fitting cost of 50, parts of 200, a deposit of 50
    // and a balance of 150, gross is 250, total is 200 and the discount is 50.
    const double total = deposit + balance;
    double gross = order->fittingCost() + order->partsPrice();
    double discountAmount = gross - total;
    // Written as a negated comparison so that a NaN amount counts as hidden as well as zero,
    // negative or tiny ones.
    const bool discountHidden = order->hideDiscount() || !(discountAmount > 0.005);

    // VAT breakdown: shown when the account asks, or by default when the
    // template carries a VAT number.
    static const QRegularExpression vatNumber(QStringLiteral("\\sVAT N"), QRegularExpression::CaseInsensitiveOption);
    // A true vat_show settles it. Otherwise a stored vr_b decides, and the search of the template
    // supplies just the default for an account that has not stored one.
    const bool showVat = Settings::boolValue(QStringLiteral("vat_show"), false) ||
                         Settings::boolValue(QStringLiteral("vr_b"), vatNumber.match(html).hasMatch());
    double net = 0.0;
    QString breakdown;
    if (showVat) {
        // This is the current rate, while exVatFactor uses the rate the order was priced with, so
        // the two can differ on one document. At 20 percent a total of 200 splits into net 166.67
        // and tax 33.33.
        const double rate = OrderVat::currentPercent(*order) / 100.0;
        net = total / (1.0 + rate);
        const double tax = total - net;
        breakdown = Settings::stringValue(QStringLiteral("tax_s"), QStringLiteral("VAT")) + QLatin1Char(' ') +
                    Utils::roundedText(rate * 100.0, 4) + QStringLiteral("%, Net ") + cur + Utils::moneyText(net) +
                    QStringLiteral(", Tax ") + cur + Utils::moneyText(tax);
        // The net row goes in front of the dps mark and the mark is put back after it. This has to
        // happen before the mark is turned into a comment start below; the row then stays visible
        // when the deposit block is hidden.
        if (exVatShow && net != 0.0) {
            const QString label = tax > 0.01 ? QStringLiteral("Total ex VAT") : QStringLiteral("Total");
            replaceInTemplate(
                parts, QStringLiteral("<!--dps-->"),
                QStringLiteral("<tr class=\"item\"><td style=\"padding: 5px;vertical-align: top;text-align: right;"
                               "border-top: 2px solid #eee;\"><b>") +
                    label +
                    QStringLiteral(":</b></td><td style=\"padding: 5px;vertical-align: top;text-align: left;"
                                   "border-top: 2px solid #eee;\"><b>") +
                    cur + Utils::moneyText(net) + QStringLiteral("</b></td></tr><!--dps-->"));
        }
    }

    // Blocks are hidden by turning their start and end marks into an HTML comment's delimiters.
    // Both marks of a pair must change together, or the comment would swallow the rest of the page
    // or leave a stray arrow.
    if (discountHidden) {
        replaceInTemplate(parts, QStringLiteral("<!--dcs-->"), QStringLiteral("<!--"));
        replaceInTemplate(parts, QStringLiteral("<!--dce-->"), QStringLiteral("-->"));
    }
    // Anything under half a hundredth counts as no deposit. The dbs block goes too once neither a
    // deposit nor a discount is shown.
    if (std::fabs(deposit) < 0.005) {
        replaceInTemplate(parts, QStringLiteral("<!--dps-->"), QStringLiteral("<!--"));
        replaceInTemplate(parts, QStringLiteral("<!--dpe-->"), QStringLiteral("-->"));
        if (discountHidden) {
            replaceInTemplate(parts, QStringLiteral("<!--dbs-->"), QStringLiteral("<!--"));
            replaceInTemplate(parts, QStringLiteral("<!--dbe-->"), QStringLiteral("-->"));
        }
    } else if (!order->paytype().isEmpty()) {
        replaceInTemplate(parts, QStringLiteral("Deposit Paid:"),
                          {QStringLiteral("Deposit paid ("), htmlText(order->paytype()), QStringLiteral("):")});
    }
    // With 250 gross and 200 total, showing 250 would reveal the discount that is meant to stay
    // hidden, so the gross line repeats the total.
    if (discountHidden)
        gross = total;

    replaceTag(parts, QStringLiteral("gross"), cur + Utils::moneyText(gross));
    replaceTag(parts, QStringLiteral("deposit"), deposit != 0.0 ? cur + Utils::moneyText(deposit) : QString());

    if (discountPct >= 0.005) {
        bool relabel = true;
        // Unless the account wants the percent always named, only a whole
        // percent of a real amount replaces the template's own label.
        if (!Settings::boolValue(QStringLiteral("discverb_b"), false) && !uae)
            relabel = discountAmount >= 0.995 && std::fabs(discountPct - std::round(discountPct)) <= 0.002;
        if (relabel) {
            const QString pct = Utils::roundedText(discountPct, 4);
            if (exVatShow) {
                replaceTag(parts, QStringLiteral("Discount:"), QStringLiteral("Includes a discount of ") + pct +
                                                                   QStringLiteral("% :"));
                // The result of replaceTag tells whether the template has a tag for this label. If
                // not, the fixed wordings below are looked for in its text instead.
                discountAmount *= exVatFactor;
            } else if (!replaceTag(parts, QStringLiteral("Discount:"),
                                   QStringLiteral("Less ") + pct + QStringLiteral("% discount:"))) {
                replaceInTemplate(parts, QStringLiteral("Includes a discount of:"),
                                  QStringLiteral("Less ") + pct + QStringLiteral("% discount:"));
                replaceInTemplate(parts, QStringLiteral("Included Discount"),
                                  QStringLiteral("Less ") + pct + QStringLiteral("% discount"));
                replaceInTemplate(parts, QStringLiteral("Discount:"),
                                  QStringLiteral("Less ") + pct + QStringLiteral("% discount:"));
            }
        }
        replaceTag(parts, QStringLiteral("discount"), cur + Utils::moneyText(discountAmount));
        // With a deposit, the total after discount would otherwise not appear between the discount
        // and the deposit lines. The dce mark is written back after the new row.
        if (deposit != 0.0 && !exVatShow)
            replaceInTemplate(
                parts, QStringLiteral("<!--dce-->"),
                QStringLiteral("<tr class=\"total\"><td style=\"padding: 5px;vertical-align: top;text-align: right;"
                               "border-top: 2px solid #eee;font-weight: bold;\">Total Payable:</td><td style=\"padding: "
                               "5px;vertical-align: top;text-align: left;border-top: 2px solid #eee;font-weight: "
                               "bold;\">") +
                    cur + Utils::moneyText(total) + QStringLiteral("</td></tr><!--dce-->"));
    }

    // Total is deposit plus balance, so this comes back to the balance: 200 - 50 = 150.
    replaceTag(parts, QStringLiteral("remainder"), cur + Utils::moneyText(total - deposit));
    // The breakdown is empty when VAT is not shown, which clears the tag from the page.
    replaceTag(parts, QStringLiteral("VATDetails"), breakdown);

    const QString agreement = Settings::agreementText();
    // The row goes behind the dse mark, which is kept. If there is no signature, the mark becomes
    // the end of a comment further down, and the agreement still shows because it comes after that
    // end. Moving this step below the signature step would leave it no mark to find.
    if (order->agreeChk() && !agreement.isEmpty())
        replaceInTemplate(parts, QStringLiteral("<!--dse-->"),
                          QStringLiteral("<!--dse--><tr><td colspan=2><i>") + agreement +
                              QStringLiteral(": Yes</i></td></tr>"));

    // A plain order keeps the template's "Balance Due:". For a receipt the wording depends on what
    // was shown above it: a deposit, a discount or neither, and in the last case the "Total:"
    // label is changed instead.
    if (kind == Quote) {
        replaceInTemplate(parts, QStringLiteral("Balance Due:"), QStringLiteral("Final Total:"));
    } else if (kind == Receipt) {
        const QString pt = htmlText(props.value(QStringLiteral("pif_pt")).toString());
        if (deposit != 0.0)
            replaceInTemplate(parts, QStringLiteral("Balance Due:"),
                              {QStringLiteral("Balance, paid in full ("), pt, QStringLiteral("):")});
        else if (std::fabs(discountAmount) > 0.005)
            replaceInTemplate(parts, QStringLiteral("Balance Due:"),
                              {QStringLiteral("Final Total, paid in full ("), pt, QStringLiteral("):")});
        else
            replaceInTemplate(parts, QStringLiteral("Total:"),
                              {QStringLiteral("Total, paid in full ("), pt, QStringLiteral("):")});
    }

    // A quote never shows a signature, even if the order holds one. An empty source hides the
    // signature block through its marks.
    const QString signature = kind != Quote ? signatureSource(order->signature()) : QString();
    if (!signature.isEmpty()) {
        replaceTag(parts, QStringLiteral("signature"),
                   QStringLiteral("<img style='width:50%';max-width:'250px'; src=\"") + signature +
                       QStringLiteral("\" alt=\"\">"));
    } else {
        replaceInTemplate(parts, QStringLiteral("<!--dss-->"), QStringLiteral("<!--"));
        replaceInTemplate(parts, QStringLiteral("<!--dse-->"), QStringLiteral("-->"));
    }

    return joinTemplate(parts);
}
