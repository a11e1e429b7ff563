vela_quick_test(${test_name} QML capture SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp capturetools.h)
vela_quick_test_in_language(${test_name} french fr_FR.UTF-8)
