vela_quick_test(${test_name} QML panelscreens SHOTS screenshots XVFB
    SOURCES windowharness.h windowharness.cpp panelharness.h panelharness.cpp)
