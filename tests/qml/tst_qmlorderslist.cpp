#include "orderslistharness.h"

// The orders page in the window as AppWindow builds it, offscreen, with
// the WebView stub: its lists over saved orders in every state, the row
// menu's actions and the files they leave, and posting from the page
// against the loopback mail service and object store.
int main(int argc, char **argv)
{
    OrdersListSetup setup;
    return runWindowTests(argc, argv, "qmlorderslist", QUICK_TEST_SOURCE_DIR, false, &setup);
}
