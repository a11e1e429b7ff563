vela_quick_test(${test_name} QML orderslist SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp orderslistharness.h orderslistharness.cpp)
