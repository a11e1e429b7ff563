#pragma once

// Items made as the capture page makes them: a new item in its room, its
// sizes, then product, supplier, range and colour chosen from the order's
// own lists and the options picked, each step through the order's selection
// chain and pricing. Used by the screen tests and the review benchmark over
// the catalogue fixture (tests/data/catalogue) in the data folder.

#include "comboboxmodel.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QString>
#include <QVariantMap>

namespace OrderBuilder {

// Null when a choice is not in the list the order offers.
inline VelaOrderItem *addItem(VelaOrder *order, const QString &room, const QString &product,
                              const QString &supplier, const QString &range, const QString &colour, int width,
                              int drop, const QVariantMap &options = QVariantMap(), int multiple = 1)
{
    order->addBlind(room);
    VelaOrderItem *item = order->currentOrderItem();
    if (!item)
        return nullptr;
    item->set_bl_catalogue(QStringLiteral("Local"));
    item->set_bl_width(width);
    item->set_bl_drop(drop);
    item->set_bl_multiple(multiple);
    const int p = order->productCBModel()->index(product);
    if (p < 0)
        return nullptr;
    order->productSelected(p);
    const struct
    {
        ComboBoxModel *list;
        QString choice;
        void (VelaOrder::*select)(int);
    } steps[] = {{order->supplierCBModel(), supplier, &VelaOrder::supplierSelected},
                 {order->rangeCBModel(), range, &VelaOrder::rangeSelected},
                 {order->colourCBModel(), colour, &VelaOrder::colourSelected}};
    for (const auto &step : steps) {
        const int i = step.list->index(step.choice);
        if (i < 0)
            return nullptr;
        (order->*step.select)(i);
    }
    // What the fitter notes on every window.
    item->set_bl_fixheight(2100);
    item->set_bl_measureType(QStringLiteral("Recess"));
    item->set_bl_controls(QStringLiteral("Chain Left"));
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        order->optionSelected(it.key(), it.value().toString(), -1);
    order->processOrderItem(true);
    return item;
}

} // namespace OrderBuilder
