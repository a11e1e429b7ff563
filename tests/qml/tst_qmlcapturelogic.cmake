vela_quick_test(${test_name} QML capturelogic)
