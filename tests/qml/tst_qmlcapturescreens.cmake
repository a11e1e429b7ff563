target_sources(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qml/capturetools.h)
target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/capturescreens"
    VELA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/capture")
# The real web view needs a display and WebEngine; xvfb-run gives the
# display. WebEngine's sandbox cannot start as root or in a container.
set_tests_properties(${test_name} PROPERTIES
    ENVIRONMENT "TZ=Europe/London;LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
