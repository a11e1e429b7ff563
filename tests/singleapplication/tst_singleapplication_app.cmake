add_dependencies(${test_name} velamobile)
target_compile_definitions(${test_name} PRIVATE VELA_APP_PATH="$<TARGET_FILE:velamobile>")
# A first start shows the release notes in the web engine, whose sandbox
# cannot start as root or in a container.
set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${VELA_TEST_ENV};QTWEBENGINE_DISABLE_SANDBOX=1")
# The single-instance block's key comes from the inode of a key file in the
# temporary folder (System V keeps only its low bits), so instances started
# by tests running side by side, each in a temporary folder of its own, can
# still meet in one block: tests that start instances run one at a time.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK single_instance_block)
