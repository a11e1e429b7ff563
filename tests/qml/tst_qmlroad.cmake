target_sources(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qml/capturetools.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/customerpagetools.h ${CMAKE_CURRENT_SOURCE_DIR}/qml/customerpagetools.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/reviewsetup.h ${CMAKE_CURRENT_SOURCE_DIR}/qml/reviewsetup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/roadsetup.h ${CMAKE_CURRENT_SOURCE_DIR}/qml/roadsetup.cpp)
target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/road"
    VELA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/${test_name}")
set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${VELA_TEST_ENV};QT_QUICK_BACKEND=software")
