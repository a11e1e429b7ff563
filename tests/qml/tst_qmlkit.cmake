vela_quick_test(${test_name} QML kit)

# The same controls in the real window system with the real web view: an X
# server of its own, and WebEngine without its sandbox (which needs
# privileges a test run has not got). The window's picture is left in the
# build folder as tests/kit_gallery.png.
add_executable(kitgallery ${CMAKE_CURRENT_SOURCE_DIR}/qml/gallery/kitgallery.cpp)
target_link_libraries(kitgallery PRIVATE velatestsupport)
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME tst_kitgallery COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:kitgallery>)
set_tests_properties(tst_kitgallery PROPERTIES TIMEOUT 300
    ENVIRONMENT "TZ=Europe/London;LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;QT_QUICK_CONTROLS_STYLE=Universal")
