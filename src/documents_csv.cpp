// The two plain forms of an order: the worksheet CSV that goes to the
// business with the mail, and the short summary sent to the board
// mailboxes. Neither is HTML, so nothing here is HTML-escaped.

#include "documents.h"

#include "clock.h"
#include "ordervat.h"
#include "settings.h"
#include "utils.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QDebug>
#include <QLocale>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

} // namespace

QString Documents::csvEscape(const QString &text)
{
    // Spreadsheets and the business's import scripts read the file as
    // RFC 4180: a field that holds a separator, a quote or a line break is
    // quoted, or it would split into several fields or lines.
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('\r')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString t = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // 5" pipe, white becomes "5"" pipe, white".
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Writes the order block first, then walks the item view row by row. The walk re-sorts the order
// by product and clears the room filter, so the caller's view of the order is changed afterwards.
QByteArray Documents::csvExport()
{
    // m_order is a QPointer and turns null when the order is destroyed.
    if (!m_order)
        return QByteArray();
    VelaOrder *order = m_order.data();
    const QVariantMap props = order->properties();

    const double v = OrderVat::currentPercent(*order) / 100.0;
    const double deposit = order->deposit();
    const double balance = order->balance();
    const double total = balance + deposit;
    // The total includes VAT, so the net is found by division: at 20 percent, 120 / 1.2 gives 100
    // and the VAT column gets the remaining 20.
    const double exVat = total / (1.0 + v);
    const QDateTime date = order->date();

    // These values are matched to the headings below by position alone, so a column must be added
    // or moved in both places. The second Pay Type is filled only for an order paid in full, and
    // Discount is fitting plus parts less the total: 20 + 100 - 110 gives 10.
    const QStringList orderFields{
        order->orderID(),
        order->custAddress(),
        order->custPhone(),
        order->custEmail(),
        date.isValid() ? QLocale::c().toString(date, QStringLiteral("dd/MM/yyyy")) : QString(),
        order->jobNotes(),
        Utils::moneyText(total),
        Utils::roundedText(deposit, 2),
        order->paytype(),
        Utils::moneyText(balance),
        order->paidInFull() ? props.value(QStringLiteral("pif_pt")).toString()
                                                                       : QString(),
        Utils::moneyText(exVat),
        Utils::moneyText(total - exVat),
        Utils::roundedText(order->fittingCost() + order->partsPrice() - total, 2),
        Utils::roundedText(order->discount(), 5),
        Utils::moneyText(order->fittingCost()),
        Utils::moneyText(order->partsPrice()),
    };
    QStringList escaped;
    for (const QString &f : orderFields)
        escaped << csvEscape(f);

    QString csv = QStringLiteral("Order,Customer,Phone,Email,Date,Notes,Total,Deposit,Pay Type,Balance,Pay Type,"
                                 "Ex-VAT,VAT,Discount,Discount%,Adjustment,Parts") +
                  lineEnd + escaped.join(QLatin1Char(',')) + lineEnd + lineEnd +
                  QStringLiteral("Exclude,Room,Product,Supplier,Range,Colour,Extras,Width,Drop,Measure Type,Fixing,"
                                 "Controls,Fixing Height,Fabric Length,Louvres,Notes") +
                  lineEnd;

    // Sorting and clearing the filter must come before the loop, because itemAt(r, true) finds row
    // r through the view; a change during the walk could skip or repeat items.
    order->sortOrdersBy(QByteArrayLiteral("bl_product"));
    showAllItems();

    // Unless the setting is on, the order's own hideExtra is ignored and 2 lists every extra.
    const bool followOrder = Settings::worksheetHidesExtras();
    const int visibility = followOrder ? extrasVisibility(order->hideExtra()) : 2;

    // No item count is needed: itemAt returns null past the last row, which ends the loop.
    for (int r = 0;; ++r) {
        const VelaOrderItem *item = itemAt(r, true);
        if (!item)
            break;
        // Excluded items are skipped here, so the Exclude column of the written lines stays empty.
        if (item->bl_exclude())
            continue;
        int louvres = 0;
        const double metres = fabricLength(item, louvres);
        // Adding just under half a step before rounding rounds up in effect: for vertical blinds
        // 3.2 m gives 3.69 and prints 4, while 3.0 stays 3; for others 3.21 gives 3.259 and prints
        // 3.3. Without fabric the field stays empty.
        QString fabricText;
        if (metres > 0)
            fabricText = item->bl_product().contains(QLatin1String("vertical"), Qt::CaseInsensitive)
                             ? QString::number(metres + 0.49, 'f', 0)
                             : QString::number(metres + 0.049, 'f', 1);

        // Same order as the item headings above; note that width is dimension 1 and drop is
        // dimension 0. The two number fields hold no separators and need no escaping.
        const QStringList fields{
            QString(),
            csvEscape(item->room()),
            csvEscape(Utils::stripPartnerSupplier(item->bl_product())),
            csvEscape(item->bl_supplier()),
            csvEscape(item->bl_range()),
            csvEscape(item->bl_color()),
            csvEscape(optionsText(item, false, false, visibility)),
            csvEscape(dimensionText(item, 1, false)),
            csvEscape(dimensionText(item, 0, false)),
            csvEscape(item->bl_measureType()),
            csvEscape(item->bl_fixType()),
            csvEscape(controlText(item)),
            csvEscape(dimensionText(item, 2, false)),
            fabricText,
            louvres != 0 ? QString::number(louvres) : QString(),
            csvEscape(item->bl_notes().trimmed()),
        };
        // One line per unit: the workshop counts lines, not multiples.
        const QString line = fields.join(QLatin1Char(',')) + lineEnd;
        // Checked before a line is appended, so a huge multiple cannot exhaust memory first. The
        // product is taken in 64 bits: 200 characters times 20,000,000 units would overflow an
        // int.
        if (item->bl_multiple() > 0 && qint64(line.size()) * item->bl_multiple() > Utils::maxOrderFileBytes - csv.size()) {
            qCritical().noquote() << "No CSV of order" << order->orderID() << ": item" << r + 1 << "has"
                                  << item->bl_multiple() << "units, more lines than a file can list";
            // Lines already gathered for earlier items are dropped too, so a partial export is not
            // returned.
            return QByteArray();
        }
        // A multiple of zero or less writes no line.
        for (int unit = 0; unit < item->bl_multiple(); ++unit)
            csv += line;
    }
    return csv.toUtf8();
}

// Builds the text as a list joined by line feeds, so an entry that itself starts with a line feed
// leaves a blank line before it. Empty notes are left out together with their headings.
QString Documents::orderSummary() const
{
    if (!m_order)
        return QString();
    const VelaOrder *order = m_order.data();
    QStringList lines;
    lines << QStringLiteral("## Order Ref:") + order->orderID();
    // The time is that of building the summary, not the order's date.
    lines << QStringLiteral("Sent: ") + QLocale::c().toString(Clock::now(), QStringLiteral("ddd dd/MM/yy hh:mm a"));
    lines << QStringLiteral("\n") + order->custAddress();
    lines << order->custPhone();
    if (!order->quoteNotes().isEmpty())
        lines << QStringLiteral("\n###Appointment Notes:\n>") + order->quoteNotes();
    if (!order->jobNotes().isEmpty())
        lines << QStringLiteral("\n###Job Notes:\n>") + order->jobNotes();
    if (!order->orderNotes().isEmpty())
        lines << QStringLiteral("\n###Worksheet Notes:\n>") + order->orderNotes();
    // Opens a code fence around the amounts, which keeps their aligned columns where Markdown is
    // rendered; the matching fence below must stay.
    lines << QStringLiteral("\n```");
    const double deposit = order->deposit();
    const double balance = order->balance();
    // The value is derived as in the CSV, balance plus deposit: 80 and 40 give 120.
    lines << QStringLiteral("Value  : %1\nDeposit: %2\nBalance: %3")
                 .arg(Utils::roundedText(balance + deposit, 2), Utils::roundedText(deposit, 2),
                      Utils::roundedText(balance, 2));
    lines << QStringLiteral("```");
    return lines.join(QLatin1Char('\n'));
}
