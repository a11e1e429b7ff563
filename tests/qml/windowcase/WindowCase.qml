import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15

// A test case over the application's main window: builds it from
// qrc:/main.qml in this engine (which AppWindow prepared as start-up does),
// finds its controls by objectName and drives them with mouse and keys.
TestCase {
    id: wc
    when: windowShown

    property var win: null

    // The settings a first start would not have, cleared before each window.
    function freshSettings(account) {
        var keys = ["regem_s", "userID_s", "userName_s", "imp", "pos", "dbmod", "cuo_b", "cuo_s", "showlogs_b",
                    "helpdesk_s", "privacyUrl_s", "vredit_b", "vr_d", "ordnum", "ordpre", "orderpost", "scale",
                    "keepdys_b", "keepdys_i", "busreplyto_loc", "busreplyto_s", "busem_s", "VelaCfg", "V3VelaData",
                    "catalogues_sl", "revDet_b", "inches_b", "lastlaunchversion"]
        for (var i = 0; i < keys.length; ++i)
            localSettings.remove(keys[i])
        // No release notes unless a test asks for them.
        localSettings.setValue("lastlaunchversion", Utils.getVersion())
        if (account) {
            localSettings.setValue("regem_s", "jo@example.com")
            localSettings.setValue("userID_s", "anna")
            localSettings.setValue("userName_s", "Anna Smith")
        }
    }

    function createWindow() {
        var c = Qt.createComponent("qrc:/main.qml")
        if (c.status !== Component.Ready)
            fail(c.errorString())
        win = c.createObject(null)
        verify(win, "window created")
        tryCompare(win, "visible", true)
        win.requestActivate()
        tryVerify(function () { return win.active }, 5000, "window active")
        return win
    }

    function destroyWindow() {
        if (!win)
            return
        // Settings the page writes when it goes are written now, not at an
        // arbitrary later point.
        win.mainPage.state = "Home"
        win.destroy()
        win = null
        wait(0)
    }

    function find(name) {
        var o = testTools.find(win, name)
        verify(o, "found " + name)
        return o
    }

    function findIn(root, name) {
        var o = testTools.find(root, name)
        verify(o, "found " + name)
        return o
    }

    // Scrolls every flickable that holds the item until the item is in
    // view, as a user would before clicking it.
    function reveal(item) {
        for (var p = item.parent; p; p = p.parent) {
            if (p.contentY === undefined || p.contentItem === undefined || p.flick === undefined)
                continue
            var pos = item.mapToItem(p.contentItem, 0, 0)
            var top = Math.max(0, Math.min(pos.y - 20, p.contentHeight - p.height))
            if (pos.y < p.contentY || pos.y + item.height > p.contentY + p.height)
                p.contentY = top
        }
    }

    function click(name) {
        var item = find(name)
        tryVerify(function () { return item.visible && item.enabled }, 2000, name + " clickable")
        reveal(item)
        mouseClick(item)
        return item
    }

    function typeInto(name, text) {
        var field = find(name)
        reveal(field)
        mouseClick(field)
        tryVerify(function () { return field.activeFocus }, 2000, name + " focused")
        field.selectAll()
        typeText(text)
        return field
    }

    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function state() {
        return win.mainPage.state
    }
}
