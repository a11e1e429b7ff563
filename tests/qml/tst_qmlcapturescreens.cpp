#include "capturetools.h"

// Pictures of the capture page's tabs and of the price calculator over a
// priced item, in the real window with the real web view under xvfb-run,
// kept in the build folder for a person to look at.
int main(int argc, char **argv)
{
    CaptureSetup setup(true);
    return runWindowTests(argc, argv, "qmlcapturescreens", QUICK_TEST_SOURCE_DIR, true, &setup);
}
