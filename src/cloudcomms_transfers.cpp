#include "cloudcomms.h"

#include <QDebug>

// Orders sent to this user by other users of the account. Until the
// receiving side is in place nothing is fetched.

void CloudComms::getTransfers()
{
    qInfo() << "getTransfers: receiving transfers is not available";
}
