vela_quick_test(${test_name} QML screens SHOTS screenshots XVFB SOURCES windowharness.h windowharness.cpp)
