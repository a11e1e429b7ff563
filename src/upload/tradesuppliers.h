#pragma once

#include "qmlproperty.h"

#include <QObject>
#include <QString>

class QQmlObjectListModelBase;
class SupplierItem;

// The business's supplier accounts as a list for screens.
class TradeSuppliers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase *supplierItems READ supplierItems NOTIFY supplierItemsChanged)
    VELA_READONLY_PROPERTY(QString, error)
public:
    explicit TradeSuppliers(QObject *parent = nullptr);

    QQmlObjectListModelBase *supplierItems() const { return m_supplierItems; }

    // The supplier at that row of the list; null outside it.
    Q_INVOKABLE SupplierItem *getSupplierItem(int index) const;

signals:
    void supplierItemsChanged();

private:
    QQmlObjectListModelBase *m_supplierItems = nullptr;
};
