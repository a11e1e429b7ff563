# What the Qt Quick tests' own tst_<name>.cmake scripts share: the harness
# sources of tests/qml, the QML folder and the screenshot folder the test
# reads, and its run environment.
#
#   vela_quick_test(<test> QML <folder of tests/qml>
#                   [SOURCES <files of tests/qml>...]
#                   [SHOTS <folder below the build folder>]
#                   [XVFB [UNIVERSAL_STYLE]])
#
# Offscreen by default, drawn by Qt Quick's software renderer. XVFB runs in the real window system
# with the real web view: the harness starts xvfb-run for the display, and
# WebEngine's sandbox cannot start as root or in a container.
function(vela_quick_test test)
    cmake_parse_arguments(PARSE_ARGV 1 arg "XVFB;UNIVERSAL_STYLE" "QML;SHOTS" "SOURCES")
    if(arg_SOURCES)
        list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/qml/)
        target_sources(${test} PRIVATE ${arg_SOURCES})
    endif()
    set(definitions QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml/${arg_QML}")
    if(arg_SHOTS)
        list(APPEND definitions VELA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/${arg_SHOTS}")
    endif()
    target_compile_definitions(${test} PRIVATE ${definitions})
    if(arg_XVFB)
        set(environment "TZ=Europe/London;LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
        if(arg_UNIVERSAL_STYLE)
            string(APPEND environment ";QT_QUICK_CONTROLS_STYLE=Universal")
        endif()
    else()
        set(environment "${VELA_TEST_ENV};QT_QUICK_BACKEND=software")
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# A second run of an offscreen Qt Quick test, as <test>_<name>, on a computer
# set to another language, for example one that writes "1,5" for one and a
# half: the windows still read and write figures and dates as the documents do.
#
#   vela_quick_test_in_language(<test> <name> <locale>)
function(vela_quick_test_in_language test name locale)
    get_test_property(${test} ENVIRONMENT environment)
    string(REPLACE "=C.UTF-8" "=${locale}" environment "${environment}")
    add_test(NAME ${test}_${name} COMMAND ${test})
    set_tests_properties(${test}_${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${VELA_TEST_TIMEOUT})
endfunction()
