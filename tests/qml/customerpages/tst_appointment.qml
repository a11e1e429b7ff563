import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The appointment dialog of the customer page, from its button to the
// order file: what it proposes, the keys, the past question, a stored
// length that is not on the list, removing the appointment.
WindowCase {
    name: "Appointment"

    property var order: _myOrder
    property var dialog: null

    function init() {
        freshSettings(true)
        localSettings.remove("aptstep_i")
        localSettings.remove("showAppointments_b")
        localSettings.setValue("aptypes_sl", ["Survey", "Fitting", "Repair", "See notes"])
        // Monday 2 March 2026, 2 pm.
        testTools.setClock("2026-03-02T14:00:00")
        _myOrder.clear(true)
        createWindow()
        click("newOrderButton")
        compare(state(), "Customer")
        dialog = find("appointmentDialog")
    }

    function cleanup() {
        if (dialog && dialog.visible)
            dialog.close()
        if (_myOrder.orderID !== "")
            pageTools.removePath(testTools.ordersFolder() + _myOrder.orderID)
        destroyWindow()
    }

    function openDialog() {
        click("customerAppointmentButton")
        tryCompare(dialog, "opened", true)
        // The button row settles after the dialog has opened.
        var ok = find("appointmentOk")
        var cancel = find("appointmentCancel")
        tryVerify(function () { return Math.abs(ok.y - cancel.y) > ok.height || Math.abs(ok.x - cancel.x) >= ok.width }, 2000,
                  "buttons side by side")
        return dialog
    }

    function orderFile() {
        return pageTools.readOrder(testTools.ordersFolder() + order.orderID)
    }

    // Moves a combo to the entry with the text using the arrow keys, as a
    // keyboard user does.
    function chooseByKeys(name, text) {
        var combo = find(name)
        combo.forceActiveFocus()
        var target = combo.find(text)
        verify(target >= 0, text + " offered by " + name)
        var guard = 0
        while (combo.currentIndex !== target && guard++ < 200)
            keyClick(combo.currentIndex < target ? Qt.Key_Down : Qt.Key_Up)
        compare(combo.currentText, text)
    }

    function pickDay(year, month, day) {
        var calendar = find("appointmentCalendar")
        if (!calendar.visible)
            click("appointmentDate")
        tryCompare(calendar, "visible", true)
        calendar.showDate(new Date(year, month - 1, day, 12, 0))
        var cell = findIn(calendar, "calendarDay_" + year + "_" + month + "_" + day)
        waitForRendering(cell)
        mouseClick(cell)
        tryCompare(calendar, "visible", false)
    }

    function test_proposesTomorrowAtHalfPastNine() {
        openDialog()
        compare(find("appointmentDate").text, "Tue 3 Mar 2026")
        compare(find("appointmentTime").currentText, "9:30 am")
        // A new order's length.
        compare(find("appointmentDuration").currentText, "30 mins")
        compare(find("appointmentType").currentIndex, -1)
        compare(find("appointmentType").count, 4)
        tryVerify(function () { return find("appointmentType").activeFocus }, 2000, "focus on the first field")
    }

    function test_fifthTimeWhenHalfPastNineIsNotOffered() {
        localSettings.setValue("aptstep_i", 20)
        openDialog()
        compare(find("appointmentTime").currentText, "8:20 am")
        compare(find("appointmentTime").currentIndex, 4)
    }

    function test_stepOfZeroStillOffersTimes() {
        localSettings.setValue("aptstep_i", 0)
        openDialog()
        var time = find("appointmentTime")
        compare(time.textAt(0), "7:00 am")
        compare(time.textAt(1), "7:05 am")
        compare(time.currentText, "9:30 am")
    }

    function test_halfHourStep() {
        localSettings.setValue("aptstep_i", 30)
        openDialog()
        var time = find("appointmentTime")
        compare(time.textAt(0), "7:00 am")
        compare(time.textAt(1), "7:30 am")
        compare(time.textAt(time.count - 1), "7:30 pm")
    }

    function test_chosenAppointmentReachesTheOrderFile() {
        openDialog()
        chooseByKeys("appointmentType", "Fitting")
        pickDay(2026, 3, 5)
        compare(find("appointmentDate").text, "Thu 5 Mar 2026")
        chooseByKeys("appointmentTime", "2:30 pm")
        chooseByKeys("appointmentDuration", "1.5 hours")
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        verify(!find("appointmentPastQuestion").visible)

        compare(order.apType, "Fitting")
        compare(order.apmins, 90)
        compare(order.appointment.getTime(), new Date(2026, 2, 5, 14, 30).getTime())
        compare(find("customerAppointmentText").text, "Fitting Thu Mar 5 2:30 pm")
        var saved = orderFile()
        compare(saved.apmnt, "2026-03-05T14:30:00.000")
        compare(saved.apmins, 90)
        compare(saved.apType, "Fitting")
    }

    // The calendar takes room only while it is shown: a day picked from it
    // leaves the dialog as compact as it opened, with its buttons below
    // the date instead of a page's height of empty space.
    function test_closedCalendarTakesNoRoom() {
        openDialog()
        var closed = dialog.height
        var ok = find("appointmentOk")
        var date = find("appointmentDate")
        var gap = ok.mapToItem(null, 0, 0).y - date.mapToItem(null, 0, date.height).y
        click("appointmentDate")
        var calendar = find("appointmentCalendar")
        tryCompare(calendar, "visible", true)
        tryVerify(function () { return dialog.height > closed + calendar.height / 2 }, 2000, "room for the calendar")
        pickDay(2026, 3, 6)
        tryCompare(dialog, "height", closed)
        tryCompare(dialog, "implicitHeight", closed)
        tryVerify(function () { return ok.mapToItem(null, 0, 0).y - date.mapToItem(null, 0, date.height).y === gap },
                  2000, "OK back below the date")
        compare(date.text, "Fri 6 Mar 2026")
    }

    function test_enterAcceptsAndEscapeCloses() {
        openDialog()
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        verify(isNaN(order.appointment.getTime()), "Escape keeps the order without appointment")

        openDialog()
        chooseByKeys("appointmentType", "Survey")
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        compare(order.apType, "Survey")
        compare(orderFile().apmnt, "2026-03-03T09:30:00.000")
        compare(orderFile().apmins, 30)
    }

    function test_pastAppointmentIsAskedAbout() {
        openDialog()
        // Today at 9:30 am is before 2 pm.
        pickDay(2026, 3, 2)
        compare(find("appointmentTime").currentText, "9:30 am")
        click("appointmentOk")
        var question = find("appointmentPastQuestion")
        tryCompare(question, "opened", true)
        compare(question.question, "This appointment is in the past.<p>Press 'Yes' to accept")

        // No: back in the dialog with the choices kept.
        question.reject()
        tryCompare(dialog, "opened", true)
        compare(find("appointmentDate").text, "Mon 2 Mar 2026")
        compare(find("appointmentTime").currentText, "9:30 am")
        verify(isNaN(order.appointment.getTime()), "nothing stored yet")

        // Later today is not in the past.
        chooseByKeys("appointmentTime", "7:00 pm")
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        verify(!question.visible, "no question for later today")
        compare(orderFile().apmnt, "2026-03-02T19:00:00.000")
    }

    function test_pastAppointmentKeptWhenAccepted() {
        openDialog()
        pickDay(2026, 2, 27)
        click("appointmentOk")
        var question = find("appointmentPastQuestion")
        tryCompare(question, "opened", true)
        question.accept()
        tryCompare(question, "visible", false)
        verify(!dialog.visible)
        compare(orderFile().apmnt, "2026-02-27T09:30:00.000")
    }

    function test_storedLengthNotOnTheListIsKept() {
        order.appointment = new Date(2026, 2, 10, 10, 10)
        order.apmins = 100
        order.apType = "Measure"
        openDialog()
        compare(find("appointmentDate").text, "Tue 10 Mar 2026")
        compare(find("appointmentDuration").currentText, "1 hour 40 mins")
        compare(find("appointmentTime").currentText, "10:10 am")
        // A type the account no longer lists is still the order's.
        compare(find("appointmentType").currentText, "Measure")
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        var saved = orderFile()
        compare(saved.apmins, 100)
        compare(saved.apmnt, "2026-03-10T10:10:00.000")
        compare(saved.apType, "Measure")
    }

    function test_clearRemovesTheAppointment() {
        order.appointment = new Date(2026, 2, 10, 11, 0)
        order.apmins = 60
        order.apType = "Survey"
        openDialog()
        click("appointmentClear")
        compare(find("appointmentDate").text, "")
        compare(find("appointmentTime").currentIndex, -1)
        compare(find("appointmentDuration").currentText, "")
        compare(find("appointmentType").currentIndex, -1)
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        verify(isNaN(order.appointment.getTime()))
        compare(order.apmins, 0)
        compare(order.apType, "")
        compare(find("customerAppointmentText").text, "")
        var saved = orderFile()
        verify(saved.orderID === order.orderID, "the order was saved")
        verify(saved.apmnt === undefined && saved.apmins === undefined && saved.apType === undefined,
               JSON.stringify(saved))
    }

    function test_dayPickedAfterClearGetsATime() {
        openDialog()
        click("appointmentClear")
        pickDay(2026, 3, 6)
        compare(find("appointmentTime").currentText, "9:30 am")
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        compare(orderFile().apmnt, "2026-03-06T09:30:00.000")
    }

    function test_typesAreReadAtEveryOpening() {
        openDialog()
        compare(find("appointmentType").count, 4)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        localSettings.setValue("aptypes_sl", ["Survey", "Fitting", "Repair", "See notes", "Service"])
        openDialog()
        compare(find("appointmentType").count, 5)
        compare(find("appointmentType").textAt(4), "Service")
    }

    function test_failedSaveIsShown() {
        verify(pageTools.removePath(testTools.ordersFolder() + order.orderID))
        verify(pageTools.makeFolder(testTools.ordersFolder() + order.orderID))
        openDialog()
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        tryCompare(find("errorPopup"), "visible", true)
        verify(find("errorPopupText").text.indexOf("could not be saved") >= 0, find("errorPopupText").text)
        compare(state(), "Customer")
        find("errorPopup").close()
        pageTools.removePath(testTools.ordersFolder() + order.orderID)
    }
}
