#include "cloudcomms.h"

#include <QDebug>

// Order posting. Until posting is in place a step posts nothing.

void CloudComms::_postNextOrder()
{
    if (m_stopPosting)
        return;
    qInfo() << "_postNextOrder: posting is not available";
}
