#include "customerpagetools.h"

// The customer page with its appointment dialog and the complete page,
// driven in the window as AppWindow builds it, offscreen with the WebView
// stub, on the real order object, its files and documents.
int main(int argc, char **argv)
{
    CustomerPagesSetup setup(false);
    return runWindowTests(argc, argv, "qmlcustomerpages", QUICK_TEST_SOURCE_DIR, false, &setup);
}
