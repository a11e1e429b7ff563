import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// A window test of the orders page: the application's clock fixed on a
// Wednesday morning, the account's two users, saved orders made by the
// order object, and the page's rows, menus and dialogs found by their
// object names.
WindowCase {
    id: oc

    // Requests to the object store are signed to expire a little after
    // "now", and the store checks that against the real time: "now" lies
    // ahead of it.
    readonly property string now: "2036-12-17T10:30:00"
    readonly property string todayHeading: "Wed 17 Dec 2036"
    property var page: null

    function prepareAccount() {
        freshSettings(true)
        testTools.setClock(now)
        localSettings.setValue("users", ["Anna Smith", "Bob Jones"])
        localSettings.setValue("uidList", ["anna", "bob"])
        localSettings.setValue("busem_s", "orders@blinds.example")
        localSettings.setValue("bus_s", "Blinds Ltd")
        var keys = ["back_b", "saveins3_b", "reopenSent_b", "srtOrder_b", "keep_sig", "mapurl_s", "postcheck",
                    "ordersem_s", "jcsv_b", "inccust_b"]
        for (var i = 0; i < keys.length; ++i)
            localSettings.remove(keys[i])
        savedOrders.setUserList()
    }

    // An order of a state; fields as OrderMaker.make takes them.
    function make(state, fields) {
        var id = orderMaker.make(state, fields)
        verify(id !== "", "order made: " + JSON.stringify(fields))
        return id
    }

    function openPage() {
        if (state() !== "Home")
            win.mainPage.state = "Home"
        click("viewOrdersButton")
        compare(state(), "SavedOrders")
        page = find("ordersList")
        settle()
        return page
    }

    function reopenPage() {
        win.mainPage.state = "Home"
        return openPage()
    }

    // The rows of lists read again are replaced; the old ones go at the next
    // turn of the event loop, before anything is looked for.
    function settle() {
        wait(0)
        wait(0)
    }

    // The row of an order, once its list has laid it out.
    function rowOf(state, id) {
        var name = "row:" + state + ":" + id
        tryVerify(function () { return testTools.find(win, name) !== null }, 3000, "row " + name)
        return find(name)
    }

    function findWaiting(name) {
        tryVerify(function () { return testTools.find(win, name) !== null }, 3000, "found " + name)
        return find(name)
    }

    function hasRow(column, state, id) {
        return testTools.find(find(column), "row:" + state + ":" + id) !== null
    }

    // The order IDs of a list's rows, top to bottom.
    function idsOf(column) {
        var view = find(column + "View")
        var rows = []
        var kids = view.contentItem.children
        for (var i = 0; i < kids.length; ++i) {
            var k = kids[i]
            if (k.objectName && k.objectName.indexOf("row:") === 0 && k.visible)
                rows.push({ id: k.objectName.split(":").slice(2).join(":"), y: k.y })
        }
        rows.sort(function (a, b) { return a.y - b.y })
        return rows.map(function (r) { return r.id })
    }

    // Waits until a list shows these orders, top to bottom (a list is laid
    // out again before the next frame).
    function waitIds(column, ids) {
        var want = ids.join(",")
        tryVerify(function () { return idsOf(column).join(",") === want }, 3000,
                  column + " shows " + want + ", not " + idsOf(column).join(","))
    }

    // The day headings of a list, top to bottom, once they are laid out.
    function headingsOf(column, count) {
        tryVerify(function () { return headingsNow(column).length === count }, 3000, column + " has " + count + " headings")
        return headingsNow(column)
    }

    function headingsNow(column) {
        var view = find(column + "View")
        var heads = []
        var kids = view.contentItem.children
        for (var i = 0; i < kids.length; ++i) {
            var k = kids[i]
            if (k.objectName && k.objectName.indexOf("dayHeading:") === 0 && k.visible)
                heads.push({ text: k.objectName.substring(11), y: k.y, item: k })
        }
        heads.sort(function (a, b) { return a.y - b.y })
        return heads
    }

    // Opens the row menu of an order and clicks one of its items.
    function menuAction(state, id, itemName) {
        settle()
        var button = findWaiting("menuButton:" + state + ":" + id)
        reveal(button)
        mouseClick(button)
        var menu = find("rowMenu")
        tryCompare(menu, "opened", true)
        var item = findIn(menu, itemName)
        verify(item.visible, itemName + " offered")
        mouseClick(item)
        tryCompare(menu, "visible", false)
    }

    function menuOffers(state, id) {
        settle()
        var button = findWaiting("menuButton:" + state + ":" + id)
        mouseClick(button)
        var menu = find("rowMenu")
        tryCompare(menu, "opened", true)
        var names = ["menuOpen", "menuCopy", "menuViewDocument", "menuViewWorksheet", "menuTransfer", "menuMap",
                     "menuDelete", "menuResend"]
        var offered = {}
        for (var i = 0; i < names.length; ++i) {
            var it = findIn(menu, names[i])
            offered[names[i]] = it.visible ? it.text : null
        }
        menu.close()
        tryCompare(menu, "visible", false)
        return offered
    }

    function answerYes(dialogName) {
        var dlg = find(dialogName)
        tryCompare(dlg, "opened", true)
        dlg.accept()
        tryCompare(dlg, "visible", false)
    }

    function resultText() {
        return find("resultText").text
    }
}
