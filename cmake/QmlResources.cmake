# Writes a Qt resource file holding every file below qml/, CustomStyles/ and
# Images/ under its path in the source tree, the control style file
# qtquickcontrols2.conf at the root (where Qt Quick Controls look for it), and
# the icon font as res/fontawesome-webfont.ttf; qml/main.qml is also published
# as qrc:/main.qml, the window the application loads at start.
#
# The icon font is the 4.7 glyph set that the screens' icon codes use, taken
# from Debian's fonts-font-awesome when the resources are compiled.
find_file(VELA_ICON_FONT fontawesome-webfont.ttf
    PATHS /usr/share/fonts-font-awesome/fonts /usr/share/fonts/truetype/font-awesome
    NO_DEFAULT_PATH)
if(NOT VELA_ICON_FONT)
    message(FATAL_ERROR "fontawesome-webfont.ttf not found: install Debian's fonts-font-awesome")
endif()

function(vela_generate_qrc out)
    set(content "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/qml/* ${CMAKE_SOURCE_DIR}/CustomStyles/* ${CMAKE_SOURCE_DIR}/Images/*)
    list(SORT files)
    list(APPEND files qtquickcontrols2.conf)
    foreach(f ${files})
        if(f STREQUAL "qml/main.qml")
            string(APPEND content "  <file alias=\"main.qml\">${CMAKE_SOURCE_DIR}/${f}</file>\n")
        endif()
        string(APPEND content "  <file alias=\"${f}\">${CMAKE_SOURCE_DIR}/${f}</file>\n")
    endforeach()
    string(APPEND content "  <file alias=\"res/fontawesome-webfont.ttf\">${VELA_ICON_FONT}</file>\n")
    string(APPEND content "</qresource>\n</RCC>\n")
    if(EXISTS ${out})
        file(READ ${out} old)
    endif()
    if(NOT "${old}" STREQUAL "${content}")
        file(WRITE ${out} "${content}")
    endif()
endfunction()
