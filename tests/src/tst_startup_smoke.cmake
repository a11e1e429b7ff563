add_dependencies(${test_name} velamobile)
target_compile_definitions(${test_name} PRIVATE VELA_APP_PATH="$<TARGET_FILE:velamobile>")
# A first start shows the release notes in the web engine, whose sandbox
# cannot start as root or in a container.
set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${VELA_TEST_ENV};QTWEBENGINE_DISABLE_SANDBOX=1")
