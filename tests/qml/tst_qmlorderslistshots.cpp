#include "orderslistharness.h"

// Pictures of the orders page for a person to look at, in the real window
// system with the real web view (under xvfb-run): a day of orders, the
// information popup, the e-mail dialog and a document in the page's cover.
// They are kept in the build folder (screenshots/).
int main(int argc, char **argv)
{
    OrdersListSetup setup(true);
    return runWindowTests(argc, argv, "qmlorderslistshots", QUICK_TEST_SOURCE_DIR, true, &setup);
}
