#include "reviewsetup.h"

// Pictures of the review page (details and margins of a 3-item order) and
// of the signature page with a signature drawn, in the real window system
// under xvfb-run, kept in the build folder for a person to look at.
int main(int argc, char **argv)
{
    ReviewTestSetup setup(true);
    return runWindowTests(argc, argv, "qmlreviewscreens", QUICK_TEST_SOURCE_DIR, true, &setup);
}
