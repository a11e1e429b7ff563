#include "orderqmlsetup.h"

#include <QtQuickTest>

// The capture page's and the price calculator's rules as tables, offscreen.
// The order object is there for the inch conversions the size rules use.
QUICK_TEST_MAIN_WITH_SETUP(qmlcapturelogic, OrderQmlSetup)
