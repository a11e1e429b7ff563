import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Every control the customer and complete pages show, and those of the
// dialogs a user opens there, can be found by name and is named for a
// screen reader.
WindowCase {
    name: "CustomerControlNames"

    readonly property string orderId: "260302-anna-7"

    function initTestCase() {
        verify(pageTools.installCatalogue())
        verify(pageTools.copyFixture("documents/quote.m", testTools.dataFolder() + "/VelaCfg/quote.m"))
        verify(pageTools.copyFixture("worksheet/job.m", testTools.dataFolder() + "/VelaCfg/job.m"))
    }

    function init() {
        freshSettings(true)
        localSettings.setValue("aptypes_sl", ["Survey", "Fitting", "Repair", "See notes"])
        localSettings.setValue("list1_sl", ["Trade", "Retail"])
        localSettings.setValue("list1lbl_s", "Source")
        // Monday 2 March 2026, 2 pm.
        testTools.setClock("2026-03-02T14:00:00")
        pageTools.removePath(testTools.ordersFolder() + orderId)
        _myOrder.clear(true)
    }

    function cleanup() {
        var popups = ["customerEmailPopup", "appointmentPastQuestion", "appointmentDialog"]
        for (var i = 0; win && i < popups.length; ++i) {
            var p = testTools.find(win, popups[i])
            if (p && p.visible)
                p.close()
        }
        if (win && _myOrder.orderID !== "" && _myOrder.orderID !== orderId)
            pageTools.removePath(testTools.ordersFolder() + _myOrder.orderID)
        destroyWindow()
    }

    function test_everyControlIsNamed_data() {
        return [
            { tag: "customer page", page: "customer", steps: [] },
            { tag: "e-mail popup", page: "customer", steps: ["customerEmail"], popup: "customerEmailPopup" },
            { tag: "appointment", page: "customer", steps: ["customerAppointmentButton"], popup: "appointmentDialog" },
            { tag: "appointment calendar", page: "customer", steps: ["customerAppointmentButton", "appointmentDate"],
              popup: "appointmentDialog", shown: "appointmentCalendar" },
            { tag: "past appointment", page: "customer", steps: ["customerAppointmentButton", "today", "appointmentOk"],
              popup: "appointmentPastQuestion" },
            { tag: "complete page", page: "complete", steps: [] },
            { tag: "document", page: "complete", steps: ["viewDocumentButton"], shown: "documentOverlay" }
        ]
    }
    function test_everyControlIsNamed(d) {
        createWindow()
        if (d.page === "customer") {
            click("newOrderButton")
            compare(state(), "Customer")
        } else {
            verify(pageTools.copyFixture("orders/complete_order.json", testTools.ordersFolder() + orderId))
            verify(_myOrder.loadOrder(orderId, 2, false))
            win.mainPage.state = "Customer"
            click("completeButton")
            compare(state(), "Complete")
        }
        for (var i = 0; i < d.steps.length; ++i) {
            if (d.steps[i] === "today") {
                // Today at the first time offered, which is before 2 pm.
                var calendar = find("appointmentCalendar")
                if (!calendar.visible)
                    click("appointmentDate")
                tryCompare(calendar, "visible", true)
                var cell = findIn(calendar, "calendarDay_2026_3_2")
                waitForRendering(cell)
                mouseClick(cell)
                tryCompare(calendar, "visible", false)
            } else {
                click(d.steps[i])
            }
        }
        if (d.popup) {
            var popup = find(d.popup)
            tryCompare(popup, "opened", true)
            compare(testTools.unnamedControls(popup), [])
        }
        if (d.shown) {
            var item = find(d.shown)
            tryCompare(item, "visible", true)
            compare(testTools.unnamedControls(item), [])
        }
        compare(testTools.unnamedControls(win), [])
    }
}
