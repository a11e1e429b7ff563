import QtQuick 2.15
import QtTest 1.15
import "../reviewcase"

// Pictures of the review page (details and margins of a three-item order)
// and of the signature page with a signature drawn, in the real window
// system, kept in the build folder (screenshots/) for a person to look at.
ReviewCase {
    name: "ReviewScreens"

    function initTestCase() {
        freshReviewSettings()
        localSettings.setValue("margins_b", true)
        localSettings.setValue("cconf_s", "I accept the quotation above and the terms of sale.")
        localSettings.setValue("terms_s", "Goods remain the property of the company until paid for in full. Made-to-measure blinds cannot be returned.")
        localSettings.setValue("agreechk_s", "I have read and agree to the terms.")
        createWindow()
        win.width = 1024
        win.height = 768
        makeOrder(threeItems())
        openReview()
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    function picture(name) {
        waitForRendering(win.contentItem, 5000)
        wait(300)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    function test_1_review() {
        retype("additionsField", "45")
        retype("discountField", "5")
        retype("depositField", "100")
        keyClick(Qt.Key_Tab)
        picture("review")
        var sort = find("sortCombo")
        sort.popup.open()
        tryCompare(sort.popup, "opened", true)
        picture("review-sort")
        sort.popup.close()
        tryCompare(sort.popup, "visible", false)
    }

    function test_2_signature() {
        click("signatureButton")
        var loader = find("signatureLoader")
        tryVerify(function () { return loader.item && loader.item.opened }, 3000)
        var pen = find("signingMouseArea")
        // A written name, roughly.
        var pts = [[40, 120], [60, 60], [80, 130], [100, 70], [120, 120], [150, 90], [170, 110], [200, 60],
                   [210, 130], [240, 100], [270, 95], [300, 120], [330, 70], [350, 125], [390, 90], [430, 110]]
        mousePress(pen, pts[0][0], pts[0][1])
        for (var i = 1; i < pts.length; ++i)
            mouseMove(pen, pts[i][0], pts[i][1], -1, Qt.LeftButton)
        mouseRelease(pen, pts[pts.length - 1][0], pts[pts.length - 1][1])
        mouseClick(pen, 460, 140)
        picture("signature")
        click("okButton")
        tryCompare(loader, "active", false)
        picture("review-signed")
    }

    function test_3_paidInFull() {
        click("detailsBox")
        click("payButton")
        var dialog = find("payDialog")
        tryCompare(dialog, "opened", true)
        picture("review-pay-question")
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        var combo = find("balanceTypeCombo")
        combo.currentIndex = combo.find("debit card")
        combo.activated(combo.currentIndex)
        picture("review-paid")
    }

    // The payments of the order in their dialog, over the review window:
    // an amount that is no number (from an order made elsewhere) shows as
    // none, and every field of a row is reached with Tab.
    function test_4_paymentsDialog() {
        _myOrder.saveJson("payments", null)
        _myOrder.updatePayment(-1, { a: "100.00", d: "2026-12-20T10:00:00.000", m: "cash", n: "Deposit at the visit" })
        _myOrder.updatePayment(-1, { a: "Infinity", d: "2026-12-21T10:00:00.000", m: "cheque" })
        var component = Qt.createComponent("qrc:/qml/payments/PaymentsDlg.qml")
        compare(component.status, Component.Ready, component.errorString())
        var dialog = component.createObject(win.contentItem, { x: (win.width - 640) / 2, y: 80 })
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(find("totalPaid").text, "Total Paid: 100.00")
        picture("payments")
        // The keyboard is in the dialog, not on the page behind it.
        keyClick(Qt.Key_Tab)
        verify(win.activeFocusItem && testTools.find(dialog, win.activeFocusItem.objectName) === win.activeFocusItem,
               "Tab stays in the dialog: " + (win.activeFocusItem ? win.activeFocusItem.objectName : "nothing"))

        var amount = findIn(dialog, "amountField")
        amount.forceActiveFocus()
        var reached = []
        for (var i = 0; i < 6; ++i) {
            reached.push(win.activeFocusItem ? (win.activeFocusItem.objectName || win.activeFocusItem.toString()) : "")
            keyClick(Qt.Key_Tab)
        }
        compare(reached.join(", "), "amountField, methodCombo, notesField, removeButton, dateButton, amountField")

        var named = ["partPayment", "shareButton", "payBalance", "dateButton", "amountField", "methodCombo",
                     "notesField", "removeButton"]
        for (var n = 0; n < named.length; ++n)
            verify(String(findIn(dialog, named[n]).Accessible.name).trim() !== "", named[n] + " has an accessible name")
        var shareButton = findIn(dialog, "shareButton")
        shareButton.forceActiveFocus()
        keyClick(Qt.Key_Space)
        var share = findIn(dialog, "share0")
        tryCompare(share, "visible", true)
        compare(share.Accessible.name, "Pay 50%")
        // The shares open under the button, whatever opened them.
        var at = share.mapToItem(shareButton, 0, 0)
        verify(Math.abs(at.x) < 20 && at.y >= shareButton.height - 2 && at.y < shareButton.height + 20,
               "the shares open under the button: " + at.x + ", " + at.y)
        picture("payments-share-menu")
        keyClick(Qt.Key_Escape)
        tryCompare(share, "visible", false)

        findIn(dialog, "dateButton").clicked()
        var calendar = findIn(dialog, "calendarPopup")
        tryCompare(calendar, "opened", true)
        picture("payments-calendar")
        keyClick(Qt.Key_Escape)
        tryCompare(calendar, "visible", false)

        findIn(dialog, "removeButton").clicked()
        var question = findIn(dialog, "removePaymentDialog")
        tryCompare(question, "opened", true)
        wait(400)
        picture("payments-remove-question")
        keyClick(Qt.Key_Escape)
        tryCompare(question, "visible", false)
        verify(dialog.visible, "Escape closes the question, not the payments")
        dialog.close()
        tryCompare(dialog, "visible", false)
        dialog.destroy()
    }
}
