#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// The price of a size from a price grid file of the catalogue, through the
// price settings beside it (trade discount, markup, VAT, rounding), with the
// trade price and those settings recorded in a calculation map so the price
// can be recomputed without the catalogue. It knows nothing of the order:
// what it needs of the item being priced comes in as its context, and the
// arithmetic is PriceGrid's.
class PriceLookup
{
public:
    struct Context
    {
        // The band whose group of the settings file applies (the item's
        // price band); empty without an item.
        QString band;
        // A zero-rated order has no VAT, whatever the settings say.
        bool zeroVat = false;
        // The rate the order is priced with, unless the settings file has
        // a rate of its own.
        double vatPercent = 20.0;
        // The name of the width measure in the warning for a size wider
        // than the grid ("Width", or "Number of slats" for louvres), asked
        // only when that warning is given.
        std::function<QString()> widthLabel = nullptr;
    };

    explicit PriceLookup(Context context);

    // Reads the settings beside `file` into calc (trade, tradeDisc, markup,
    // vatRate, applyVat, doRound, roundDown, round00): the folder's
    // setting.ini, or for a partner product the one in the partner tree.
    // False, calc untouched, when there is none.
    bool getPriceCalValues(const QString &file, QVariantMap &calc, const QString *group) const;

    // The selling price of a trade price through the settings beside
    // `file`, rounded, with the trade price stored in calc. An empty file
    // recomputes from the settings already in calc; a file without settings
    // gives the trade price unchanged and stores nothing.
    double applyPriceSettings(double tradePrice, const QString &file, QVariantMap *calc, const QString *group) const;

    // The selling price of a size from a grid file, kept to the cent; 0 when
    // there is none. A size beyond the grid gives 0 and the warning for the
    // item in `warning` (left alone otherwise).
    double priceFromCsv(const QString &file, int width, int drop, QVariantMap &calc, bool useMinimum,
                        const QString *group, QString *warning = nullptr) const;

private:
    Context m_context;
};
