/*
 * Looks up suppliers by row, checking the range first.
 */
#include "tradesuppliers.h"

#include "qqmlobjectlistmodel.h"
#include "supplieritem.h"

TradeSuppliers::TradeSuppliers(QObject *parent) : QObject(parent) {}

SupplierItem *TradeSuppliers::getSupplierItem(int index) const
{
    if (!m_supplierItems || index < 0 || index >= m_supplierItems->count())
        return nullptr;
    // The cast gives null for an object of another type.
    return qobject_cast<SupplierItem *>(m_supplierItems->get(index));
}
