// The order's money totals, the review rows with the salesperson's margins,
// the discount recorded when a price is typed by hand and the freezing of
// prices when an order is sent. Every figure is recomputed from the
// calculation maps the pricing left on the items and options.

#include "velaorder.h"

#include "pricegrid.h"
#include "utils.h"

#include <QDebug>

#include <cmath>

namespace {

// Unit figures of one price from its calculation map.
struct CalcFigures
{
    double disc = 0;
    double vat = 1;
    double trade = 0;
    double sell = 0;
};

CalcFigures figuresOf(const QVariantMap &calc)
{
    CalcFigures f;
    // The map may come from an order file written elsewhere, as text.
    f.disc = Utils::figure(calc.value(QStringLiteral("custDiscVal")));
    f.vat = PriceGrid::vatFactor(calc);
    f.trade = Utils::workedFigure((1.0 - Utils::figure(calc.value(QStringLiteral("tradeDisc"))) / 100.0)
                                  * Utils::figure(calc.value(QStringLiteral("tradePrice"))));
    f.sell = Utils::workedFigure((1.0 + Utils::figure(calc.value(QStringLiteral("markup"))) / 100.0) * f.trade);
    return f;
}

// What the lookup charged for a price priced through a map: its selling
// price worked out as the lookup works it out, factor by factor in the same
// order, so that a price on a half cent rounds the same way in its row as it
// was charged (trade 25.20 less 5% with 25% on top is charged 29.93, where
// 23.94 x 1.25 shows 29.92).
double chargedOf(const QVariantMap &calc)
{
    return PriceGrid::chargedPrice(
        PriceGrid::sellingPrice(Utils::figure(calc.value(QStringLiteral("tradePrice"))), calc), calc);
}

} // namespace

namespace {

// The unit figures of an item and its options (margins and trade costs per
// unit of the item), and its review rows when asked for: the totals need
// only the figures.
void reviewFigures(VelaOrderItem *item, QStringList *rows)
{
    const int qty = item->bl_multiple() < 2 ? 1 : item->bl_multiple();

    const QVariantMap calc = item->calcMap();
    double disc = 0;
    double trade = 0;
    double price = 0;
    double margin = 0;
    double net = item->item_price();
    if (!calc.isEmpty()) {
        const CalcFigures f = figuresOf(calc);
        disc = f.disc;
        trade = f.trade;
        // Kept to the cent like the price the lookup charged, so the row and
        // the net of a hand-typed price agree with what the customer pays.
        price = chargedOf(calc);
        // The customer's discount includes VAT; the margin does not.
        margin = Utils::workedFigure(f.sell - f.trade - f.disc / f.vat);
        net = price - disc;
    }
    if (item->extras_price() == 0 && margin + price + disc == 0 && net == item->item_price())
        net = 0;
    item->m_itemMargin = margin;
    item->m_itemTradeCost = trade;

    if (rows) {
        *rows << QStringList{Utils::joinNonEmpty({item->bl_product(), item->bl_supplier(), item->bl_range(),
                                                  item->bl_color()},
                                                 QStringLiteral(", ")),
                             Utils::displayPrice(qty * price), Utils::displayPrice(disc), Utils::displayPrice(qty * margin), Utils::displayPrice(qty * net)}
                     .join(QLatin1Char('|'));
        if (!item->bl_controls().isEmpty()
            && !item->bl_controls().contains(QLatin1String("select in"), Qt::CaseInsensitive))
            *rows << QStringLiteral("Control: %1").arg(item->bl_controls());
    }

    double optsMargin = 0;
    double optsTrade = 0;
    for (OptionGroup *g : item->optionGroups()) {
        if (g->description().isEmpty() || g->optionGroup().endsWith(QLatin1Char('-')))
            continue;
        const QVariantMap optCalc = g->optsCalcMap();
        const CalcFigures f = figuresOf(optCalc);
        double unitPrice = chargedOf(optCalc);
        const double unitMargin = PriceGrid::toCents(Utils::workedFigure(f.sell - f.trade - f.disc));
        const int optQty = g->multiple() < 2 ? 1 : g->multiple();
        g->m_unitMargin = unitMargin;
        optsMargin += optQty * unitMargin;
        optsTrade += optQty * f.trade;
        if (!rows)
            continue;

        QStringList parts{g->optionGroup()};
        if (g->description() != g->optionGroup())
            parts << QStringLiteral(": ") + g->description();
        if (g->multiple() > 1)
            parts << QStringLiteral(" x %1").arg(g->multiple());
        const QString label = parts.join(QLatin1Char(' ')).replace(QLatin1String("true"), QLatin1String("Yes"));
        // Both counts come from order files as any whole number; their
        // product need not fit an int.
        const double n = double(optQty) * qty;
        double optNet = (unitPrice - f.disc) * n;
        bool typed = false;
        const double typedPrice = Utils::figure(g->price(), &typed);
        // A price typed for an option carries no calculation data.
        if (unitPrice == 0 && typed && typedPrice > 0.001) {
            unitPrice = typedPrice;
            optNet = n * unitPrice;
        }
        *rows << QStringList{label, Utils::displayPrice(n * unitPrice), Utils::displayPrice(f.disc), Utils::displayPrice(n * unitMargin), Utils::displayPrice(optNet)}.join(
            QLatin1Char('|'));
    }
    item->m_optsMargin = Utils::workedFigure(optsMargin);
    item->m_optsTradeCost = Utils::workedFigure(optsTrade);

    if (rows) {
        const QVariantMap data = item->dataMap();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            *rows << QStringLiteral("%1: %2|||").arg(it.key(), it.value().toString());
    }
}

} // namespace

QStringList VelaOrder::reviewData(int index)
{
    QStringList rows;
    VelaOrderItem *item = m_orderItemsModel ? m_orderItemsModel->at(index) : nullptr;
    if (item) {
        reviewFigures(item, &rows);
        item->setFiguresCurrent();
    }
    return rows;
}

double VelaOrder::sumPartsPrice()
{
    double parts = 0;
    double itemsMargin = 0;
    double optsMargin = 0;
    double itemsTrade = 0;
    double optsTrade = 0;
    if (m_orderItemsModel) {
        for (int i = 0; i < m_orderItemsModel->count(); ++i) {
            VelaOrderItem *item = m_orderItemsModel->at(i);
            if (!item)
                continue;
            // Only an item whose prices changed since its figures were
            // worked out has them worked out again (an edit changes one item
            // of hundreds); the rows are not needed here.
            if (item->figuresStale()) {
                reviewFigures(item, nullptr);
                item->setFiguresCurrent();
            }
            if (item->bl_exclude())
                continue;
            const int q = item->bl_multiple();
            parts += (item->item_price() + item->extras_price()) * q;
            itemsMargin += q * item->m_itemMargin;
            optsMargin += q * item->m_optsMargin;
            itemsTrade += q * item->m_itemTradeCost;
            optsTrade += q * item->m_optsTradeCost;
        }
    }
    parts = Utils::workedFigure(parts);
    update_partsPrice(parts);
    update_itemsMargin(Utils::workedFigure(itemsMargin));
    update_optsMargin(Utils::workedFigure(optsMargin));
    update_itemsTradeCosts(Utils::workedFigure(itemsTrade));
    update_optsTradeCosts(Utils::workedFigure(optsTrade));
    return parts;
}

double VelaOrder::calcBalance()
{
    sumPartsPrice();
    const double total = m_fittingCost + m_partsPrice;
    const double balance = Utils::workedFigure(total - m_discount / 100.0 * total - m_deposit);
    set_balance(balance);
    return balance;
}

void VelaOrder::setCalcDiscount(QVariantMap *calc, double charged)
{
    if (!calc)
        return;
    const double tradePrice = Utils::figure(calc->value(QStringLiteral("tradePrice")));
    if (tradePrice == 0)
        return;
    // Against the catalogue price as it was quoted, i.e. computed and rounded
    // as the price lookup does it and kept to the cent: confirming an
    // unchanged price is no discount (11.875 quoted as 11.88 is not 0.01 off).
    const double quoted = chargedOf(*calc);
    calc->insert(QStringLiteral("custDiscVal"), PriceGrid::toCents(Utils::workedFigure(quoted - charged)));
}

void VelaOrder::manualBlindPrice(QString manPrice, bool fromCalc)
{
    Q_UNUSED(fromCalc)
    VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    double value = 0;
    if (manPrice == Utils::moneyText(item->item_price())) {
        value = item->item_price();
    } else {
        bool ok = false;
        value = Utils::evalStr(manPrice, ok);
        if (!ok || !std::isfinite(value))
            return;
    }
    const double price = PriceGrid::toCents(value);
    item->set_manualPrice(true);
    item->set_bl_bandOverride(QStringLiteral(" "));
    item->set_item_price(price);
    QVariantMap calc = item->calcMap();
    setCalcDiscount(&calc, price);
    item->set_calcMap(calc);
    set_changed(true);
    processOrderItem(false);
}

void VelaOrder::fixPrices()
{
    if (!m_orderItemsModel)
        return;
    for (int i = 0; i < m_orderItemsModel->count(); ++i) {
        VelaOrderItem *item = m_orderItemsModel->at(i);
        if (!item) {
            qCritical() << "fixPrices null orderItem";
            continue;
        }
        item->set_manualPrice(true);
        for (OptionGroup *g : item->optionGroups()) {
            if (!g) {
                qCritical() << "fixPrices null opt";
                continue;
            }
            if (!g->description().isEmpty() && Utils::figure(g->price()) > 0)
                g->set_manualPrice(true);
        }
    }
}
