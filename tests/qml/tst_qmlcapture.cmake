vela_quick_test(${test_name} QML capture SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp capturetools.h)
