add_executable(singleinstancechild ${CMAKE_CURRENT_SOURCE_DIR}/singleapplication/singleinstancechild.cpp)
target_link_libraries(singleinstancechild PRIVATE velacore)
add_dependencies(${test_name} singleinstancechild)
target_compile_definitions(${test_name} PRIVATE SINGLE_INSTANCE_CHILD="$<TARGET_FILE:singleinstancechild>")
# The single-instance block's key comes from the inode of a key file in the
# temporary folder (System V keeps only its low bits), so instances started
# by tests running side by side, each in a temporary folder of its own, can
# still meet in one block: tests that start instances run one at a time.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK single_instance_block)
