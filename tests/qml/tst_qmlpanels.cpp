#include "panelharness.h"

// The window's panels offscreen, with the WebView stub: the editor of
// manually added products from the settings page, the laser-measure popup
// over a simulated meter, the release notes and the update offer, and the
// advertisement panel on the Home page; with their rules as tables.
int main(int argc, char **argv)
{
    PanelTestSetup setup;
    return runWindowTests(argc, argv, "qmlpanels", QUICK_TEST_SOURCE_DIR, false, &setup);
}
