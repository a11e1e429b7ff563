vela_quick_test(${test_name} QML customerscreens SHOTS screenshots/${test_name} XVFB UNIVERSAL_STYLE
    SOURCES windowharness.h windowharness.cpp customerpagetools.h customerpagetools.cpp)
