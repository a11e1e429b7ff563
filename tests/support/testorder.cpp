/*
 * Builds an order without the capture screen: addItem fills an item's fields directly and appends
 * it to the order's model, and addOption attaches an option to it. Neither calls processOrderItem,
 * so process comes last, once the options are in place.
 */
#include "testorder.h"

#include "optiongroup.h"
#include "qqmlobjectlistmodel.h"
#include "velaorder.h"
#include "velaorderitem.h"

#include <QCoreApplication>
#include <QEvent>

TestOrder::TestOrder()
    : m_modelParent(std::make_unique<QObject>())
    , m_order(std::make_unique<VelaOrder>())
{
    m_order->createModels(nullptr, m_modelParent.get());
}

TestOrder::~TestOrder()
{
    m_order.reset();
    m_modelParent.reset();
    // Carries out any deleteLater calls still pending from the two resets, since no event loop
    // need be running to do so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

VelaOrderItem *TestOrder::addItem(const QString &product, const QString &supplier, const QString &range,
                                  const QString &colour, int width, int drop)
{
    auto *item = new VelaOrderItem(m_order.get());
    item->set_room(QStringLiteral("Lounge"));
    item->set_bl_catalogue(QStringLiteral("Local"));
    item->set_bl_product(product);
    item->set_bl_supplier(supplier);
    item->set_bl_range(range);
    item->set_bl_color(colour);
    item->set_bl_width(width);
    item->set_bl_drop(drop);
    item->set_bl_fixheight(2100);
    item->set_bl_measureType(QStringLiteral("Recess"));
    item->set_bl_controls(QStringLiteral("Chain Left"));
    item->set_bl_multiple(1);
    m_order->orderItemsModel()->append(item);
    m_order->setCurrentOrderItem(item);
    return item;
}

OptionGroup *TestOrder::addOption(VelaOrderItem *item, const QString &group, const QString &description, bool multi,
                                  int multiple)
{
    auto *g = new OptionGroup(item);
    g->set_optionGroup(group);
    // The choices are an empty entry and the given one, so the description set next is in the
    // list.
    g->update_descList({QString(), description});
    g->set_description(description);
    g->update_isMulti(multi);
    g->set_multiple(multiple);
    item->appendOptionGroup(g);
    return g;
}

void TestOrder::process(VelaOrderItem *item)
{
    // processOrderItem is given no item, so the one meant has to be current first.
    m_order->setCurrentOrderItem(item);
    m_order->processOrderItem(true);
}
