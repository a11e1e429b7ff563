#include "customerpagetools.h"

// The customer page, its appointment dialog and the complete page with its
// document in the real window system with the real web view (WebEngine):
// pictures kept in the build folder for a person to look at.
int main(int argc, char **argv)
{
    CustomerPagesSetup setup(true);
    return runWindowTests(argc, argv, "qmlcustomerscreens", QUICK_TEST_SOURCE_DIR, true, &setup);
}
