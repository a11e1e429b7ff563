target_sources(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qml/capturetools.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/customerpagetools.h ${CMAKE_CURRENT_SOURCE_DIR}/qml/customerpagetools.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/reviewsetup.h ${CMAKE_CURRENT_SOURCE_DIR}/qml/reviewsetup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/roadsetup.h ${CMAKE_CURRENT_SOURCE_DIR}/qml/roadsetup.cpp)
target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/road"
    VELA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/${test_name}")
# The real window system comes from xvfb-run (the harness starts it);
# WebEngine's sandbox cannot start as root or in a container.
set_tests_properties(${test_name} PROPERTIES
    ENVIRONMENT "TZ=Europe/London;LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;QT_QUICK_CONTROLS_STYLE=Universal")
