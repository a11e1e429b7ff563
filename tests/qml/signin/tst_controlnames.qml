import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Every control of the settings page before a device has an account and
// once it is signed in against the loopback store can be found by name and
// is named for a screen reader.
WindowCase {
    name: "SignInControlNames"

    function init() {
        freshSettings(false)
        store.configure()
        localSettings.remove("regem_s")
        localSettings.remove("userID_s")
        localSettings.remove("busem_s")
        cloudRecorder.clearCalls()
    }

    function cleanup() {
        destroyWindow()
    }

    function test_everyControlIsNamed_data() {
        return [
            { tag: "first start", signIn: false },
            { tag: "signed in", signIn: true }
        ]
    }
    function test_everyControlIsNamed(d) {
        createWindow()
        compare(state(), "SettingsState")
        if (d.signIn) {
            typeInto("emailField", "jo@example.com")
            typeInto("userIdField", "anna")
            click("signInButton")
            compare(find("signInButton").text, "Check for new data...")
        }
        compare(testTools.unnamedControls(win), [])
    }
}
