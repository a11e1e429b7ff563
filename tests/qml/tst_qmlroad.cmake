vela_quick_test(${test_name} QML road SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp capturetools.h customerpagetools.h customerpagetools.cpp
            reviewsetup.h reviewsetup.cpp roadsetup.h roadsetup.cpp)
