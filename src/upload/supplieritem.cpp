/*
 * Constructs a supplier record, passing its optional parent to QObject.
 */
#include "supplieritem.h"

SupplierItem::SupplierItem(QObject *parent) : QObject(parent) {}
