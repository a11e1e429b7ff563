// Item processing and the warning rules of the open order.

#include "velaorder.h"

#include <QDebug>

// Prices the current item and sets its warnings. Pricing comes with the
// catalogue price grids; the numbering of the rooms' items already applies.
void VelaOrder::processOrderItem(bool force)
{
    Q_UNUSED(force)
    setItemRoomIndexes();
    if (!_currentOrderItem) {
        qCritical() << "processOrderItem null _currentOrderItem";
        return;
    }
}
