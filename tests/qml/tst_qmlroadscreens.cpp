#include "roadsetup.h"

// The same road in the real window system under xvfb-run, with the real
// web view, stopping on every page for a picture kept in the build folder
// for a person to look at.
int main(int argc, char **argv)
{
    RoadSetup setup(true);
    return runWindowTests(argc, argv, "qmlroadscreens", QUICK_TEST_SOURCE_DIR, true, &setup);
}
