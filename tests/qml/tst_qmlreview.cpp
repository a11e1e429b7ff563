#include "reviewsetup.h"

// The review and signature pages in the window AppWindow builds, offscreen,
// on the real order object, pricing and documents over the catalogue
// fixture: the money grid, include boxes, sort, margins, leaving the page
// and the signature; and the page's rules as tables.
int main(int argc, char **argv)
{
    ReviewTestSetup setup;
    return runWindowTests(argc, argv, "qmlreview", QUICK_TEST_SOURCE_DIR, false, &setup);
}
