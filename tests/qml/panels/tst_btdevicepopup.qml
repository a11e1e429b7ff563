import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The laser-measure popup of the toolbar's "Bluetooth" button, over the
// link published as btdevice, whose meter here is a simulated one reached
// through the same backend calls as the machine's Bluetooth stack.
WindowCase {
    name: "BtDevicePopup"

    readonly property string meterAddress: "00:11:22:33:44:55"

    function initTestCase() {
        panelTools.addMeter("DISTO D2", meterAddress)
    }

    function init() {
        freshSettings(true)
        createWindow()
        compare(state(), "Home")
    }

    function cleanup() {
        // The link outlives the window; each test starts with no meter
        // connected, once a scan or connection begun has ended.
        tryVerify(function () { return [0, 2, 5].indexOf(btdevice.state) >= 0 }, 5000, "link settled")
        if (btdevice.state === 5) {
            btdevice.disconnectFromDevice()
            tryVerify(function () { return btdevice.state === 2 }, 5000, "disconnected")
        }
        btdevice.clearMeasures()
        destroyWindow()
    }

    // A control of the popup shown now: a closed one may still wait to be
    // freed.
    function inPopup(name) {
        return findIn(find("bluetoothLoader").item, name)
    }

    function logLines() {
        var t = inPopup("btLog").text
        return t === "" ? [] : t.split("\n")
    }

    function openPopup() {
        click("bluetoothButton")
        var loader = find("bluetoothLoader")
        verify(loader.active)
        var popup = loader.item
        verify(popup)
        compare(popup.objectName, "btDevicePopup")
        tryCompare(popup, "opened", true)
        return popup
    }

    function connected() {
        tryVerify(function () { return btdevice.state === 5 && btdevice.message === "Device Ready" }, 5000, "meter ready")
    }

    function test_toolbarButtonOpensThePopupNearTheTopCentred() {
        var b = find("bluetoothButton")
        verify(b.visible, "shown while the link exists")
        compare(b.text, "Bluetooth")
        var popup = openPopup()
        compare(popup.width, 360)
        compare(popup.height, popup.width)
        // Near the top, below the toolbar, whose buttons it would cover.
        compare(popup.y, find("toolBar").height + 10)
        compare(popup.x, Math.round((win.width - popup.width) / 2))
        verify(popup.modal)
        compare(find("btTitle").text, "Connect to a Leica laser distance meter")
    }

    function test_narrowWindowNarrowsThePopup() {
        win.width = 400
        var popup = openPopup()
        verify(popup.width <= 360)
        compare(popup.width, Math.min(popup.parent.width, 360))
        compare(popup.height, popup.width)
    }

    function test_openingScansAndConnects() {
        openPopup()
        connected()
        tryCompare(inPopup("btLog"), "text",
                   ["Scanning for devices ...", "Device added: DISTO D2", "Connecting to device...", "Connected!",
                    "Device Ready"].join("\n"))
        compare(find("btDeviceName").text, "DISTO D2")
        compare(String(find("btDeviceName").color), "#008000", "green while ready")
        var row = find("btConnectButton")
        compare(row.text, "Disconnect")
        verify(row.enabled)
        verify(find("btScanButton").enabled)
        verify(!find("btBusy").running)
    }

    function test_readingsAreLogged() {
        openPopup()
        connected()
        panelTools.reading(1.0)
        panelTools.reading(2.5006)
        tryCompare(btdevice, "measures", ["1000", "2501"])
        var lines = logLines()
        compare(lines.slice(-2), ["distance=1000", "distance=2501"])
    }

    function test_disconnectEmptiesTheList() {
        openPopup()
        connected()
        verify(find("btDeviceList").count === 1)
        click("btConnectButton")
        tryCompare(find("btDeviceList"), "count", 0)
        tryCompare(btdevice, "state", 2)
        compare(logLines().slice(-1), ["Disconnected"])
    }

    function test_connectFromTheList() {
        openPopup()
        connected()
        panelTools.dropLink()
        tryCompare(btdevice, "state", 2)
        var row = find("btConnectButton")
        tryCompare(row, "text", "Connect...")
        verify(row.enabled)
        compare(String(find("btDeviceName").color), "#cccccc", "greyed while not connected")
        mouseClick(row)
        connected()
        compare(panelTools.linkAddresses().slice(-1), [meterAddress])
        var lines = logLines()
        compare(lines.slice(lines.lastIndexOf("Disconnected") + 1), ["Connecting to device...", "Connected!", "Device Ready"])
    }

    function test_scanWhileReadyChecksTheMeter() {
        openPopup()
        connected()
        click("btScanButton")
        tryVerify(function () { return logLines().slice(-2).join("|") === "Checking device...|Device Ready" })
    }

    function test_closingUnloadsAndReopeningStartsAFreshLog_data() {
        return [
            { tag: "close button", key: false },
            { tag: "escape", key: true }
        ]
    }
    function test_closingUnloadsAndReopeningStartsAFreshLog(d) {
        var popup = openPopup()
        connected()
        if (d.key)
            keyClick(Qt.Key_Escape)
        else
            click("btCloseButton")
        tryVerify(function () { return !find("bluetoothLoader").active }, 2000, "unloaded")
        compare(btdevice.state, 5, "the meter stays connected for the capture page")
        openPopup()
        tryVerify(function () { return logLines().join("|") === "Checking device...|Device Ready" }, 5000,
                  "only this showing's messages")
    }

    function test_webViewHiddenWhileOpen() {
        win.weburl = "https://example.org/help"
        win.mainPage.state = "WebPage"
        var view = find("webViewLoader")
        tryCompare(view, "visible", true)
        openPopup()
        compare(view.visible, false, "a native view would cover the popup")
        click("btCloseButton")
        tryCompare(view, "visible", true)
    }
}
