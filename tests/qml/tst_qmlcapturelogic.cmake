target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/capturelogic")
set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${VELA_TEST_ENV};QT_QUICK_BACKEND=software")
