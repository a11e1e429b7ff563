import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Every control of the window's panels (the advertisement, the laser
// measure with a meter listed, the products editor with names in each row
// and its name dialog, the release notes) can be found by name and is
// named for a screen reader.
WindowCase {
    name: "PanelControlNames"

    function initTestCase() {
        panelTools.addMeter("DISTO D2", "00:11:22:33:44:55")
    }

    function init() {
        freshSettings(true)
        localSettings.remove("disable_ads")
        localSettings.remove("announce")
        localSettings.setValue("prodDB_b", true)
        localSettings.remove("dbmod")
        panelTools.removeProductDb()
        panelTools.setRandom([0])
        verify(panelTools.installAds())
    }

    function cleanup() {
        var dlg = win ? testTools.find(win, "productDbDialog") : null
        if (dlg && dlg.visible)
            dlg.close()
        // The link outlives the window: it is left with no meter connected.
        tryVerify(function () { return [0, 2, 5].indexOf(btdevice.state) >= 0 }, 5000, "link settled")
        if (btdevice.state === 5) {
            btdevice.disconnectFromDevice()
            tryVerify(function () { return btdevice.state === 2 }, 5000, "disconnected")
        }
        btdevice.clearMeasures()
        destroyWindow()
        panelTools.removeAds()
    }

    function test_everyControlIsNamed_data() {
        return [
            { tag: "advertisement", shown: "advertisementLoader" },
            { tag: "laser measure", open: "bluetoothButton", loader: "bluetoothLoader" },
            { tag: "products editor", settings: true, open: "productsLink", loader: "productsLoader" },
            { tag: "products name dialog", settings: true, open: "productsLink", loader: "productsLoader",
              then: "addButton", popup: "productDbDialog" },
            { tag: "release notes", open: "releaseNotesLink", loader: "updateNotifyLoader" }
        ]
    }
    function test_everyControlIsNamed(d) {
        if (d.settings)
            verify(panelTools.runProductSql(
                "CREATE TABLE IF NOT EXISTS Products (prodID INTEGER PRIMARY KEY, product TEXT, supplier TEXT, "
                + "range TEXT, colour TEXT, UNIQUE(product, supplier, range, colour));\n"
                + "INSERT INTO Products (product, supplier, range, colour) VALUES ('Roller', 'Acme', 'Alpha', 'White');\n"))
        createWindow()
        if (d.settings)
            click("settingsButton")
        if (d.open)
            click(d.open)
        if (d.shown) {
            var shown = find(d.shown)
            tryVerify(function () { return shown.item !== null && shown.item.visible })
            compare(testTools.unnamedControls(shown.item), [])
        }
        if (d.loader) {
            var loader = find(d.loader)
            tryVerify(function () { return loader.item !== null })
            if (loader.item.opened !== undefined)
                tryCompare(loader.item, "opened", true)
            if (d.open === "bluetoothButton")
                tryVerify(function () { return btdevice.state === 5 && btdevice.message === "Device Ready" }, 5000,
                          "meter listed and ready")
            compare(testTools.unnamedControls(loader.item), [])
        }
        if (d.then) {
            var b = findIn(find("productDbButtonsProduct"), d.then)
            tryVerify(function () { return b.enabled && b.visible })
            mouseClick(b)
        }
        if (d.popup) {
            var popup = find(d.popup)
            tryCompare(popup, "opened", true)
            compare(testTools.unnamedControls(popup), [])
        }
        compare(testTools.unnamedControls(win), [])
    }
}
