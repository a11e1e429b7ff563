# Writes a Qt resource file holding every file below qml/, CustomStyles/ and
# Images/ under its path in the source tree; qml/main.qml is also published
# as qrc:/main.qml, the window the application loads at start.
function(vela_generate_qrc out)
    set(content "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/qml/* ${CMAKE_SOURCE_DIR}/CustomStyles/* ${CMAKE_SOURCE_DIR}/Images/*)
    list(SORT files)
    foreach(f ${files})
        if(f STREQUAL "qml/main.qml")
            string(APPEND content "  <file alias=\"main.qml\">${CMAKE_SOURCE_DIR}/${f}</file>\n")
        endif()
        string(APPEND content "  <file alias=\"${f}\">${CMAKE_SOURCE_DIR}/${f}</file>\n")
    endforeach()
    string(APPEND content "</qresource>\n</RCC>\n")
    if(EXISTS ${out})
        file(READ ${out} old)
    endif()
    if(NOT "${old}" STREQUAL "${content}")
        file(WRITE ${out} "${content}")
    endif()
endfunction()
