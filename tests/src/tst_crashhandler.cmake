add_executable(crashchild ${CMAKE_CURRENT_SOURCE_DIR}/src/crashchild.cpp)
target_link_libraries(crashchild PRIVATE velacore)
add_dependencies(${test_name} crashchild)
target_compile_definitions(${test_name} PRIVATE CRASH_CHILD="$<TARGET_FILE:crashchild>")
