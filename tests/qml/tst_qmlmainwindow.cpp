#include "windowharness.h"

// The main window as AppWindow builds it, offscreen, with the WebView stub:
// navigation, the Home page's periodic cloud work, the window's dialogs and
// its geometry.
int main(int argc, char **argv)
{
    return runWindowTests(argc, argv, "qmlmainwindow", QUICK_TEST_SOURCE_DIR, false);
}
