import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.calendar 1.0
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/calendar.js" as Cal

// A month of days to pick a date from. It opens on the current month; "<"
// and ">" move a month at a time across years. Days are laid out and named
// as in British English, weeks starting on Monday.
Frame {
    id: cal
    objectName: "calendar"

    property date today: new Date()
    property date selectedDate
    property color backgroundColor: Style.fieldFill
    property int btnSz: Style.calButton

    // The month on show.
    property int shownYear: today.getFullYear()
    property int shownMonth: today.getMonth()

    // The day the keyboard is on: the arrows move it a day or a week,
    // Page Up and Page Down a month; Return or Space picks it.
    property date cursorDate: Cal.dayDate(today.getFullYear(), today.getMonth(), today.getDate())
    readonly property alias grid: grid

    // A day was clicked (also when it was already the selected one).
    signal clicked(date date)
    // Escape on the days: the calendar is put away without a choice.
    signal dismissed()

    // The keyboard goes to the days, on the selected day or else today.
    function takeKeys() {
        var from = isNaN(selectedDate.getTime()) ? today : selectedDate
        moveCursorTo(Cal.dayDate(from.getFullYear(), from.getMonth(), from.getDate()))
        grid.forceActiveFocus(Qt.TabFocusReason)
    }

    function moveCursorTo(day) {
        cursorDate = day
        showDate(day)
    }

    function showMonth(delta) {
        var m = Cal.shiftMonth(shownYear, shownMonth, delta)
        shownYear = m.year
        shownMonth = m.month
    }

    function showDate(date) {
        shownYear = date.getFullYear()
        shownMonth = date.getMonth()
    }

    function pick(year, month, day) {
        shownYear = year
        shownMonth = month
        selectedDate = Cal.dayDate(year, month, day)
        clicked(selectedDate)
    }

    background: Rectangle {
        color: cal.backgroundColor
        border.color: Style.calFrame
    }

    ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "calendarPrevious"
                Accessible.name: "Previous month"
                text: "<"
                implicitWidth: cal.btnSz
                implicitHeight: cal.btnSz
                onClicked: cal.showMonth(-1)
            }
            Label {
                objectName: "calendarTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
                font.bold: true
                font.pixelSize: Style.textSizePlus
            }
            Button {
                objectName: "calendarNext"
                Accessible.name: "Next month"
                text: ">"
                implicitWidth: cal.btnSz
                implicitHeight: cal.btnSz
                onClicked: cal.showMonth(1)
            }
        }

        DayOfWeekRow {
            Layout.fillWidth: true
            locale: grid.locale
        }

        MonthGrid {
            id: grid
            objectName: "calendarGrid"
            Accessible.name: "Days of " + title
            Layout.fillWidth: true
            month: cal.shownMonth
            year: cal.shownYear
            locale: Qt.locale(Style.calLocale)
            spacing: 0
            focusPolicy: Qt.StrongFocus

            Keys.onPressed: {
                var moves = {}
                moves[Qt.Key_Left] = [-1, 0]
                moves[Qt.Key_Right] = [1, 0]
                moves[Qt.Key_Up] = [-7, 0]
                moves[Qt.Key_Down] = [7, 0]
                moves[Qt.Key_PageUp] = [0, -1]
                moves[Qt.Key_PageDown] = [0, 1]
                var m = moves[event.key]
                if (m) {
                    cal.moveCursorTo(m[1] !== 0 ? Cal.addMonths(cal.cursorDate, m[1]) : Cal.addDays(cal.cursorDate, m[0]))
                    event.accepted = true
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    cal.pick(cal.cursorDate.getFullYear(), cal.cursorDate.getMonth(), cal.cursorDate.getDate())
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    cal.dismissed()
                    event.accepted = true
                }
            }
            // Escape belongs to the days before the dialog around them.
            Keys.onShortcutOverride: event.accepted = (event.key === Qt.Key_Escape)

            delegate: Rectangle {
                id: cell
                // The model's own roles, not its date: a day handed over as
                // a date may be midnight UTC, the day before west of Greenwich.
                readonly property bool inMonth: model.month === grid.month
                readonly property bool isSelected: Cal.isDay(cal.selectedDate, model.year, model.month, model.day)
                readonly property bool isToday: Cal.isDay(cal.today, model.year, model.month, model.day)
                readonly property bool isCursor: grid.activeFocus && Cal.isDay(cal.cursorDate, model.year, model.month, model.day)

                objectName: "calendarDay_" + model.year + "_" + (model.month + 1) + "_" + model.day
                Accessible.role: Accessible.Button
                Accessible.name: Cal.dayDate(model.year, model.month, model.day).toLocaleDateString(grid.locale, Locale.LongFormat)
                implicitWidth: Style.calCell
                implicitHeight: Style.calCell
                // The keyboard's day is framed as a focused field is.
                border.color: isCursor ? Style.orange : Style.calFrame
                border.width: isCursor ? Style.focusFrameWidth : 1
                z: isCursor ? 1 : 0
                color: isSelected ? Style.calSelected : (isToday ? Style.calToday : "transparent")

                Text {
                    anchors.centerIn: parent
                    text: model.day
                    font.pixelSize: Style.textSize
                    color: cell.isSelected ? Style.calSelectedText : (cell.inMonth ? Style.calDay : Style.calOtherMonth)
                }

                MouseArea {
                    objectName: "calendarDayArea"
                    anchors.fill: parent
                    onClicked: cal.pick(model.year, model.month, model.day)
                }
            }
        }
    }
}
