vela_quick_test(${test_name} QML orderslistshots SHOTS screenshots XVFB UNIVERSAL_STYLE
    SOURCES windowharness.h windowharness.cpp orderslistharness.h orderslistharness.cpp)
