vela_quick_test(${test_name} QML panels SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp panelharness.h panelharness.cpp)
