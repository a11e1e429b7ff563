// The order-tracking service's view of the open order.

#include "velaorder.h"

#include "appglobals.h"
#include "cloudcomms.h"

// The tracking service's event record of this order (appointments and the
// like), looked up through the cloud job object; empty when there is none.
QJsonObject VelaOrder::fetchEventInfo()
{
    if (!AppGlobals::cloudComms)
        return QJsonObject();
    return AppGlobals::cloudComms->getEventInfo(m_staffID, m_kvid);
}
