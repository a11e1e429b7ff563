vela_quick_test(${test_name} QML capturescreens SHOTS screenshots/capture XVFB
    SOURCES windowharness.h windowharness.cpp capturetools.h)
