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

    // A day was clicked (also when it was already the selected one).
    signal clicked(date date)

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

            delegate: Rectangle {
                id: cell
                // The model's own roles, not its date: a day handed over as
                // a date may be midnight UTC, the day before west of Greenwich.
                readonly property bool inMonth: model.month === grid.month
                readonly property bool isSelected: Cal.isDay(cal.selectedDate, model.year, model.month, model.day)
                readonly property bool isToday: Cal.isDay(cal.today, model.year, model.month, model.day)

                objectName: "calendarDay_" + model.year + "_" + (model.month + 1) + "_" + model.day
                Accessible.role: Accessible.Button
                Accessible.name: Cal.dayDate(model.year, model.month, model.day).toLocaleDateString(grid.locale, Locale.LongFormat)
                implicitWidth: Style.calCell
                implicitHeight: Style.calCell
                border.color: Style.calFrame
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
