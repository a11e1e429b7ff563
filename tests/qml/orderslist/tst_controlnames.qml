import QtQuick 2.15
import QtTest 1.15

// Every control of the orders page with rows in each list, of its row
// menu and of each dialog a row's menu or click opens can be found by name
// and is named for a screen reader.
OrdersCase {
    name: "OrdersControlNames"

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

    function init() {
        win.mainPage.state = "Home"
        prepareAccount()
        orderMaker.reset()
        make(1, { id: "IN-1", custAddress: "Ivy Inn\n1 Inbox Rd\nTown", apmnt: "2036-12-17T14:00:00", apType: "Fitting",
                  confirmed: true })
        make(2, { id: "P-1", custAddress: "Pat Progress\n4 Progress St\nTown", confirmed: false })
        make(3, { id: "Q-1", custAddress: "Quinn\n6 Queue Ln", confirmed: true })
        make(4, { id: "S-2", custAddress: "Sue Sent\n10 Sent Sq\nTown", confirmed: true, date: "2036-12-10T12:00:00",
                  custEmail: "sue@example.com" })
        orderMaker.clearBackups()
        make(7, { id: "B-1", custAddress: "Bea Backup\n11 Copy Cl", date: "2036-12-01T12:00:00" })
        localSettings.setValue("back_b", true)
        urlRecorder.clear()
        openPage()
        rowOf(7, "B-1-b")
    }

    function cleanup() {
        var popups = ["rowMenu", "infoPopup", "transferDialog", "ordersConfirmDialog", "ordersMessageDialog", "emailDialog"]
        for (var i = 0; i < popups.length; ++i) {
            var p = testTools.find(win, popups[i])
            if (p && p.visible) {
                p.close()
                tryCompare(p, "visible", false)
            }
        }
        var cover = testTools.find(win, "documentOverlay")
        if (cover && cover.visible)
            click("documentCloseButton")
    }

    function test_everyControlIsNamed_data() {
        return [
            { tag: "lists" },
            { tag: "row menu", menu: [2, "P-1"], popup: "rowMenu" },
            { tag: "order information", row: [1, "IN-1"], popup: "infoPopup" },
            { tag: "transfer", menu: [2, "P-1"], item: "menuTransfer", popup: "transferDialog" },
            { tag: "delete question", menu: [2, "P-1"], item: "menuDelete", popup: "ordersConfirmDialog" },
            { tag: "resend", menu: [4, "S-2"], item: "menuResend", popup: "emailDialog" },
            { tag: "resend refused", setting: "saveins3_b", menu: [4, "S-2"], item: "menuResend",
              popup: "ordersMessageDialog" },
            { tag: "document", menu: [4, "S-2"], item: "menuViewDocument", shown: "documentOverlay" }
        ]
    }
    function test_everyControlIsNamed(d) {
        if (d.setting) {
            localSettings.setValue(d.setting, true)
            reopenPage()
        }
        if (d.item) {
            menuAction(d.menu[0], d.menu[1], d.item)
        } else if (d.menu) {
            var button = findWaiting("menuButton:" + d.menu[0] + ":" + d.menu[1])
            reveal(button)
            mouseClick(button)
        } else if (d.row) {
            var row = rowOf(d.row[0], d.row[1])
            mouseClick(row, row.width / 2, row.height / 2)
        }
        if (d.popup) {
            var popup = find(d.popup)
            tryCompare(popup, "opened", true)
            compare(testTools.unnamedControls(popup), [])
        }
        if (d.shown) {
            var cover = find(d.shown)
            tryCompare(cover, "visible", true)
            findWaiting("documentView")
            compare(testTools.unnamedControls(cover), [])
        }
        compare(testTools.unnamedControls(win), [])
    }
}
