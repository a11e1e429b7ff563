import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// A window test that works on the capture page: a new order over the
// fixture catalogue, the page entered, rooms chosen, combos driven through
// their popups and the order file read back.
WindowCase {
    id: cc

    property string orderID: ""

    function freshCapture() {
        freshSettings(true)
        localSettings.setValue("rms_sl", "Lounge,Kitchen,Hall")
        localSettings.setValue("cntlr_sl", "Chain Left,Chain Right")
        localSettings.setValue("fix_sl", "Face,Top")
        localSettings.setValue("msr_sl", "Recess,Exact")
        var keys = ["inches_b", "paste_b", "jusr_b", "allowAdd_b", "oths_b", "vr_d", "ignoreFailWarnings",
                    "cpmeas_b", "cpcont_b", "cpfxht_b", "cpfxty_b", "vat_show", "vr_b", "defMarkup_s", "catalogues_sl"]
        for (var i = 0; i < keys.length; ++i)
            localSettings.remove(keys[i])
        verify(captureTools.installCatalogue(), "catalogue installed")
        captureTools.setReadings([])
        captureTools.removeAds()
    }

    // Home, "New Order", then the capture page, which asks for a room.
    function newOrderInCapture() {
        if (!win)
            createWindow()
        win.mainPage.state = "Home"
        click("newOrderButton")
        orderID = _myOrder.orderID
        verify(orderID !== "", "order has an ID")
        win.mainPage.state = "Capture"
        return tryFind("capturePage")
    }

    // Layouts place their items when the window next polishes; a click
    // before that would land where an item used to be.
    function settle() {
        wait(0)
        // From the window's root, so that popups in the overlay count too.
        tryVerify(function () { return !polishPending(win.overlay.parent) }, 3000, "layouts placed")
    }

    function polishPending(item) {
        if (!item || !item.visible)
            return false
        if (isPolishScheduled(item))
            return true
        var c = item.children
        for (var i = 0; i < c.length; ++i) {
            if (polishPending(c[i]))
                return true
        }
        return false
    }

    function click(name) {
        settle()
        var item = find(name)
        tryVerify(function () { return item.visible && item.enabled }, 2000, name + " clickable")
        reveal(item)
        mouseClick(item)
        return item
    }

    // A click on an item found some other way (inside a popup, say).
    function press(item) {
        settle()
        tryVerify(function () { return item.visible && item.enabled }, 2000, item.objectName + " clickable")
        mouseClick(item)
    }

    function typeInto(name, text) {
        return typeIntoItem(find(name), text)
    }

    function typeIntoItem(field, text) {
        settle()
        reveal(field)
        mouseClick(field)
        tryVerify(function () { return field.activeFocus }, 2000, field.objectName + " focused")
        field.selectAll()
        typeText(text)
        return field
    }

    function tryFind(name) {
        var o = null
        tryVerify(function () { o = testTools.find(win, name); return o !== null }, 5000, "found " + name)
        return o
    }

    function page() {
        return find("capturePage")
    }

    function chooseRoom(name) {
        var dlg = tryFind("selectRoomDialog")
        tryVerify(function () { return dlg.opened }, 3000, "room dialog open")
        var combo = findIn(dlg.contentItem, "roomCombo")
        var i = combo.find(name)
        verify(i >= 0, "room " + name + " listed")
        combo.currentIndex = i
        dlg.accept()
        tryVerify(function () { return !dlg.visible }, 3000, "room dialog closed")
    }

    // Opens a combo's list and clicks the entry with that text, as a user.
    function choose(name, text) {
        settle()
        var combo = find(name)
        reveal(combo)
        tryVerify(function () { return combo.visible && combo.enabled }, 2000, name + " usable")
        mouseClick(combo)
        tryVerify(function () { return combo.popup.opened }, 3000, name + " list open")
        var list = combo.popup.contentItem
        var i = combo.find(text)
        verify(i >= 0, text + " in " + name + ": " + JSON.stringify(combo.model))
        list.positionViewAtIndex(i, ListView.Center)
        settle()
        var row = null
        tryVerify(function () {
            var rows = list.contentItem.children
            for (var j = 0; j < rows.length; ++j) {
                if (rows[j].text === text && rows[j].visible) {
                    row = rows[j]
                    return true
                }
            }
            return false
        }, 3000, "row " + text)
        mouseClick(row)
        tryVerify(function () { return !combo.popup.visible }, 3000, name + " list closed")
        wait(0)
        return combo
    }

    // Leaves the page for Home (which saves and clears the order) and gives
    // the order file as the application wrote it.
    function leaveAndRead() {
        click("homeButton")
        compare(state(), "Home")
        return orderFile()
    }

    function orderFile() {
        var text = captureTools.readFile(captureTools.orderFile(orderID))
        verify(text !== "", "order file " + orderID)
        return JSON.parse(text)
    }

    function typeSize(name, text) {
        var f = typeInto(name, text)
        keyClick(Qt.Key_Tab)
        return f
    }

    function item() {
        return _myOrder.currentItem
    }
}
