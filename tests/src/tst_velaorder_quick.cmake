target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/qml/velaorder")
# Offscreen windows have no OpenGL; the software scene graph draws the same.
set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${VELA_TEST_ENV};QT_QUICK_BACKEND=software")
