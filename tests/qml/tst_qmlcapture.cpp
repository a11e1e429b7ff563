#include "capturetools.h"

// The capture page, the options list and the price calculator in the main
// window as AppWindow builds it, offscreen with the WebView stub, on the
// real order object over the fixture catalogue.
int main(int argc, char **argv)
{
    CaptureSetup setup(false);
    return runWindowTests(argc, argv, "qmlcapture", QUICK_TEST_SOURCE_DIR, false, &setup);
}
