vela_quick_test(${test_name} QML capturelogic)
vela_quick_test_in_language(${test_name} french fr_FR.UTF-8)
