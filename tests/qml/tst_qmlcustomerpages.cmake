vela_quick_test(${test_name} QML customerpages SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp customerpagetools.h customerpagetools.cpp)
