#pragma once

class VelaOrder;

// The VAT percents that an order's prices and documents use. They differ
// on purpose, and each is written here once:
// - the items are priced, and their prices hold VAT, at the rate the order
//   recorded (pricedPercent), so the customer document takes VAT out of
//   them at that same rate;
// - the customer document's VAT breakdown and the CSV export's Ex-VAT and
//   VAT columns split the total at the current rate (currentPercent);
// - the worksheet's price totals split it only while the account is VAT
//   registered (worksheetPercent).
// A zero-rated order has no VAT in any of them.
class OrderVat
{
public:
    OrderVat() = delete;

    // The order document's "vatRate" when it reads as a number, else the
    // current rate (setting vr_d).
    static double pricedPercent(const VelaOrder &order);
    // The current rate (setting vr_d).
    static double currentPercent(const VelaOrder &order);
    // The current rate while the setting vr_b (VAT registered) is on, else 0.
    static double worksheetPercent(const VelaOrder &order);
};
