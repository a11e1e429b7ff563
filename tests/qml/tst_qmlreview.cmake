vela_quick_test(${test_name} QML review SHOTS screenshots/${test_name}
    SOURCES windowharness.h windowharness.cpp reviewsetup.h reviewsetup.cpp)
# The signature page again on a display scaled as a user's scale setting
# scales it (start-up hands the setting on as QT_SCALE_FACTOR): the stored
# signature is still 240 x 80 pixels.
add_test(NAME tst_qmlreview_scaled COMMAND ${test_name} -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/review/tst_signature.qml)
set_tests_properties(tst_qmlreview_scaled PROPERTIES
    ENVIRONMENT "${VELA_TEST_ENV};QT_QUICK_BACKEND=software;QT_SCALE_FACTOR=1.5" TIMEOUT 300)
vela_quick_test_in_language(${test_name} french fr_FR.UTF-8)
