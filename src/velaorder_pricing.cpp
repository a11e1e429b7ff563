// Prices of the open order's items from the catalogue: the price grids, the
// price settings beside them (trade discount, markup, VAT, rounding) and the
// item price itself. Every price records the trade price and the settings
// that made it in a calculation map, so the review rows, margins and stored
// prices can be recomputed without the catalogue.

#include "velaorder.h"

#include "csvparser.h"
#include "ordervat.h"
#include "pricegrid.h"
#include "pricelookup.h"
#include "utils.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char *w) { return text.contains(QLatin1String(w), Qt::CaseInsensitive); });
}

} // namespace

double VelaOrder::roundPrice(double value, QVariantMap *calc)
{
    return calc ? PriceGrid::roundPrice(value, *calc) : value;
}

PriceLookup VelaOrder::priceLookup()
{
    PriceLookup::Context context;
    if (_currentOrderItem)
        context.band = _currentOrderItem->priceBand();
    context.zeroVat = m_zeroVat;
    context.vatPercent = OrderVat::pricedPercent(*this);
    context.widthLabel = [this] { return slatsOnlyText(); };
    return PriceLookup(context);
}

double VelaOrder::_applyPriceSettings(double tradePrice, const QString &file, QVariantMap *calc, const QString *group)
{
    return priceLookup().applyPriceSettings(tradePrice, file, calc, group);
}

double VelaOrder::_priceFromCsv(const QString &file, int width, int drop, QVariantMap &calc, bool useMinimum,
                                const QString *group)
{
    QString warning;
    const double price = priceLookup().priceFromCsv(file, width, drop, calc, useMinimum, group, &warning);
    if (!warning.isEmpty())
        addItemWarning(warning);
    return price;
}

QString VelaOrder::slatsOnlyText()
{
    const QString width = QStringLiteral("Width");
    if (!_currentOrderItem)
        return width;
    const QString product = _currentOrderItem->bl_product();
    if (!containsAny(product, {"slats only", "vanes only", "louvres only"}))
        return width;
    if (containsAny(product, {"Arena", "Decora"}))
        return width;
    const QString band = _currentOrderItem->priceBand();
    if (band.trimmed().isEmpty())
        return width;
    const QString path = PriceGrid::catalogueFile(Utils::productsFolder, {product, QStringLiteral("Prices"), band});
    if (path.isEmpty())
        return width;
    const csvParser grid(path, !m_reportCsvErrors);
    if (grid.header.size() < 4)
        return width;
    // Louvre grids count slats across: their first band is a handful of
    // slats, never a width in millimetres.
    return grid.header.at(1).toInt() > 4 ? width : QStringLiteral("Number of slats");
}

void VelaOrder::addItemWarning(const QString &text)
{
    if (!_currentOrderItem)
        return;
    QStringList warnings = _currentOrderItem->m_warnings();
    warnings.append(text);
    _currentOrderItem->update_m_warnings(warnings);
}

void VelaOrder::_calcBlindPrice(QString savedBand)
{
    VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    if (item->manualPrice()) {
        update_blindprice(Utils::displayPrice(item->item_price()));
        return;
    }

    const QString product = Utils::partnerProductName(item->bl_product());
    const bool partner = Utils::isPartnerProduct(product);
    item->set_item_price(0);
    const QString band = item->priceBand();
    m_reportCsvErrors = true;

    double price = 0;
    if (!band.trimmed().isEmpty()) {
        if (item->bl_width() > 0 && item->bl_drop() > 0) {
            const QString root =
                partner ? Utils::dataFolder + QStringLiteral("/Vela Partners/Products") : Utils::productsFolder;
            const QString file = PriceGrid::catalogueFile(root, {product, QStringLiteral("Prices"), band});
            if (!file.isEmpty()) {
                QVariantMap calc = item->calcMap();
                price = _priceFromCsv(file, item->bl_width(), item->bl_drop(), calc, true, nullptr);
                item->set_calcMap(calc);
            }
        }
        if (price == 0) {
            const QStringList warnings = item->m_warnings();
            const bool priceWarned = std::any_of(warnings.cbegin(), warnings.cend(), [](const QString &w) {
                return w.contains(QLatin1String(" price"), Qt::CaseInsensitive);
            });
            if (!priceWarned)
                addItemWarning(QStringLiteral("No price for this width and drop"));
        }
    } else {
        // The range data gives this item no band (a catalogue that has since
        // changed, or an order from elsewhere): it keeps the price it was
        // given, recomputed from its stored trade price and settings.
        m_reportCsvErrors = false;
        item->set_bl_band(savedBand);
        item->json.insert(QStringLiteral("partnerOrder"), false);
        const int row = m_productCBModel.index(item->bl_product());
        if (row >= 0) {
            m_productCBModel.set_currentIndex(row);
        } else {
            item->set_bl_product(Utils::withoutPartnerPrefix(item->bl_product()));
            m_productCBModel.set_currentIndex(-1);
        }
        QVariantMap stored = item->calcMap();
        price = PriceGrid::toCents(
            _applyPriceSettings(Utils::figure(stored.value(QStringLiteral("tradePrice"))), QString(), &stored, nullptr));
    }

    item->set_item_price(price);
    item->set_manualPrice(false);
    update_blindprice(Utils::displayPrice(price));
}
