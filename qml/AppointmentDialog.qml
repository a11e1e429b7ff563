import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml"
import "qrc:/qml/comps"
import "qrc:/qml/appointment.js" as Apt

// The customer's appointment: its type, day, time and length. OK writes
// it into the open order and saves the order; OK without a day removes the
// appointment. A day and time before now is kept only when the user says so.
Dialog {
    id: dlg
    objectName: "appointmentDialog"

    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    // The day picked, or null for no appointment.
    property var pickedDate: null
    property var times: []
    property var durations: []
    property var types: []

    // The order was saved after OK (ok false: the save failed).
    signal saved(bool ok)

    // Now, from the application's clock.
    function now() {
        return typeof Utils !== "undefined" && Utils.currentMSecsSinceEpoch
               ? new Date(Utils.currentMSecsSinceEpoch()) : new Date()
    }

    function settingsValue(key, fallback) {
        return typeof localSettings !== "undefined" ? localSettings.value(key, fallback) : fallback
    }

    // Opens on the order's appointment, or proposes one for tomorrow.
    function openForOrder() {
        var stored = order ? order.appointment : null
        var hasStored = Apt.isValidDate(stored)
        var start = Apt.startFor(stored, now())
        var t = Apt.timesFor(settingsValue("aptstep_i", Apt.defaultStep), start, hasStored)
        times = t.times
        timeCombo.currentIndex = t.index

        var d = Apt.durationsFor(order ? order.apmins : 0)
        durations = d.durations
        durationCombo.currentIndex = d.index

        // The types are read at every opening: an account download may
        // have changed them.
        var list = typeof localSettings !== "undefined" ? localSettings.getList("aptypes_sl") : []
        types = Apt.typesFor(list, order ? order.apType : "")
        typeCombo.currentIndex = order ? types.indexOf(order.apType) : -1

        pickedDate = start
        calendar.today = now()
        calendar.selectedDate = start
        calendar.showDate(start)
        calendarShown = false
        open()
    }

    // The "x" button: no appointment at all.
    function clearChoices() {
        pickedDate = null
        timeCombo.currentIndex = -1
        durationCombo.currentIndex = 0
        typeCombo.currentIndex = -1
        calendar.selectedDate = new Date(NaN)
    }

    function pickDay(day) {
        pickedDate = day
        // A day picked after "x" gets the time a new appointment would.
        if (timeCombo.currentIndex < 0)
            timeCombo.currentIndex = Apt.timesFor(settingsValue("aptstep_i", Apt.defaultStep),
                                                  Apt.startFor(null, now()), false).index
        calendarShown = false
        dateField.forceActiveFocus()
    }

    function chosenAppointment() {
        return Apt.appointmentAt(pickedDate, timeCombo.currentIndex >= 0 ? times[timeCombo.currentIndex] : "")
    }

    // OK: pastAccepted when the user has already said yes to a past time.
    function finish(pastAccepted) {
        if (!order)
            return
        if (!Apt.isValidDate(pickedDate)) {
            order.apmins = 0
            order.clearAppointment()
            order.apType = ""
        } else {
            var when = chosenAppointment()
            if (!pastAccepted && Apt.isPast(when, now())) {
                pastQuestion.open()
                return
            }
            order.appointment = when
            var d = durations[durationCombo.currentIndex]
            order.apmins = d ? d.minutes : 0
            order.apType = typeCombo.currentIndex >= 0 ? types[typeCombo.currentIndex] : ""
        }
        order.changed = true
        saved(order.saveOrder())
    }

    property bool calendarShown: false

    // The dialog's own sizes.
    readonly property int typeWidth: 200
    readonly property int dateWidth: 170
    readonly property int timeWidth: 130

    title: "Appointment"
    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.max(0, Math.round((parent.height - height) / 2))
    // Follows what the dialog holds: it shrinks again when the calendar
    // closes instead of keeping the calendar's room as empty space.
    height: implicitHeight
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onOpened: typeCombo.forceActiveFocus()
    onAccepted: finish(false)

    contentItem: ColumnLayout {
        spacing: 8
        Keys.onReturnPressed: dlg.accept()
        Keys.onEnterPressed: dlg.accept()

        RowLayout {
            spacing: 8
            Label {
                text: "Appointment Type"
                font.pixelSize: Style.textSize
            }
            OComboBox {
                id: typeCombo
                // A closed combo takes Enter for itself; here it means OK.
                onReturnWhileClosed: dlg.accept()
                objectName: "appointmentType"
                Accessible.name: "Appointment Type"
                Layout.fillWidth: true
                Layout.minimumWidth: dlg.typeWidth
                model: dlg.types
            }
            HelpButton {
                objectName: "appointmentHelp"
                info: "Choose the type of appointment, then its day from the calendar (click the date), its time and how long it takes.\nThe x button removes the appointment; OK without a date removes it too."
            }
        }

        GridLayout {
            columns: 4
            columnSpacing: 8
            rowSpacing: 4

            Label { text: "Date"; font.bold: true }
            Label { text: "Time"; font.bold: true }
            Label { text: "Duration"; font.bold: true }
            Item { width: 1; height: 1 }

            Button {
                id: dateField
                objectName: "appointmentDate"
                Accessible.name: "Date"
                Accessible.description: text
                Layout.preferredWidth: dlg.dateWidth
                text: Apt.isValidDate(dlg.pickedDate) ? dlg.pickedDate.toLocaleDateString(Qt.locale("C"), "ddd d MMM yyyy") : ""
                contentItem: Text {
                    text: dateField.text
                    font: dateField.font
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    implicitHeight: Style.buttonHeight
                    color: Style.fieldFill
                    border.color: dateField.activeFocus ? Style.orange : Style.midGrey
                    border.width: dateField.activeFocus ? 2 : 1
                }
                onClicked: dlg.calendarShown = !dlg.calendarShown
            }
            OComboBox {
                id: timeCombo
                // A closed combo takes Enter for itself; here it means OK.
                onReturnWhileClosed: dlg.accept()
                objectName: "appointmentTime"
                Accessible.name: "Time"
                Layout.preferredWidth: dlg.timeWidth
                model: dlg.times
            }
            OComboBox {
                id: durationCombo
                // A closed combo takes Enter for itself; here it means OK.
                onReturnWhileClosed: dlg.accept()
                objectName: "appointmentDuration"
                Accessible.name: "Duration"
                Layout.preferredWidth: dlg.dateWidth
                model: dlg.durations.map(function (d) { return d.text })
            }
            Button {
                objectName: "appointmentClear"
                Accessible.name: "Remove the appointment"
                text: "x"
                implicitWidth: Style.buttonHeight
                onClicked: dlg.clearChoices()
            }
        }

        OCalendar {
            id: calendar
            objectName: "appointmentCalendar"
            Layout.alignment: Qt.AlignHCenter
            visible: dlg.calendarShown
            onClicked: dlg.pickDay(date)
            onDismissed: {
                dlg.calendarShown = false
                dateField.forceActiveFocus()
            }
            // Opened from the date field, the days take the keyboard.
            onVisibleChanged: if (visible) takeKeys()
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "appointmentOk"
            text: Style.okText
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "appointmentCancel"
            text: Style.cancelText
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    ConfirmDialog {
        id: pastQuestion
        objectName: "appointmentPastQuestion"
        question: "This appointment is in the past.<p>Press 'Yes' to accept"
        onAccepted: dlg.finish(true)
        // No: back to the dialog with the choices as they were.
        onRejected: dlg.open()
    }
}
