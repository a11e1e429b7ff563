#include "pricegrid.h"

#include "utils.h"

#include <algorithm>
#include <cmath>

double PriceGrid::toCents(double value)
{
    // Every price and option of a re-priced order goes through here several
    // times, and the text round trip costs more than the pricing around it.
    // Away from a halfway case the text "x.yz" is the cent nearest the value,
    // and the double nearest that cent is the cent count divided by 100 (the
    // division rounds correctly); near a halfway case, for large values and
    // for zero (whose sign the text keeps) the text decides. That is the
    // plain number text, not Utils::moneyText: a value keeps its sign of
    // zero, only a written amount drops the "-".
    const double cents = value * 100.0;
    if (value != 0 && std::fabs(cents) < 1073741824.0) {
        const double whole = std::floor(std::fabs(cents));
        if (std::fabs(std::fabs(cents) - whole - 0.5) > 1e-6)
            return std::round(cents) / 100.0;
    }
    return QString::number(value, 'f', 2).toDouble();
}

double PriceGrid::roundPrice(double value, bool doRound, bool roundDown, bool round00)
{
    // Tiny amounts (and credits) are left as they are: rounding them up would
    // turn a free option into a .99 charge.
    if (!doRound || value < 0.008)
        return value;
    double r = std::floor(toCents(value));
    if (!roundDown)
        r += 1.0;
    if (!round00)
        r -= 0.01;
    return std::max(r, 0.0);
}

double PriceGrid::roundPrice(double value, const QVariantMap &calc)
{
    return roundPrice(value, calc.value(QStringLiteral("doRound")).toBool(),
                      calc.value(QStringLiteral("roundDown")).toBool(), calc.value(QStringLiteral("round00")).toBool());
}

double PriceGrid::chargedPrice(double value, const QVariantMap &calc)
{
    double price = toCents(roundPrice(value, calc));
    if (calc.value(QStringLiteral("roundTwice")).toBool())
        price = toCents(roundPrice(price, calc));
    return price;
}

double PriceGrid::vatFactor(const QVariantMap &calc)
{
    return calc.value(QStringLiteral("applyVat")).toBool() ? 1.0 + Utils::figure(calc.value(QStringLiteral("vatRate"))) / 100.0
                                                           : 1.0;
}

double PriceGrid::sellingPrice(double tradePrice, const QVariantMap &calc)
{
    // The map may come from an order file written elsewhere, as text.
    const double tradeDisc = Utils::figure(calc.value(QStringLiteral("tradeDisc")));
    const double markup = Utils::figure(calc.value(QStringLiteral("markup")));
    const bool applyVat = calc.value(QStringLiteral("applyVat")).toBool();
    const double vatRate = Utils::figure(calc.value(QStringLiteral("vatRate")));
    return (1.0 + markup / 100.0) * (1.0 - tradeDisc / 100.0) * (1.0 + (applyVat ? vatRate / 100.0 : 0.0))
           * tradePrice;
}

bool PriceGrid::isPerSquareMetre(const QStringList &header, const QList<QStringList> &rows, bool forGroup)
{
    return header.size() <= 3 && rows.size() == 1 && !forGroup;
}

void PriceGrid::minimumSize(const QStringList &header, int *minWidth, int *minDrop)
{
    *minWidth = 0;
    *minDrop = 0;
    if (header.size() <= 2)
        return;
    const QString &size = header.at(2);
    const int x = size.indexOf(QLatin1Char('x'));
    if (x < 0)
        return;
    *minWidth = size.left(x).toInt();
    const int next = size.indexOf(QLatin1Char('x'), x + 1);
    *minDrop = (next < 0 ? size.mid(x + 1) : size.mid(x + 1, next - x - 1)).toInt();
}

namespace {

// A band maximum compared as whole millimetres (halves away from zero), so
// a band written 999.6 covers a 1000 mm item.
double bandValue(const QString &cell)
{
    return std::round(Utils::figure(cell));
}

} // namespace

PriceGrid::Cell PriceGrid::find(const QStringList &header, const QList<QStringList> &rows, int width, int drop)
{
    Cell cell;
    if (header.size() < 2 || rows.isEmpty())
        return cell;

    int i = 1;
    while (i < header.size() && bandValue(header.at(i)) < width)
        ++i;
    if (i == header.size()) {
        cell.result = Lookup::WidthBeyond;
        cell.limit = header.last();
        return cell;
    }

    int j = 0;
    while (j < rows.size() && bandValue(rows.at(j).value(0)) < drop)
        ++j;
    if (j == rows.size()) {
        j = rows.size() - 1;
        if (rows.size() > 1) {
            cell.result = Lookup::DropBeyond;
            cell.limit = rows.last().value(0);
            return cell;
        }
    }

    cell.result = Lookup::Found;
    cell.tradePrice = Utils::figure(rows.at(j).value(i));
    return cell;
}

QString PriceGrid::catalogueFile(const QString &folder, const QStringList &names)
{
    int size = folder.size();
    for (const QString &n : names) {
        if (!Utils::isSafePathElement(n))
            return QString();
        size += n.size() + 1;
    }
    QString path;
    path.reserve(size);
    path += folder;
    for (const QString &n : names) {
        path += QLatin1Char('/');
        path += n;
    }
    return path;
}
