import QtQuick 2.15
import QtTest 1.15
import "../orderslist"

// A day of orders on the orders page, as a user sees it.
OrdersCase {
    name: "OrdersListShots"

    function initTestCase() {
        prepareAccount()
        orderMaker.reset()
        make(1, { id: "171236-bob-1", custAddress: "Ivy Inglewood\n14 Orchard Road\nKingsbridge", apmnt: "2036-12-17T14:00:00",
                  apType: "Fitting", confirmed: true, xfrom: "bob", custPhone: "01632 960001" })
        make(1, { id: "171236-bob-2", custAddress: "Ian Earnshaw\n2 Mill Lane", apmnt: "2036-12-17T09:00:00", apType: "Survey",
                  apmins: 90 })
        make(1, { id: "181236-bob-1", custAddress: "Isla Lambert\n3 Quay Street", apmnt: "2036-12-18T11:30:00" })
        make(2, { id: "161236-anna-2", custAddress: "Pat Parker\n4 Station Road", apmnt: "2036-12-16T10:00:00",
                  confirmed: true })
        make(2, { id: "151236-anna-1", custAddress: "Bold & Co Ltd\n5 High Street", custPhone: "0779 123 456",
                  modified: "2036-12-15T08:00:00" })
        make(2, { id: "171236-anna-3", modified: "2036-12-17T08:40:00" })
        make(3, { id: "171236-anna-1", custAddress: "Quinn Adams\n6 Church Street", confirmed: true,
                  modified: "2036-12-17T08:00:00" })
        make(3, { id: "161236-anna-1", custAddress: "Quentin Blake\n7 Bridge Street", modified: "2036-12-16T16:00:00" })
        make(5, { id: "141236-anna-4", custAddress: "Xena Ward\n8 Park Avenue", xto: "Bob Jones", date: "2036-12-17T07:00:00" })
        make(4, { id: "101236-anna-2", custAddress: "Sam Patel\n9 Market Square", confirmed: true, pif: true,
                  date: "2036-12-17T09:15:00" })
        make(4, { id: "101236-anna-1", custAddress: "Sue Simmons\n10 The Green", confirmed: true, supplierRcpt: "R-77",
                  date: "2036-12-10T12:00:00", custEmail: "sue@example.com" })
        make(4, { id: "091236-anna-1", custAddress: "Tom Turner\n12 Castle Hill", date: "2036-12-09T15:30:00" })
        orderMaker.clearBackups()
        make(7, { id: "011236-anna-1", custAddress: "Bea Backhouse\n11 Copse Close", date: "2036-12-01T12:00:00" })
        localSettings.setValue("back_b", true)
        createWindow()
        win.width = 1280
        win.height = 720
        openPage()
        rowOf(7, "011236-anna-1-b")
    }

    function cleanupTestCase() {
        localSettings.remove("back_b")
        destroyWindow()
    }

    function picture(name) {
        waitForRendering(win.contentItem, 5000)
        wait(300)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    function test_1_day() {
        page.resultText = ""
        picture("orders-list")
    }

    function test_2_infoPopup() {
        var row = rowOf(1, "171236-bob-1")
        mouseClick(row, row.width / 2, row.height / 2)
        tryCompare(find("infoPopup"), "opened", true)
        picture("orders-list-info")
        find("infoPopup").close()
    }

    function test_3_menu() {
        var b = findWaiting("menuButton:4:101236-anna-1")
        mouseClick(b)
        tryCompare(find("rowMenu"), "opened", true)
        picture("orders-list-menu")
        find("rowMenu").close()
        tryCompare(find("rowMenu"), "visible", false)
    }

    function test_4_emailDialog() {
        page.resultText = "Invalid email address (order 101236-anna-1)"
        page.mailOrderID = "101236-anna-1"
        page.setMailCheck(1, "101236-anna-1")
        page.openEmailDialog(true)
        tryCompare(find("emailDialog"), "opened", true)
        picture("orders-list-email")
        find("emailDialog").reject()
        tryCompare(find("emailDialog"), "visible", false)
    }

    // The transfer dialog, reached from the row menu by keys, with a user
    // chosen by keys, walked with Tab.
    function test_4_transferDialog() {
        mouseClick(findWaiting("menuButton:2:151236-anna-1"))
        var menu = find("rowMenu")
        tryCompare(menu, "opened", true)
        var entry = function () { return menu.itemAt(menu.currentIndex) }
        for (var n = 0; n < menu.count && !(entry() && entry().objectName === "menuTransfer"); ++n)
            keyClick(Qt.Key_Down)
        compare(entry().objectName, "menuTransfer")
        keyClick(Qt.Key_Return)
        var dlg = find("transferDialog")
        tryCompare(dlg, "opened", true)
        var combo = find("transferUserCombo")
        tryVerify(function () { return combo.activeFocus }, 2000, "the keyboard starts on the user list")
        var bob = combo.find("Bob Jones")
        verify(bob >= 0, "Bob Jones offered")
        for (var k = 0; k < 10 && combo.currentIndex !== bob; ++k)
            keyClick(Qt.Key_Down)
        compare(combo.currentText, "Bob Jones")
        verify(find("transferButton").enabled)
        picture("orders-list-transfer")
        var reached = []
        for (k = 0; k < 4; ++k) {
            reached.push(win.activeFocusItem ? win.activeFocusItem.objectName : "")
            keyClick(Qt.Key_Tab)
        }
        compare(reached.join(", "), "transferUserCombo, transferButton, transferCancelButton, transferUserCombo")
        keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false)
    }

    function test_5_document() {
        menuAction(4, "101236-anna-1", "menuViewDocument")
        var view = findWaiting("webViewPage")
        tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "document loaded")
        picture("orders-list-document")
        click("documentCloseButton")
    }
}
