import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

// The row menu of the orders page: what it offers in each state, and each
// action with the order files it leaves behind.
OrdersCase {
    name: "OrdersMenu"

    function initTestCase() {
        prepareAccount()
        orderMaker.reset()
        createWindow()
        win.width = 1280
        win.height = 720
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    // Every test starts from the same orders, one or two per state, and no
    // backups but the one asked for.
    function init() {
        win.mainPage.state = "Home"
        prepareAccount()
        orderMaker.reset()
        make(1, { id: "IN-1", custAddress: "Ivy Inn\n1 Inbox Rd\nTown", apmnt: "2036-12-17T14:00:00", apType: "Fitting",
                  confirmed: true })
        make(2, { id: "P-1", custAddress: "Pat Progress\n4 Progress St\nTown", confirmed: false,
                  orderNotes: "measure twice" })
        make(3, { id: "Q-1", custAddress: "Quinn\n6 Queue Ln", confirmed: true })
        make(4, { id: "S-1", custAddress: "Sam Paid\n9 Sent Sq", confirmed: true, pif: true, date: "2036-12-17T09:15:00" })
        make(4, { id: "S-2", custAddress: "Sue Sent\n10 Sent Sq\nTown", confirmed: true, date: "2036-12-10T12:00:00",
                  custEmail: "sue@example.com" })
        orderMaker.clearBackups()
        make(7, { id: "B-1", custAddress: "Bea Backup\n11 Copy Cl", date: "2036-12-01T12:00:00" })
        localSettings.setValue("back_b", true)
        urlRecorder.clear()
        openPage()
        rowOf(7, "B-1-b")
    }

    function test_offered_data() {
        return [
            { tag: "received fitting", state: 1, id: "IN-1",
              want: { menuOpen: "Open - Fitting ", menuViewDocument: "View Confirmed Order", menuTransfer: null,
                      menuDelete: "Delete", menuResend: null } },
            { tag: "in progress quote", state: 2, id: "P-1",
              want: { menuOpen: "Open Quote", menuViewDocument: "View Quote", menuTransfer: "Transfer to...",
                      menuDelete: "Delete", menuResend: null } },
            { tag: "queued order", state: 3, id: "Q-1",
              want: { menuOpen: "Open Confirmed Order", menuViewDocument: "View Confirmed Order", menuTransfer: null,
                      menuDelete: "Delete", menuResend: null } },
            { tag: "sent receipt", state: 4, id: "S-1",
              want: { menuOpen: null, menuViewDocument: "View Receipt", menuTransfer: null, menuDelete: "Delete",
                      menuResend: "Resend..." } },
            { tag: "sent order", state: 4, id: "S-2",
              want: { menuOpen: "Re-open", menuViewDocument: "View Confirmed Order", menuTransfer: null,
                      menuDelete: "Delete", menuResend: "Resend..." } },
            { tag: "backup", state: 7, id: "B-1-b",
              want: { menuOpen: "Restore Quote", menuViewDocument: "View Quote", menuTransfer: null, menuDelete: null,
                      menuResend: null } }
        ]
    }
    function test_offered(d) {
        var offered = menuOffers(d.state, d.id)
        for (var k in d.want)
            compare(offered[k], d.want[k], k)
        compare(offered.menuCopy, "Copy and open")
        compare(offered.menuViewWorksheet, "View Worksheet")
        compare(offered.menuMap, "View on map")
    }

    // Opening moves the order into progress and shows the customer page.
    function test_openMovesIntoProgress_data() {
        return [
            { tag: "received", state: 1, id: "IN-1", gone: "in/IN-1" },
            { tag: "queued", state: 3, id: "Q-1", gone: "post/Q-1" },
            { tag: "in progress", state: 2, id: "P-1", gone: "" }
        ]
    }
    function test_openMovesIntoProgress(d) {
        menuAction(d.state, d.id, "menuOpen")
        compare(state(), "Customer")
        compare(_myOrder.orderID, d.id)
        var files = orderMaker.files()
        verify(files.indexOf(d.id) >= 0, JSON.stringify(files))
        if (d.gone !== "")
            verify(files.indexOf(d.gone) < 0, JSON.stringify(files))
    }

    // Re-opening a sent order asks first, then takes it back into progress
    // unsigned; the sent file is kept as a backup.
    function test_reopenSent() {
        menuAction(4, "S-2", "menuOpen")
        var dlg = find("reopenDialog")
        tryCompare(dlg, "opened", true)
        verify(find("delayedQuestion").text.indexOf("To prevent different versions of the same order") >= 0)
        var ok = find("delayedOk")
        compare(ok.text, "I'm Sure")
        verify(ok.enabled, "no wait without tracking")
        mouseClick(ok)
        tryCompare(win.mainPage, "state", "Customer")
        compare(_myOrder.orderID, "S-2")
        compare(_myOrder.signature, "")
        verify(!_myOrder.agreeChk)
        var files = orderMaker.files()
        verify(files.indexOf("S-2") >= 0 && files.indexOf("posted/S-2") < 0, JSON.stringify(files))
        verify(files.indexOf("b/S-2-b") >= 0, "the sent file is kept as a backup")
    }

    // While the order is tracked in the cloud the confirmation waits.
    function test_reopenTrackedWaits() {
        localSettings.setValue("saveins3_b", true)
        reopenPage()
        menuAction(4, "S-2", "menuOpen")
        var ok = find("delayedOk")
        tryCompare(find("reopenDialog"), "opened", true)
        verify(!ok.enabled)
        compare(ok.text, "15")
        verify(find("delayedQuestion").text.indexOf("Changes to sent orders should be done in Vela Track") >= 0)
        mouseClick(find("delayedCancel"))
        tryCompare(find("reopenDialog"), "visible", false)
        compare(state(), "SavedOrders")
        verify(orderMaker.files().indexOf("posted/S-2") >= 0)
    }

    function test_restoreBackup() {
        menuAction(7, "B-1-b", "menuOpen")
        mouseClick(find("delayedOk"))
        tryCompare(win.mainPage, "state", "Customer")
        compare(_myOrder.orderID, "B-1-b")
        var files = orderMaker.files()
        verify(files.indexOf("B-1-b") >= 0 && files.indexOf("b/B-1-b") < 0, JSON.stringify(files))
    }

    // A copy is a new order in progress; the original stays where it was.
    function test_copy() {
        menuAction(4, "S-2", "menuCopy")
        var dlg = find("ordersConfirmDialog")
        tryCompare(dlg, "opened", true)
        compare(dlg.question, "Make a copy of this order with a new order ref?")
        keyClick(Qt.Key_Return)
        tryCompare(win.mainPage, "state", "Customer")
        var copyID = _myOrder.orderID
        verify(copyID !== "" && copyID !== "S-2", copyID)
        var files = orderMaker.files()
        verify(files.indexOf(copyID) >= 0, JSON.stringify(files))
        verify(files.indexOf("posted/S-2") >= 0, "the original stays sent")
        var copy = orderMaker.read(copyID)
        verify(String(copy.orderNotes).indexOf("Copy of S-2") >= 0, copy.orderNotes)
        verify(!copy.confirm)
    }

    function test_copyDeclined() {
        var before = orderMaker.files()
        menuAction(2, "P-1", "menuCopy")
        tryCompare(find("ordersConfirmDialog"), "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(find("ordersConfirmDialog"), "visible", false)
        compare(state(), "SavedOrders")
        compare(orderMaker.files(), before)
    }

    // The documents show in the page's own cover; the order is closed again.
    function test_viewDocuments_data() {
        return [
            { tag: "customer document", item: "menuViewDocument", kind: 0 },
            { tag: "worksheet", item: "menuViewWorksheet", kind: 1 }
        ]
    }
    function test_viewDocuments(d) {
        menuAction(4, "S-2", d.item)
        var cover = find("documentOverlay")
        verify(cover.visible)
        var view = findWaiting("documentView")
        compare(view.orderID, "S-2")
        compare(view.orderState, 4)
        compare(view.orderOrWs, d.kind)
        verify(view.html.indexOf("Sue Sent") >= 0, "the document of the order")
        compare(view.webView.loadedHtml, view.html)
        compare(_myOrder.orderID, "", "the order is closed again")
        verify(orderMaker.files().indexOf("posted/S-2") >= 0, "nothing moved")
        click("documentCloseButton")
        verify(!cover.visible)
        tryVerify(function () { return testTools.find(win, "documentView") === null }, 3000, "the view is unloaded")
    }

    // The browser is given the address as the page built it; the recorder
    // keeps it in its readable form (spaces shown, the rest encoded).
    function test_viewOnMap() {
        menuAction(2, "P-1", "menuMap")
        compare(urlRecorder.urls, ["https://www.google.com/maps/search/?api=1&query=4 Progress St%2CTown"])
        compare(_myOrder.orderID, "")
        // A base of the settings that is not https is not used.
        urlRecorder.clear()
        localSettings.setValue("mapurl_s", "javascript:alert(1)//")
        menuAction(1, "IN-1", "menuMap")
        compare(urlRecorder.urls, ["https://www.google.com/maps/search/?api=1&query=1 Inbox Rd%2CTown"])
        urlRecorder.clear()
        localSettings.setValue("mapurl_s", "https://maps.example/?q=")
        menuAction(1, "IN-1", "menuMap")
        compare(urlRecorder.urls, ["https://maps.example/?q=1 Inbox Rd%2CTown"])
    }

    function test_viewOnMapWithoutAddress() {
        make(2, { id: "P-9", custAddress: "Only A Name" })
        reopenPage()
        menuAction(2, "P-9", "menuMap")
        compare(urlRecorder.urls, [])
        compare(resultText(), "Order P-9 has no address to show on the map.")
    }

    // Deleting keeps the order's backup copy and lists what is left.
    function test_delete_data() {
        return [
            { tag: "received", state: 1, id: "IN-1", file: "in/IN-1", column: "inboxColumn" },
            { tag: "in progress", state: 2, id: "P-1", file: "P-1", column: "inProgressColumn" },
            { tag: "queued", state: 3, id: "Q-1", file: "post/Q-1", column: "queuedColumn" },
            { tag: "sent", state: 4, id: "S-2", file: "posted/S-2", column: "sentColumn" }
        ]
    }
    function test_delete(d) {
        menuAction(d.state, d.id, "menuDelete")
        var dlg = find("ordersConfirmDialog")
        tryCompare(dlg, "opened", true)
        compare(dlg.question, "Do you really want to delete this order?")
        keyClick(Qt.Key_Return)
        tryCompare(dlg, "visible", false)
        var files = orderMaker.files()
        verify(files.indexOf(d.file) < 0, JSON.stringify(files))
        verify(files.indexOf("b/" + d.id + "-b") >= 0, "backup kept: " + JSON.stringify(files))
        tryVerify(function () { return !hasRow(d.column, d.state, d.id) }, 3000, "row gone")
        rowOf(7, d.id + "-b")
        compare(resultText(), "")
    }

    // Transfer to another user queues the order for the transfer; to
    // oneself it lands in the own inbox.
    function test_transfer_data() {
        return [
            { tag: "to Bob", user: "Bob Jones", file: "xfer/P-1", xto: "bob", rowState: 5 },
            { tag: "to oneself", user: "Anna Smith", file: "in/P-1", xto: "anna", rowState: 1 }
        ]
    }
    function test_transfer(d) {
        menuAction(2, "P-1", "menuTransfer")
        var dlg = find("transferDialog")
        tryCompare(dlg, "opened", true)
        compare(find("transferHeading").text, "Transfer Order")
        var button = find("transferButton")
        verify(!button.enabled, "no user chosen yet")
        var combo = find("transferUserCombo")
        compare(combo.currentIndex, -1)
        combo.currentIndex = combo.find(d.user)
        verify(button.enabled)
        mouseClick(button)
        tryCompare(dlg, "visible", false)
        var files = orderMaker.files()
        verify(files.indexOf(d.file) >= 0 && files.indexOf("P-1") < 0, JSON.stringify(files))
        compare(orderMaker.read(d.file).xto, d.xto)
        compare(orderMaker.read(d.file).xfrom, "anna")
        rowOf(d.rowState, "P-1")
        verify(!hasRow("inProgressColumn", 2, "P-1"))
        compare(_myOrder.orderID, "")
    }

    function test_transferDialogKeys() {
        menuAction(2, "P-1", "menuTransfer")
        var dlg = find("transferDialog")
        tryCompare(dlg, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false)
        verify(orderMaker.files().indexOf("P-1") >= 0)
    }

    // Resending is refused while the account tracks orders in the cloud or
    // re-opening sent orders is off.
    function test_resendRefused_data() {
        return [
            { tag: "tracked", key: "saveins3_b",
              text: "You cannot re-send orders to Vela Track as it can overwrite changes made in Vela Track." },
            { tag: "re-open off", key: "reopenSent_b", value: false,
              text: "Sent orders cannot be re-sent on this device: re-opening sent orders is switched off in its settings." }
        ]
    }
    function test_resendRefused(d) {
        localSettings.setValue(d.key, d.value === undefined ? true : d.value)
        reopenPage()
        menuAction(4, "S-2", "menuResend")
        var dlg = find("ordersMessageDialog")
        tryCompare(dlg, "opened", true)
        compare(dlg.question, d.text)
        compare(dlg.standardButtons, Dialog.Close)
        verify(!find("emailDialog").visible)
        keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false)
        verify(orderMaker.files().indexOf("posted/S-2") >= 0)
    }

    // The order a menu was opened for is looked up when its action runs: a
    // list read again in between changes nothing, an order that moved is
    // named and left alone.
    function test_actionOnRebuiltList() {
        var button = findWaiting("menuButton:4:S-2")
        mouseClick(button)
        tryCompare(find("rowMenu"), "opened", true)
        // The sent list is read again: its rows are new objects now.
        savedOrders.getPosted()
        savedOrders.getPosted()
        mouseClick(findIn(find("rowMenu"), "menuCopy"))
        tryCompare(find("ordersConfirmDialog"), "opened", true)
        keyClick(Qt.Key_Return)
        tryCompare(win.mainPage, "state", "Customer")
        verify(String(_myOrder.orderNotes).indexOf("Copy of S-2") >= 0)
    }

    function test_actionOnMovedOrder_data() {
        return [
            { tag: "delete", item: "menuDelete", ask: true },
            { tag: "copy", item: "menuCopy", ask: true },
            { tag: "open", item: "menuOpen", ask: false },
            { tag: "document", item: "menuViewDocument", ask: false },
            { tag: "map", item: "menuMap", ask: false },
            { tag: "transfer", item: "menuTransfer", ask: false, transfer: true }
        ]
    }
    function test_actionOnMovedOrder(d) {
        var button = findWaiting("menuButton:2:P-1")
        mouseClick(button)
        tryCompare(find("rowMenu"), "opened", true)
        // Meanwhile the order was queued elsewhere.
        verify(orderMaker.move("P-1", 2, 3))
        mouseClick(findIn(find("rowMenu"), d.item))
        if (d.ask) {
            tryCompare(find("ordersConfirmDialog"), "opened", true)
            keyClick(Qt.Key_Return)
        }
        if (d.transfer) {
            var combo = find("transferUserCombo")
            tryCompare(find("transferDialog"), "opened", true)
            combo.currentIndex = combo.find("Bob Jones")
            mouseClick(find("transferButton"))
        }
        compare(resultText(), "Order P-1 is no longer in In Progress.")
        compare(state(), "SavedOrders")
        verify(!find("documentOverlay").visible)
        compare(urlRecorder.urls, [])
        var files = orderMaker.files()
        verify(files.indexOf("post/P-1") >= 0, JSON.stringify(files))
        tryVerify(function () { return !hasRow("inProgressColumn", 2, "P-1") }, 3000, "the list shows it gone")
    }

    // Nothing opens a row menu while cloud work runs.
    function test_noMenuWhileBusy() {
        page.beginWork()
        var button = findWaiting("menuButton:2:P-1")
        verify(!button.enabled)
        page.openMenu({ orderID: "P-1", orderState: 2, confirmed: false, pif: false, fitting: false, custAddr: "" }, button)
        verify(!find("rowMenu").visible)
        page.endWork()
        verify(button.enabled)
    }
}
