import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Every control the window shows in each of its states and over each of
// its dialogs can be found by name and is named for a screen reader.
WindowCase {
    name: "ControlNames"

    function init() {
        freshSettings(true)
        cloudRecorder.clearCalls()
        _myOrder.clear(true)
    }

    function cleanup() {
        destroyWindow()
    }

    function test_everyControlIsNamed_data() {
        return [
            { tag: "Home" },
            { tag: "settings page", state: "SettingsState" },
            { tag: "customer page", order: true, state: "Customer" },
            { tag: "capture page", order: true, state: "Capture" },
            { tag: "review page", order: true, state: "Review" },
            { tag: "complete page", order: true, state: "Complete" },
            { tag: "saved orders", state: "SavedOrders" },
            { tag: "web page", state: "WebPage" },
            { tag: "laser measure", open: "bluetoothButton", popup: "btDevicePopup" },
            { tag: "new data", announce: 1, popup: "newDataDialog" },
            { tag: "update", version: true, popup: "updatePopup" },
            { tag: "error", error: true, popup: "errorPopup" },
            { tag: "restore question", state: "SettingsState", open: "restoreLink", popup: "restoreConfirm" },
            { tag: "send logs", state: "SettingsState", open: "sendLogsLink", popup: "sendLogsDialog" },
            { tag: "quick fixes", state: "SettingsState", open: "quickFixesLink", popup: "quickFixPopup" },
            { tag: "privacy policy", state: "SettingsState", open: "privacyLink", loader: "settingsWebLoader" },
            { tag: "products editor", state: "SettingsState", open: "productsLink", loader: "productsLoader" }
        ]
    }
    function test_everyControlIsNamed(d) {
        createWindow()
        if (d.order) {
            click("newOrderButton")
            _myOrder.addBlind("Kitchen")
        }
        if (d.state)
            win.mainPage.state = d.state
        if (d.open)
            click(d.open)
        if (d.announce)
            cloudRecorder.announceNewData(d.announce)
        if (d.version)
            cloudRecorder.announceVersion([true, false, "A new version (4.2.0) is available."])
        if (d.error)
            find("errorPopup").show("Cannot do that")
        if (d.loader) {
            var loader = find(d.loader)
            tryVerify(function () { return loader.item !== null })
            compare(testTools.unnamedControls(loader.item), [])
        }
        if (d.popup) {
            var popup = find(d.popup)
            tryCompare(popup, "opened", true)
            compare(testTools.unnamedControls(popup), [])
        }
        compare(testTools.unnamedControls(win), [])
    }
}
