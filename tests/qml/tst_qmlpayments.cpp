#include "orderqmlsetup.h"

#include <QtQuickTest>

// Qt Quick tests of the payments screen's logic, offscreen.
QUICK_TEST_MAIN_WITH_SETUP(qmlpayments, OrderQmlSetup)
