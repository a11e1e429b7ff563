#include "roadsetup.h"

// One order's whole road in the window AppWindow builds, offscreen, driven
// with the mouse and the keyboard over the catalogue fixture: Home, the
// customer, two rooms of measured items with their extras, the review with
// discount and deposit, the signature and the complete page, up to the
// file queued for sending and its customer document.
int main(int argc, char **argv)
{
    RoadSetup setup(false);
    return runWindowTests(argc, argv, "qmlroad", QUICK_TEST_SOURCE_DIR, false, &setup);
}
