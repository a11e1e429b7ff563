add_executable(singleinstancechild ${CMAKE_CURRENT_SOURCE_DIR}/singleapplication/singleinstancechild.cpp)
target_link_libraries(singleinstancechild PRIVATE velacore)
add_dependencies(${test_name} singleinstancechild)
target_compile_definitions(${test_name} PRIVATE SINGLE_INSTANCE_CHILD="$<TARGET_FILE:singleinstancechild>")
