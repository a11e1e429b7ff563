import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Pictures of the real window for a person to look at, kept in the build
// folder (screenshots/): the editor of manually added products, the
// laser-measure popup with a meter connected and two readings, and the
// Home page with an advertisement.
WindowCase {
    name: "PanelScreens"

    function initTestCase() {
        freshSettings(true)
        localSettings.setValue("prodDB_b", true)
        localSettings.remove("disable_ads")
        panelTools.setRandom([0])
        verify(panelTools.installAds())
        panelTools.removeProductDb()
        panelTools.addMeter("DISTO D2", "00:11:22:33:44:55")
        var sql = "CREATE TABLE IF NOT EXISTS Products (prodID INTEGER PRIMARY KEY, product TEXT, supplier TEXT, "
                + "range TEXT, colour TEXT, UNIQUE(product, supplier, range, colour));\n"
        var rows = [["Roller Plus", "Acme Blinds", "Classic", "Ivory"], ["Roller Plus", "Acme Blinds", "Classic", "White"],
                    ["Roller Plus", "Acme Blinds", "Blackout", ""], ["Shutter", "", "", ""]]
        for (var i = 0; i < rows.length; ++i)
            sql += "INSERT INTO Products (product, supplier, range, colour) VALUES ('" + rows[i].join("', '") + "');\n"
        verify(panelTools.runProductSql(sql))
        createWindow()
        win.width = 1024
        win.height = 700
        tryCompare(win.contentItem, "width", 1024)
    }

    function cleanupTestCase() {
        destroyWindow()
        panelTools.removeAds()
    }

    function picture(name) {
        waitForRendering(win.contentItem, 5000)
        wait(300)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    function test_1_homeWithAdvertisement() {
        compare(state(), "Home")
        var image = findIn(find("advertisementLoader").item, "advertisementImage")
        tryCompare(image, "status", Image.Ready)
        picture("home-advertisement")
    }

    function test_2_productDbEditor() {
        click("settingsButton")
        click("productsLink")
        var editor = find("productsLoader").item
        verify(editor)
        // The range with colours, chosen as a user would.
        var ranges = find("rangeCombo")
        mouseClick(ranges)
        tryCompare(ranges.popup, "opened", true)
        var view = ranges.popup.contentItem
        var index = ranges.cbmodel.comboList.indexOf("Classic")
        tryVerify(function () { return view.itemAtIndex(index) !== null })
        mouseClick(view.itemAtIndex(index))
        tryCompare(find("colourCombo"), "count", 2)
        picture("productdb-editor")

        mouseClick(findIn(find("productDbButtonsColour"), "addButton"))
        var dlg = find("productDbDialog")
        tryCompare(dlg, "opened", true)
        typeText("Sand")
        picture("productdb-add")
        keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false)
        mouseClick(findIn(find("productDbButtonsColour"), "removeButton"))
        tryCompare(dlg, "opened", true)
        picture("productdb-remove")
        keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false)
        click("productDbCloseButton")
        click("settingsButton")
        compare(state(), "Home")
    }

    function test_3_bluetoothPopup() {
        click("bluetoothButton")
        var popup = find("bluetoothLoader").item
        tryCompare(popup, "opened", true)
        tryVerify(function () { return btdevice.state === 5 && btdevice.message === "Device Ready" }, 5000)
        panelTools.reading(1.2345)
        panelTools.reading(2.5006)
        tryCompare(btdevice, "measures", ["1235", "2501"])
        picture("bluetooth-popup")
        click("btCloseButton")
    }
}
