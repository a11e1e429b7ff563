// Prices of the chosen options ("extras") of the current item. Each row of a
// product's extras file names up to two pricing pairs, a pricing word and a
// cost; the option is worth the sum of both. Each option group keeps the
// settings and trade price of its price in its own calculation map.

#include "velaorder.h"

#include "csvparser.h"
#include "pricegrid.h"
#include "strictcompare.h"
#include "utils.h"

#include <QDebug>
#include <QFileInfo>

#include <climits>
#include <cmath>

namespace {

// Price-table files are named in the extras data; the catalogues were made
// on a case-insensitive system.
bool catalogueFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isFile())
        return true;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return QFileInfo(Utils::findCaseAware(path.left(slash), path.mid(slash + 1))).isFile();
}

// Marks an option's map whose price was rounded a second time on top of its
// settings (PriceGrid::chargedPrice).
const QString kRoundTwice = QStringLiteral("roundTwice");

// Whether two calculation maps hold the same price settings (whatever their
// trade prices).
bool sameSettings(QVariantMap a, QVariantMap b)
{
    for (QVariantMap *m : {&a, &b}) {
        m->remove(QStringLiteral("tradePrice"));
        m->remove(QStringLiteral("custDiscVal"));
    }
    return !a.isEmpty() && a == b;
}

} // namespace

double VelaOrder::_calcExtras(QString group, QString description)
{
    if (group.isEmpty() || description.isEmpty() || !_currentOrderItem)
        return 0;
    OptionGroup *g = _currentOrderItem->getOptionGroup(group);
    const double price = _extrasPrice(group, description, g);
    // The group's map describes what was charged for it. An option that
    // comes out at nothing (no table for the band, no row, no usable cost)
    // must not keep the trade price of an earlier pricing, or of the item it
    // was copied from: the review rows, margins and trade costs would count
    // money that is not charged.
    if (g && std::fabs(price) < 0.001) {
        QVariantMap calc = g->optsCalcMap();
        StrictCompare::remove(calc, QStringLiteral("tradePrice"));
        StrictCompare::remove(calc, QStringLiteral("custDiscVal"));
        StrictCompare::remove(calc, kRoundTwice);
        g->set_optsCalcMap(calc);
    }
    return price;
}

double VelaOrder::_extrasPrice(const QString &group, const QString &description, OptionGroup *g)
{
    const QString path = PriceGrid::catalogueFile(
        Utils::productsFolder, {_currentOrderItem->bl_product(), QStringLiteral("Extras"), group + QStringLiteral(".csv")});
    if (path.isEmpty())
        return 0;
    const csvParser extras(path, false);
    if (extras.rows.isEmpty())
        return 0;
    const QStringList cells = extras.selectWhere(
        {QStringLiteral("pricing a"), QStringLiteral("cost a"), QStringLiteral("pricing b"), QStringLiteral("cost b")},
        {QStringLiteral("extra")}, {description});
    if (cells.size() != 4)
        return 0;
    const double a = _calcExtrasPair(cells.at(0), cells.at(1), &group);
    const QVariantMap firstCalc = g ? g->optsCalcMap() : QVariantMap();
    const double b = _calcExtrasPair(cells.at(2), cells.at(3), &group);
    // A credit in the first pair is a real discount option; the second pair
    // only ever adds. The group's map must describe what was charged: the
    // review rows and margins are recomputed from it.
    if (g && b <= 0) {
        g->set_optsCalcMap(firstCalc);
    } else if (g && a != 0 && sameSettings(firstCalc, g->optsCalcMap())) {
        // Both pairs priced through the same settings: the option's trade
        // price is the sum of theirs, so its margin is the option's too. A
        // first pair worth nothing left the map of the last run in place;
        // adding that would grow the trade price on every run.
        QVariantMap both = g->optsCalcMap();
        both.insert(QStringLiteral("tradePrice"), Utils::figure(firstCalc.value(QStringLiteral("tradePrice")))
                                                      + Utils::figure(both.value(QStringLiteral("tradePrice"))));
        g->set_optsCalcMap(both);
    }
    return PriceGrid::toCents(a) + (b > 0 ? PriceGrid::toCents(b) : 0.0);
}

double VelaOrder::_calcExtrasPair(QString pricing, const QString &cost, const QString *group)
{
    if (pricing.isEmpty() || cost.isEmpty() || !_currentOrderItem)
        return 0;
    pricing = pricing.toLower();
    VelaOrderItem *item = _currentOrderItem;
    OptionGroup *g = group ? item->getOptionGroup(*group) : nullptr;
    if (!g) {
        qDebug() << "_calcExtrasPair Failed to find extrasGroup";
        return 0;
    }

    QString product = item->bl_product();
    QString root = Utils::productsFolder;
    if (Utils::isPartnerProduct(product)) {
        Utils::addPartnerPrefix(product);
        root.replace(QLatin1String("V3VelaData"), QLatin1String("Vela Partners"));
    }
    // For the numeric kinds this file only places the extras settings.
    const QString pricesFolder = PriceGrid::catalogueFile(root, {product, QStringLiteral("Extras"), QStringLiteral("Prices")});
    if (pricesFolder.isEmpty())
        return 0;
    const int width = item->bl_width();
    const int drop = item->bl_drop();
    // A pair is rounded by the switches of the settings it was priced
    // through. Those the group's map still holds from its other pair or an
    // earlier pricing (a percentage takes the item's) must not round a pair
    // that found no settings file: its price would change with the order of
    // the two pairs and again on the item's next pricing.
    QVariantMap calc = g->optsCalcMap();
    for (const QString &key : {QStringLiteral("doRound"), QStringLiteral("roundDown"), QStringLiteral("round00")})
        calc.remove(key);
    double t = 0;
    bool roundedTwice = true;
    auto invalidCost = [&cost]() {
        qDebug().noquote() << QStringLiteral("Extras: has invalid price: ") + cost;
        return 0.0;
    };

    if (pricing == QLatin1String("price table")) {
        QString file = PriceGrid::catalogueFile(pricesFolder, {cost + QStringLiteral(".csv")});
        if (!catalogueFileExists(file))
            file = PriceGrid::catalogueFile(pricesFolder, {cost + QLatin1Char('_') + item->bl_band() + QStringLiteral(".csv")});
        if (file.isEmpty())
            return 0;
        t = _priceFromCsv(file, width, drop, calc, false, group);
    } else {
        bool ok = false;
        const double c = Utils::figure(cost, &ok);
        if (!ok)
            return invalidCost();
        const QString file = pricesFolder + QLatin1Char('/') + cost + QStringLiteral(".csv");
        if (pricing.contains(QLatin1String("percent"))) {
            roundedTwice = false;
            // A share of the item's own price, so it follows the item's
            // settings rather than the extras file's.
            t = c * item->item_price() / 100.0;
            calc = item->calcMap();
            calc.remove(QStringLiteral("custDiscVal"));
            calc.insert(QStringLiteral("tradePrice"),
                        Utils::figure(item->calcMap().value(QStringLiteral("tradePrice"))) * c / 100.0);
        } else if (pricing == QLatin1String("fixed")) {
            t = _applyPriceSettings(c, file, &calc, group);
        } else if (pricing == QLatin1String("height") || pricing == QLatin1String("drop")) {
            t = _applyPriceSettings(drop * c / 1000.0, file, &calc, group);
        } else if (pricing == QLatin1String("width")) {
            t = _applyPriceSettings(width * c / 1000.0, file, &calc, group);
        } else if (pricing == QLatin1String("perimeter")) {
            t = _applyPriceSettings((double(drop) + width) * 2 * c / 1000.0, file, &calc, group);
        } else if (pricing == QLatin1String("area")) {
            t = _applyPriceSettings(double(drop) * double(width) * c / 1000000.0, file, &calc, group);
        } else if (pricing.startsWith(QLatin1String("inc width "))) {
            roundedTwice = false;
            // The extra fabric of a wider make-up, priced as the difference
            // of the item's own grid at the larger size. An allowance that
            // takes a size beyond any millimetre figure is no cost.
            const double k = std::trunc(2 * c);
            auto fits = [k](int size) { return double(size) + k >= INT_MIN && double(size) + k <= INT_MAX; };
            if (!fits(width) || !fits(drop))
                return invalidCost();
            const QString grid = PriceGrid::catalogueFile(
                Utils::productsFolder, {item->bl_product(), QStringLiteral("Prices"), item->bl_band() + QStringLiteral(".csv")});
            if (!grid.isEmpty()) {
                QVariantMap base;
                const double larger = _priceFromCsv(grid, width + int(k), drop + int(k), calc, true, nullptr);
                const double plain = _priceFromCsv(grid, width, drop, base, true, nullptr);
                t = larger - plain > 0 ? larger - plain : 0.0;
            }
        }
    }

    // A cost that fits a double but whose price does not is no cost either.
    if (!std::isfinite(t))
        return invalidCost();

    // For the kinds that went through the settings this rounds a second time
    // with the same switches; prices of whole units then rise by one more
    // unit, which the account price lists expect. The map says so, so that
    // what is shown from it is what was charged.
    const double price = roundPrice(t, &calc);
    if (roundedTwice)
        StrictCompare::set(calc, kRoundTwice, true);
    else
        StrictCompare::remove(calc, kRoundTwice);
    g->set_optsCalcMap(calc);
    return price;
}

void VelaOrder::calcOptionsTotal()
{
    VelaOrderItem *item = _currentOrderItem;
    if (!item)
        return;
    double sum = 0;
    for (OptionGroup *g : item->optionGroups()) {
        double b = 0;
        if (g->manualPrice()) {
            // A price typed on another device arrives as the file's text.
            b = Utils::figure(g->price());
            QVariantMap calc = g->optsCalcMap();
            setCalcDiscount(&calc, b);
            g->set_optsCalcMap(calc);
        } else {
            b = _calcExtras(g->optionGroup(), g->description());
            g->set_price(Utils::optionPriceText(b));
        }
        if (g->isMulti())
            b *= g->multiple();
        sum += b;
    }
    item->update_extras_price(Utils::workedFigure(sum));
    const double total = (item->extras_price() + item->item_price()) * item->bl_multiple();
    update_blindpriceex(Utils::displayPrice(total));
}
