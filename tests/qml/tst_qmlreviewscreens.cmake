vela_quick_test(${test_name} QML reviewscreens SHOTS screenshots/${test_name} XVFB UNIVERSAL_STYLE
    SOURCES windowharness.h windowharness.cpp reviewsetup.h reviewsetup.cpp)
