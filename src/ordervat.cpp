/*
 * Picks the VAT percent for each use of an order, testing zero rating before any rate is read.
 */
#include "ordervat.h"

#include "settings.h"
#include "utils.h"
#include "velaorder.h"

double OrderVat::pricedPercent(const VelaOrder &order)
{
    if (order.zeroVat())
        return 0.0;
    bool stored = false;
    // A stored rate of 0 is still used: the flag decides, not the value.
    const double rate = Utils::jsonDouble(order.json().value(QStringLiteral("vatRate")), &stored);
    return stored ? rate : Settings::vatPercent();
}

double OrderVat::currentPercent(const VelaOrder &order)
{
    return order.zeroVat() ? 0.0 : Settings::vatPercent();
}

double OrderVat::worksheetPercent(const VelaOrder &order)
{
    return Settings::boolValue(QStringLiteral("vr_b"), false) ? currentPercent(order) : 0.0;
}
