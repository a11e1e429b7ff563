add_dependencies(${test_name} velamobile)
target_compile_definitions(${test_name} PRIVATE VELA_APP_PATH="$<TARGET_FILE:velamobile>")
