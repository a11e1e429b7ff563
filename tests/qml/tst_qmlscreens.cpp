#include "windowharness.h"

// The real window with the real web view (WebEngine), run under xvfb-run:
// pictures of Home, the settings page and a log in the web page state,
// kept in the build folder for a person to look at.
int main(int argc, char **argv)
{
    return runWindowTests(argc, argv, "qmlscreens", QUICK_TEST_SOURCE_DIR, true);
}
