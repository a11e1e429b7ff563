vela_quick_test(${test_name} QML payments SHOTS screenshots/${test_name} SOURCES windowharness.h windowharness.cpp)
