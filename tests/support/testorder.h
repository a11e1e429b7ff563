#pragma once

#include <memory>

#include <QString>

class OptionGroup;
class QObject;
class VelaOrder;
class VelaOrderItem;

// An open order with its item and combo models, as start-up makes them (no
// QML engine), and the owner of its item lists; both go together, order
// first. Items are made the way the capture screen leaves them (catalogue
// choice, sizes, measure and control types) and processed through the
// order's own methods.
class TestOrder
{
public:
    TestOrder();
    ~TestOrder();
    TestOrder(const TestOrder &) = delete;
    TestOrder &operator=(const TestOrder &) = delete;

    VelaOrder *get() const { return m_order.get(); }
    VelaOrder *operator->() const { return m_order.get(); }
    VelaOrder &operator*() const { return *m_order; }

    // An item of the "Local" catalogue in room Lounge, made current.
    VelaOrderItem *addItem(const QString &product, const QString &supplier, const QString &range,
                           const QString &colour, int width, int drop);
    // An option group as the catalogue loads it, with its choice made.
    static OptionGroup *addOption(VelaOrderItem *item, const QString &group, const QString &description,
                                  bool multi = false, int multiple = 1);
    // Processes the item as the capture screen does after a change.
    void process(VelaOrderItem *item);

private:
    std::unique_ptr<QObject> m_modelParent;
    std::unique_ptr<VelaOrder> m_order;
};
