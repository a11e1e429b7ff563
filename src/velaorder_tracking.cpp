// The order-tracking service's view of the open order.

#include "velaorder.h"

// The tracking service's event record of this order. The look-up goes
// through the cloud job object; until that exists there is no record.
QJsonObject VelaOrder::fetchEventInfo()
{
    return QJsonObject();
}
