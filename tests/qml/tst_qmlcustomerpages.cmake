vela_quick_test(${test_name} QML customerpages SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp customerpagetools.h customerpagetools.cpp)
vela_quick_test_in_language(${test_name} french fr_FR.UTF-8)
