target_compile_definitions(${test_name} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/customerlogic")
vela_quick_test_in_language(${test_name} french fr_FR.UTF-8)
