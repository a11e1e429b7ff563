import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../kit/find.js" as Find
import "../../../qml/payments"

Item {
    id: root
    width: 800
    height: 600

    PaymentsDlg { id: dlg }

    TestCase {
        name: "PaymentsDlg"
        when: windowShown

        function findChild(parent, name) {
            if (!parent)
                return null
            if (parent.objectName === name)
                return parent
            var kids = parent.children !== undefined ? parent.children : []
            for (var i = 0; i < kids.length; ++i) {
                var f = findChild(kids[i], name)
                if (f)
                    return f
            }
            if (parent.contentItem && parent.contentItem !== parent) {
                var g = findChild(parent.contentItem, name)
                if (g)
                    return g
            }
            return null
        }

        function test_rowsAreWrittenBackOnClose() {
            _myOrder.clear(true)
            _myOrder.updatePayment(-1, { a: "20.00", d: "2026-03-01T10:00:00.000", m: "cash" })
            _myOrder.updatePayment(-1, { a: "5.00", d: "2026-02-01T10:00:00.000" })
            _myOrder.fittingCost = 10
            dlg.open()
            tryCompare(dlg, "opened", true)
            compare(dlg.paid, 25)
            compare(dlg.title, "Payments for " + _myOrder.orderID)
            // Oldest first in the table.
            var partButton = findChild(dlg.contentItem, "partPayment")
            verify(partButton)
            partButton.clicked()
            dlg.addRow(7.5)
            compare(dlg.paid, 32.5)
            dlg.close()
            tryCompare(dlg, "visible", false)
            var saved = _myOrder.json.payments
            // The zero part payment is dropped; the rest keep the table's order.
            compare(saved.length, 3)
            compare(saved[0].a, "5.00")
            compare(saved[1].a, "20.00")
            compare(saved[1].m, "cash")
            compare(saved[2].a, "7.50")
            compare(_myOrder.totalPayments(), 32.5)
        }

        // The dialog rebuilds the array from its rows, so fewer rows than
        // entries must leave fewer entries: the clearing step empties it first.
        function test_closingWithFewerRowsDropsTheRest() {
            _myOrder.clear(true)
            _myOrder.updatePayment(-1, { a: "20.00", d: "2026-03-01T10:00:00.000" })
            _myOrder.updatePayment(-1, { a: "0.00", d: "2026-03-02T10:00:00.000" })
            dlg.open()
            tryCompare(dlg, "opened", true)
            dlg.close()
            tryCompare(dlg, "visible", false)
            compare(_myOrder.json.payments.length, 1)
            compare(_myOrder.json.payments[0].a, "20.00")
        }

        function test_balanceRowOnlyWhileSomethingIsLeft() {
            _myOrder.clear(true)
            _myOrder.fittingCost = 0
            dlg.open()
            tryCompare(dlg, "opened", true)
            compare(dlg.balance, 0)
            var pay = findChild(dlg.contentItem, "payBalance")
            verify(pay)
            verify(!pay.visible)
            dlg.close()
            tryCompare(dlg, "visible", false)
        }

        // Every control of the dialog with payment rows, of the calendar and
        // of the question before a row goes can be found by name and is
        // named for a screen reader.
        function test_everyControlIsNamed_data() {
            return [
                { tag: "rows", open: "" },
                { tag: "calendar", open: "dateButton", popup: "calendarPopup" },
                { tag: "shares", open: "shareButton", popup: "shareMenu" },
                { tag: "remove question", open: "removeButton", popup: "removePaymentDialog" }
            ]
        }
        function test_everyControlIsNamed(d) {
            _myOrder.clear(true)
            _myOrder.updatePayment(-1, { a: "20.00", d: "2026-01-10T10:00:00.000", m: "cash" })
            _myOrder.updatePayment(-1, { a: "5.00", d: "2026-02-01T10:00:00.000" })
            _myOrder.fittingCost = 40
            dlg.open()
            tryCompare(dlg, "opened", true)
            compare(testTools.unnamedControls(dlg), [])
            if (d.open !== "") {
                var button = null
                tryVerify(function () { button = Find.child(dlg, d.open); return button !== null })
                mouseClick(button)
                var popup = Find.child(dlg, d.popup)
                verify(popup, d.popup)
                tryCompare(popup, "opened", true)
                compare(testTools.unnamedControls(popup), [])
                popup.close()
                tryCompare(popup, "visible", false)
            }
            dlg.close()
            tryCompare(dlg, "visible", false)
        }

        // A payment's date is picked from the month calendar, which opens
        // on the payment's own month; the day stays the day picked.
        function test_dateFromTheCalendar() {
            _myOrder.clear(true)
            _myOrder.updatePayment(-1, { a: "20.00", d: "2026-01-10T10:00:00.000", m: "cash" })
            dlg.open()
            tryCompare(dlg, "opened", true)
            var dateButton = null
            tryVerify(function() { dateButton = Find.child(dlg, "dateButton"); return dateButton !== null })
            compare(dateButton.text, "10/01/26")
            mouseClick(dateButton)
            var picker = Find.child(dlg, "paymentCalendar")
            verify(picker)
            tryCompare(picker, "visible", true)
            compare(picker.shownYear, 2026)
            compare(picker.shownMonth, 0)
            // Back a month, across the year, then a day of December.
            mouseClick(findChild(picker, "calendarPrevious"))
            compare(picker.shownYear, 2025)
            var day = findChild(picker, "calendarDay_2025_12_24")
            verify(day)
            mouseClick(day)
            tryCompare(dateButton, "text", "24/12/25")
            dlg.close()
            tryCompare(dlg, "visible", false)
            compare(_myOrder.json.payments.length, 1)
            compare(_myOrder.json.payments[0].d.substring(0, 10), "2025-12-24")
        }
    }
}
