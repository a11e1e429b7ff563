import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "../windowcase"

// Where the window opens, and what its close keeps for the next start.
WindowCase {
    name: "Geometry"

    function init() {
        freshSettings(true)
        cloudRecorder.clearCalls()
    }

    function cleanup() {
        destroyWindow()
    }

    function store(g) {
        for (var k in g)
            localSettings.setValue("pos/" + k, g[k])
    }

    function test_restore_data() {
        var dw = Screen.desktopAvailableWidth
        var dh = Screen.desktopAvailableHeight
        return [
            { tag: "nothing stored", stored: {}, want: { x: 100, y: 50, width: 1024, height: 600 } },
            { tag: "same desktop", stored: { x: 30, y: 20, w: 700, h: 500, m: 2, pxr: 1, dw: dw, dh: dh },
              want: { x: 30, y: 20, width: 700, height: 500 } },
            { tag: "another desktop", stored: { x: 30, y: 20, w: 700, h: 500, m: 2, pxr: 1, dw: dw + 566, dh: dh },
              want: { x: 100, y: 50, width: 1024, height: 600 } },
            { tag: "minimised opens windowed", stored: { x: 30, y: 20, w: 700, h: 500, m: 3, pxr: 1, dw: dw, dh: dh },
              want: { x: 30, y: 20, width: 700, height: 500 } },
            { tag: "kept at least 400 by 300", stored: { x: 30, y: 20, w: 100, h: 80, m: 2, pxr: 1, dw: dw, dh: dh },
              want: { x: 30, y: 20, width: 400, height: 300 } }
        ]
    }
    function test_restore(d) {
        store(d.stored)
        createWindow()
        compare(win.x, d.want.x, "x")
        compare(win.y, d.want.y, "y")
        compare(win.width, d.want.width, "width")
        compare(win.height, d.want.height, "height")
        compare(win.visibility, Window.Windowed)
        // Read once: a killed window opens at the default place next time.
        var keys = ["x", "y", "w", "h", "m", "pxr", "dw", "dh"]
        for (var i = 0; i < keys.length; ++i)
            verify(!localSettings.contains("pos/" + keys[i]), "pos/" + keys[i] + " removed")
    }

    // In the window the page is what lies below the toolbar: a countdown
    // dialog's bottom stands at its middle, and a combo's search list fits
    // in it, at the usual height and at the smallest.
    function test_dialogsPlacedOnThePage_data() {
        return [ { tag: "usual", height: 600 }, { tag: "smallest", height: 300 } ]
    }
    function test_dialogsPlacedOnThePage(d) {
        createWindow()
        win.height = d.height
        var page = win.mainPage
        tryCompare(page, "height", d.height - find("toolBar").height)
        var pageTop = page.mapToItem(null, 0, 0).y

        var dlg = Qt.createQmlObject('import "qrc:/qml"; DelayedDialog { questionText: "Sure?" }', page)
        dlg.start(0)
        tryCompare(dlg, "opened", true)
        compare(dlg.background.mapToItem(null, 0, 0).y + dlg.height, pageTop + page.height / 2)
        dlg.close()
        tryCompare(dlg, "visible", false)
        dlg.destroy()

        var combo = Qt.createQmlObject('import QtQuick 2.15; import ComboBoxModel 1.0; import "qrc:/qml/comps";'
                                       + 'OComboBox { width: 300; cbmodel: ComboBoxModel {} }', page)
        var entries = []
        for (var i = 0; i < 12; ++i)
            entries.push("Range " + i)
        combo.cbmodel.comboList = entries
        verify(combo.searchButton.visible)
        combo.searchButton.checked = true
        tryCompare(combo.searchPopup, "opened", true)
        compare(combo.searchPopup.height, Math.min(300, page.height - 70))
        combo.searchButton.checked = false
        tryCompare(combo.searchPopup, "visible", false)
        combo.destroy()
    }

    // A close whose save of the open order fails stays open and says so;
    // closing again goes, as the user was told.
    function test_closeWithAnOrderThatCannotBeSaved() {
        createWindow()
        click("newOrderButton")
        var id = _myOrder.orderID
        win.mainPage.state = "WebPage"
        _myOrder.custName = "Ann Able"
        _myOrder.changed = true
        var path = testTools.ordersFolder() + id
        verify(testTools.removePath(path))
        verify(testTools.makeFolder(path))
        win.close()
        verify(win.visible, "stays open")
        tryCompare(find("errorPopup"), "opened", true)
        compare(find("errorPopupText").text, "The order could not be saved, so Vela Mobile stays open.\nCheck that the data folder can be written to, then close again; closing once more leaves its latest changes unsaved.")
        compare(_myOrder.orderID, id)
        win.close()
        verify(!win.visible, "the second close goes")
        verify(testTools.removePath(path))
    }

    function test_closeKeepsGeometryAndSavesTheOrder() {
        createWindow()
        click("newOrderButton")
        var id = _myOrder.orderID
        _myOrder.custName = "Ann Able"
        _myOrder.changed = true
        win.x = 40
        win.y = 30
        win.width = 720
        win.height = 480
        win.close()
        compare(Number(localSettings.value("pos/x")), 40)
        compare(Number(localSettings.value("pos/y")), 30)
        compare(Number(localSettings.value("pos/w")), 720)
        compare(Number(localSettings.value("pos/h")), 480)
        compare(Number(localSettings.value("pos/m")), Window.Windowed)
        compare(Number(localSettings.value("pos/pxr")), Screen.devicePixelRatio)
        compare(Number(localSettings.value("pos/dw")), Screen.desktopAvailableWidth)
        compare(Number(localSettings.value("pos/dh")), Screen.desktopAvailableHeight)
        verify(testTools.exists(testTools.ordersFolder() + id), "the open order saved")
    }
}
