target_sources(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/windowharness.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qml/reviewsetup.h
    ${CMAKE_CURRENT_SOURCE_DIR}/qml/reviewsetup.cpp)
target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/review"
    VELA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/${test_name}")
set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${VELA_TEST_ENV};QT_QUICK_BACKEND=software")
# The signature page again on a display scaled as a user's scale setting
# scales it (start-up hands the setting on as QT_SCALE_FACTOR): the stored
# signature is still 240 x 80 pixels.
add_test(NAME tst_qmlreview_scaled COMMAND ${test_name} -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/review/tst_signature.qml)
set_tests_properties(tst_qmlreview_scaled PROPERTIES
    ENVIRONMENT "${VELA_TEST_ENV};QT_QUICK_BACKEND=software;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
