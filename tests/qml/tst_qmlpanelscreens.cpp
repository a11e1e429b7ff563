#include "panelharness.h"

// The window's panels in the real window system with the real web view
// (WebEngine), run under xvfb-run: pictures of the editor of manually added
// products, the laser-measure popup with a meter connected and two
// readings, and the Home page with an advertisement, kept in the build
// folder for a person to look at.
int main(int argc, char **argv)
{
    PanelTestSetup setup(true);
    return runWindowTests(argc, argv, "qmlpanelscreens", QUICK_TEST_SOURCE_DIR, true, &setup);
}
