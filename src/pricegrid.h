#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The arithmetic of catalogue prices, apart from any file or order: finding
// the cell of a price grid for a size, turning a trade price into a selling
// price with the settings held in a calculation map, and the rounding
// switches. The order's pricing code reads the files and settings and asks
// these functions for the numbers, so every number can be checked in a table.
class PriceGrid
{
public:
    PriceGrid() = delete;

    // A price kept as money: the value written with 2 decimals and read back,
    // so "0.00" is 0.
    static double toCents(double value);

    // The rounding switches of a price setting file. Rounding works on the
    // value in cents: a binary remainder such as 44.99999999 from
    // 1.5 x 1.2 x 25 must round as the 45.00 it stands for.
    static double roundPrice(double value, bool doRound, bool roundDown, bool round00);
    // The same, with the switches `doRound`, `roundDown`, `round00` of a map.
    static double roundPrice(double value, const QVariantMap &calc);

    // What the lookup charged for a selling price (VAT included) priced
    // through a map: rounded by its switches and kept to the cent, and
    // rounded once more when the map says so (`roundTwice`: the extras that
    // go through their settings are rounded again on top, so a whole 12
    // with round00 is charged 14.00).
    static double chargedPrice(double value, const QVariantMap &calc);

    // (1 + markup) x (1 - trade discount) x (1 + VAT when applied) x trade,
    // with the percentages of the map, before rounding.
    static double sellingPrice(double tradePrice, const QVariantMap &calc);

    // VAT factor of a map: 1 + vatRate/100 when applyVat, else 1.
    static double vatFactor(const QVariantMap &calc);

    // Whether a grid file is the one-row form priced per square metre (only
    // where no option group's settings apply).
    static bool isPerSquareMetre(const QStringList &header, const QList<QStringList> &rows, bool forGroup);

    // The smallest size charged in the per-square-metre form: header cell 2
    // as width "x" drop, e.g. "1000x1500"; 0 where not given.
    static void minimumSize(const QStringList &header, int *minWidth, int *minDrop);

    // Outcome of a grid lookup for a size.
    enum class Lookup {
        Found,
        NoGrid,      // no header or no data lines
        WidthBeyond, // wider than the last width band (limit: that header cell)
        DropBeyond   // longer than the last drop band (limit: that drop cell)
    };
    struct Cell
    {
        Lookup result = Lookup::NoGrid;
        double tradePrice = 0.0;
        QString limit; // the band maximum as written in the file
    };

    // The trade price of the grid cell for a size. Width bands are the header
    // cells after the corner, drop bands the first cell of each data line; a
    // band is the first whose value rounded to a whole millimetre is at least
    // the size. A grid of a single drop line prices every longer drop from
    // it. The corner column holds the drop bands, never a price: a header of
    // the corner alone is no grid, and a corner that reads as a number does
    // not take a size.
    static Cell find(const QStringList &header, const QList<QStringList> &rows, int width, int drop);

    // folder + "/" + each name, or "" when a name taken from order or
    // catalogue data is not one path element (it must not reach outside the
    // catalogue).
    static QString catalogueFile(const QString &folder, const QStringList &names);
};
