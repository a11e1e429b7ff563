import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The customer page in the window: a pasted contact block split into the
// fields, the e-mail popup, typed fields, the account and pick lists, the
// ex-VAT question, keyboard order, and the order file the page leaves.
WindowCase {
    name: "CustomerPage"

    property var order: _myOrder
    readonly property var pageKeys: ["showAppointments_b", "aptstep_i", "list1_sl", "list1lbl_s", "vr_b", "vr_d",
                                     "uae_compliant", "aptypes_sl"]

    SignalSpy {
        id: tradeSpy
        signalName: "tradeChanged"
    }

    function init() {
        freshSettings(true)
        for (var i = 0; i < pageKeys.length; ++i)
            localSettings.remove(pageKeys[i])
        testTools.setClock("2026-03-02T14:00:00")
        pageTools.removePath(testTools.dataFolder() + "/VelaCfg/edi.cfg")
        pageTools.removePath(testTools.dataFolder() + "/VelaCfg/bdaccounts.csv")
        _myOrder.clear(true)
    }

    function cleanup() {
        if (win && _myOrder.orderID !== "")
            pageTools.removePath(testTools.ordersFolder() + _myOrder.orderID)
        destroyWindow()
    }

    // A new order on the customer page, as "New Order" on Home makes it.
    function openNewOrder() {
        createWindow()
        click("newOrderButton")
        compare(state(), "Customer")
        verify(order.orderID !== "", "the new order has an ID")
        return find("customerPage")
    }

    function orderFile() {
        return pageTools.readOrder(testTools.ordersFolder() + order.orderID)
    }

    // Leaves the page the way a user does: "Next...".
    function next() {
        var id = order.orderID
        click("customerNext")
        compare(state(), "Capture")
        return pageTools.readOrder(testTools.ordersFolder() + id)
    }

    function paste(text) {
        var area = find("customerAddressText")
        mouseClick(area)
        tryVerify(function () { return area.activeFocus }, 2000, "address focused")
        pageTools.setClipboard(text)
        keyClick(Qt.Key_V, Qt.ControlModifier)
        // Leaving the area ends its edit.
        keyClick(Qt.Key_Tab)
    }

    function test_focusStartsOnTheAddress() {
        openNewOrder()
        tryVerify(function () { return find("customerAddressText").activeFocus }, 2000)
    }

    function test_pastedContactBlockFillsTheFields() {
        openNewOrder()
        paste("mrs ann jones\n12 high street\nLeeds\nls1 4ab\nAnn.Jones@Example.com\n0113 496 0000\n")
        compare(order.custName, "Mrs Ann Jones")
        compare(order.custAddress, "Mrs Ann Jones\n12 High Street\nLeeds\nLS1 4AB")
        compare(find("customerAddressText").text, order.custAddress)
        compare(find("customerEmail").text, "ann.jones@example.com")
        compare(find("customerPhone").text, "0113 496 0000")
        compare(find("customerPostcode").text, "LS1 4AB")
        // Tab went on to the next field in reading order.
        verify(find("customerEmail").activeFocus)

        var saved = next()
        compare(saved.custName, "Mrs Ann Jones")
        compare(saved.custAddr, "Mrs Ann Jones\n12 High Street\nLeeds\nLS1 4AB")
        compare(saved.custEmail, "ann.jones@example.com")
        compare(saved.custPhone, "0113 496 0000")
        compare(saved.custPcode, "LS1 4AB")
    }

    function test_pastedBlockWithoutPostcodeKeepsTheTypedOne() {
        openNewOrder()
        typeInto("customerPostcode", "LS2 9JT")
        keyClick(Qt.Key_Tab)
        compare(order.custPcode, "LS2 9JT")
        paste("Mr Bo Smith\n3 Low Lane")
        compare(order.custName, "Mr Bo Smith")
        compare(order.custPcode, "LS2 9JT")
        compare(next().custPcode, "LS2 9JT")
    }

    function test_emptiedAddressIsStored() {
        openNewOrder()
        paste("Mrs Ann Jones\n12 High Street")
        compare(order.custAddress, "Mrs Ann Jones\n12 High Street")
        var area = find("customerAddressText")
        mouseClick(area)
        area.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_Tab)
        compare(order.custAddress, "")
        verify(next().custAddr === undefined, "no address in the file")
    }

    function test_typedFields_data() {
        return [
            { tag: "phone", field: "customerPhone", text: "07700 900123", key: "custPhone" },
            { tag: "postcode", field: "customerPostcode", text: "M1 1AE", key: "custPcode" }
        ]
    }
    function test_typedFields(row) {
        openNewOrder()
        typeInto(row.field, row.text)
        keyClick(Qt.Key_Tab)
        compare(order[row.key], row.text)
        compare(next()[row.key], row.text)
    }

    function test_editsReachTheFileWhenGoingHome() {
        openNewOrder()
        var id = order.orderID
        typeInto("customerPhone", "0113 496 0000")
        typeInto("jobNotesText", "Side gate")
        // The window saves the order on its way Home and then closes it.
        click("homeButton")
        compare(state(), "Home")
        var saved = pageTools.readOrder(testTools.ordersFolder() + id)
        compare(saved.custPhone, "0113 496 0000")
        compare(saved.jobNotes, "Side gate")
    }

    function test_notesAreSaved_data() {
        return [
            { tag: "appointment notes", area: "orderNotesText", key: "orderNotes", text: "Ring the bell twice" },
            { tag: "customer notes", area: "quoteNotesText", key: "quoteNotes", text: "Quote valid 30 days" },
            { tag: "worksheet notes", area: "jobNotesText", key: "jobNotes", text: "Bring the long ladder" }
        ]
    }
    function test_notesAreSaved(row) {
        openNewOrder()
        typeInto(row.area, row.text)
        // "Next..." commits the area being edited.
        compare(next()[row.key], row.text)
        compare(order[row.key], row.text)
    }

    function test_emailPopup_data() {
        return [
            { tag: "stored in lower case", typed: "Jo.Smith@Example.COM", key: Qt.Key_Return, stored: "jo.smith@example.com", red: false },
            { tag: "an invalid address shows red", typed: "not-an-address", key: Qt.Key_Return, stored: "not-an-address", red: true },
            { tag: "Escape keeps the old address", typed: "new@example.com", key: Qt.Key_Escape, stored: "old@example.com", red: false }
        ]
    }
    function test_emailPopup(row) {
        openNewOrder()
        order.custEmail = "old@example.com"
        click("customerEmail")
        var popup = find("customerEmailPopup")
        tryCompare(popup, "opened", true)
        var edit = find("customerEmailEdit")
        tryVerify(function () { return edit.activeFocus }, 2000, "popup field focused")
        compare(edit.text, "old@example.com")
        edit.selectAll()
        typeText(row.typed)
        keyClick(row.key)
        tryCompare(popup, "visible", false)
        compare(order.custEmail, row.stored)
        var field = find("customerEmail")
        compare(field.text, row.stored)
        compare(Qt.colorEqual(field.color, "red"), row.red, "red while invalid")
        verify(field.activeFocus, "focus back on the e-mail field")
    }

    function test_emailPopupOpensFromTheKeyboardAndCloseStores() {
        openNewOrder()
        var field = find("customerEmail")
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        var popup = find("customerEmailPopup")
        tryCompare(popup, "opened", true)
        typeText("ann@example.com")
        click("customerEmailClose")
        tryCompare(popup, "visible", false)
        compare(order.custEmail, "ann@example.com")
        compare(next().custEmail, "ann@example.com")
    }

    // The orders page asks for an address the mail service refused to be
    // corrected (check result 1 on the order); a new address entered here
    // ends that, an unchanged one does not.
    function test_newAddressEndsTheMailCheck_data() {
        return [
            { tag: "pasted block with a new address", paste: "Ann Jones\n1 High St\nann@example.com", popup: "", reset: true },
            { tag: "pasted block without an address", paste: "Ann Jones\n1 High St", popup: "", reset: false },
            { tag: "popup with a new address", paste: "", popup: "ann@example.com", reset: true },
            { tag: "popup with the same address", paste: "", popup: "old@example.com", reset: false }
        ]
    }
    function test_newAddressEndsTheMailCheck(d) {
        openNewOrder()
        order.custEmail = "old@example.com"
        order.mailCheckResult = 1
        if (d.paste !== "")
            paste(d.paste)
        if (d.popup !== "") {
            click("customerEmail")
            var popup = find("customerEmailPopup")
            tryCompare(popup, "opened", true)
            var edit = find("customerEmailEdit")
            tryVerify(function () { return edit.activeFocus }, 2000, "popup field focused")
            edit.selectAll()
            typeText(d.popup)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "visible", false)
        }
        compare(order.custEmail, d.reset ? "ann@example.com" : "old@example.com")
        compare(order.mailCheckResult, d.reset ? 0 : 1)
    }

    function test_tabOrderFollowsTheReadingOrder() {
        openNewOrder()
        // The left column, then the notes, then round to the first field.
        var chain = ["customerAddressText", "customerEmail", "customerPhone", "customerPostcode",
                     "customerAppointmentButton", "exVatBox", "customerNext", "orderNotesText", "quoteNotesText",
                     "jobNotesText", "customerAddressText"]
        var first = find(chain[0])
        first.forceActiveFocus()
        for (var i = 1; i < chain.length; ++i) {
            keyClick(Qt.Key_Tab)
            var item = find(chain[i])
            tryVerify(function () { return item.activeFocus }, 1000, "Tab reaches " + chain[i])
        }
    }

    // At the window's usual size "Next..." is in view without scrolling,
    // also with the account and pick lists shown and the advertisement
    // panel beside it.
    function test_nextInViewAtTheUsualSize_data() {
        return [
            { tag: "customer fields only", lists: false },
            { tag: "with account and pick list", lists: true }
        ]
    }
    function test_nextInViewAtTheUsualSize(d) {
        if (d.lists) {
            verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/edi.cfg", "[General]\nediEnabled=true\n"))
            verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/bdaccounts.csv", "Code,Name\nA1,North Branch\n"))
            localSettings.setValue("list1_sl", "North,South")
        }
        createWindow()
        win.width = 1024
        win.height = 600
        click("newOrderButton")
        compare(state(), "Customer")
        compare(find("accountCombo").visible, d.lists)
        compare(find("customerList1").visible, d.lists)
        var flick = find("customerFlick")
        var next = find("customerNext")
        var ad = find("customerAdvertisement")
        verify(ad.visible && ad.height > 0, "the advertisement panel has its place")
        tryVerify(function () { return next.mapToItem(flick, 0, 0).y + next.height <= flick.height }, 2000,
                  "Next... in view")
        compare(flick.contentY, 0)
    }

    function test_accountCombo() {
        verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/edi.cfg", "[General]\nediEnabled=true\n"))
        verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/bdaccounts.csv",
                                   "Code,Name\nA1,North Branch\nB2,South Branch\n"))
        openNewOrder()
        var combo = find("accountCombo")
        verify(combo.visible)
        compare(combo.count, 2)
        compare(combo.currentIndex, -1)
        combo.forceActiveFocus()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(combo.currentText, "South Branch")
        compare(order.bdaccnt, "South Branch")
        compare(next().bdaccCode, "B2")

        // Back on the page the stored account is selected.
        win.mainPage.state = "Customer"
        compare(find("accountCombo").currentIndex, 1)
    }

    function test_noAccountComboWithoutTheExportConfiguration() {
        verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/bdaccounts.csv", "Code,Name\nA1,North Branch\n"))
        openNewOrder()
        verify(!find("accountCombo").visible)
    }

    function test_pickList() {
        localSettings.setValue("list1_sl", "North,South")
        localSettings.setValue("list1lbl_s", "Area")
        openNewOrder()
        var combo = find("customerList1")
        verify(combo.visible)
        compare(combo.Accessible.name, "Area")
        compare(combo.count, 3)
        compare(combo.currentIndex, 0)
        combo.forceActiveFocus()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(combo.currentText, "South")
        compare(order.properties.list1sel_s, "South")
        compare(next().props.list1sel_s, "South")
        win.mainPage.state = "Customer"
        compare(find("customerList1").currentIndex, 2)
    }

    function test_noPickListWithoutTheSetting() {
        openNewOrder()
        verify(!find("customerList1").visible)
    }

    function test_exVatBoxShown_data() {
        return [
            { tag: "default VAT rate", vrD: undefined, vrB: undefined, uae: undefined, shown: true },
            { tag: "no VAT", vrD: 0, vrB: undefined, uae: undefined, shown: false },
            { tag: "UAE invoices", vrD: 5, vrB: true, uae: true, shown: false }
        ]
    }
    function test_exVatBoxShown(row) {
        if (row.vrD !== undefined) localSettings.setValue("vr_d", row.vrD)
        if (row.vrB !== undefined) localSettings.setValue("vr_b", row.vrB)
        if (row.uae !== undefined) localSettings.setValue("uae_compliant", row.uae)
        openNewOrder()
        compare(find("exVatBox").visible, row.shown)
    }

    // An order with an item whose complete button is on, a deposit of 50
    // and two payments taken.
    function prepareTradeOrder() {
        openNewOrder()
        order.addBlind("Kitchen")
        order.deposit = 50
        order.updatePayment(0, { a: "50.00", d: "2026-03-01T10:00:00.000", m: "cash" })
        order.updatePayment(1, { a: "20.00", d: "2026-03-01T11:00:00.000", m: "cheque" })
        win.mainPage.state = "Capture"
        win.mainPage.state = "Customer"
        verify(win.completeEnabled)
        tradeSpy.target = find("customerPage")
        tradeSpy.clear()
    }

    function test_exVatAsksBeforeDroppingTheDeposit() {
        prepareTradeOrder()
        var box = find("exVatBox")
        var question = find("depositQuestion")

        click("exVatBox")
        tryCompare(question, "opened", true)
        verify(question.question.indexOf("50.00") >= 0, question.question)
        // No: nothing changes.
        question.reject()
        tryCompare(question, "visible", false)
        compare(order.exVat, false)
        compare(order.deposit, 50)
        compare(box.checked, false)
        compare(tradeSpy.count, 0)
        verify(win.completeEnabled)

        click("exVatBox")
        tryCompare(question, "opened", true)
        question.accept()
        tryCompare(question, "visible", false)
        compare(order.exVat, true)
        compare(order.deposit, 0)
        compare(box.checked, true)
        compare(tradeSpy.count, 1)
        // The order must pass the review page again.
        verify(!win.completeEnabled)

        var saved = next()
        compare(saved.exVat, true)
        compare(saved.deposit, "0.00")
        // The payments taken stay as they were.
        compare(saved.payments.length, 2)
        compare(saved.payments[0].a, "50.00")
        compare(saved.payments[0].m, "cash")
        compare(saved.payments[1].a, "20.00")
    }

    function test_exVatWithoutDepositAsksNothing() {
        openNewOrder()
        tradeSpy.target = find("customerPage")
        tradeSpy.clear()
        click("exVatBox")
        verify(!find("depositQuestion").visible)
        compare(order.exVat, true)
        compare(tradeSpy.count, 1)
        click("exVatBox")
        compare(order.exVat, false)
        compare(tradeSpy.count, 2)
    }

    function test_failedSaveKeepsThePage() {
        openNewOrder()
        typeInto("customerPhone", "0113 496 0000")
        // A folder where the order file belongs: the save cannot write it.
        var path = testTools.ordersFolder() + order.orderID
        verify(pageTools.removePath(path))
        verify(pageTools.makeFolder(path))
        click("customerNext")
        var popup = find("errorPopup")
        tryCompare(popup, "visible", true)
        verify(find("errorPopupText").text.indexOf("could not be saved") >= 0, find("errorPopupText").text)
        compare(state(), "Customer")
        compare(order.custPhone, "0113 496 0000")

        // Once the folder is gone the same step saves and moves on.
        verify(pageTools.removePath(path))
        popup.close()
        var saved = next()
        compare(saved.custPhone, "0113 496 0000")
    }

    function test_failedSaveBringsTheUserBack() {
        openNewOrder()
        order.addBlind("Kitchen")
        typeInto("customerPhone", "0113 496 0000")
        var path = testTools.ordersFolder() + order.orderID
        verify(pageTools.removePath(path))
        verify(pageTools.makeFolder(path))
        // Leaving through the toolbar saves on the way out.
        click("surveyButton")
        tryCompare(find("errorPopup"), "visible", true)
        tryCompare(win.mainPage, "state", "Customer")
        compare(order.custPhone, "0113 496 0000")
        find("errorPopup").close()
        verify(pageTools.removePath(path))
        click("surveyButton")
        compare(state(), "Capture")
        compare(pageTools.readOrder(path).custPhone, "0113 496 0000")
    }

    function test_appointmentLabelWithoutTheButton() {
        localSettings.setValue("showAppointments_b", false)
        openNewOrder()
        verify(!find("customerAppointmentButton").visible)
        compare(find("customerAppointmentText").text, "")
        order.apType = "Survey"
        order.appointment = new Date(2026, 2, 9, 11, 15)
        compare(find("customerAppointmentText").text, "Survey Mon Mar 9 11:15 am")
    }

    function test_namesShownAsText() {
        openNewOrder()
        order.apType = "<b>Fit</b>"
        order.appointment = new Date(2026, 2, 9, 11, 15)
        var label = find("customerAppointmentText")
        compare(label.textFormat, Text.PlainText)
        compare(label.text, "<b>Fit</b> Mon Mar 9 11:15 am")
    }
}
