import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml"
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/calendar.js" as Cal

Item {
    id: root
    width: 420
    height: 420

    OCalendar {
        id: cal
        today: new Date(2026, 0, 15, 12, 0, 0)
    }

    SignalSpy { id: clickedSpy; target: cal; signalName: "clicked" }
    SignalSpy { id: dismissedSpy; target: cal; signalName: "dismissed" }

    TestCase {
        name: "OCalendar"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var kids = item.children
            for (var i = 0; i < kids.length; ++i) {
                var f = find(kids[i], name)
                if (f)
                    return f
            }
            if (item.contentItem && item.contentItem !== item)
                return find(item.contentItem, name)
            return null
        }

        function init() {
            cal.selectedDate = new Date(NaN)
            cal.showDate(cal.today)
            clickedSpy.clear()
            dismissedSpy.clear()
        }

        function test_shiftMonth_data() {
            return [
                { tag: "back from January", year: 2026, month: 0, delta: -1, y: 2025, m: 11 },
                { tag: "on from December", year: 2025, month: 11, delta: 1, y: 2026, m: 0 },
                { tag: "within a year", year: 2026, month: 4, delta: 1, y: 2026, m: 5 },
                { tag: "a year back", year: 2026, month: 3, delta: -12, y: 2025, m: 3 },
                { tag: "thirteen back", year: 2026, month: 0, delta: -13, y: 2024, m: 11 },
                { tag: "thirteen on", year: 2026, month: 11, delta: 13, y: 2028, m: 0 }
            ]
        }
        function test_shiftMonth(row) {
            var r = Cal.shiftMonth(row.year, row.month, row.delta)
            compare(r.year, row.y)
            compare(r.month, row.m)
        }

        function test_opensOnTheMonthOfToday() {
            compare(cal.shownYear, 2026)
            compare(cal.shownMonth, 0)
            compare(find(cal, "calendarTitle").text, "January 2026")
        }

        function test_backFromJanuaryGivesDecemberOfTheYearBefore() {
            mouseClick(find(cal, "calendarPrevious"))
            compare(cal.shownYear, 2025)
            compare(cal.shownMonth, 11)
            compare(find(cal, "calendarTitle").text, "December 2025")
            verify(find(cal, "calendarDay_2025_12_31"))
            mouseClick(find(cal, "calendarNext"))
            mouseClick(find(cal, "calendarNext"))
            compare(find(cal, "calendarTitle").text, "February 2026")
        }

        // British English: weeks start on Monday, so January 2026 (which
        // starts on a Thursday) opens with Monday 29 December.
        function test_weeksStartOnMonday() {
            var grid = find(cal, "calendarGrid")
            compare(grid.locale.firstDayOfWeek, Locale.Monday)
            var first = find(cal, "calendarDay_2025_12_29")
            verify(first)
            compare(first.inMonth, false)
            verify(!find(cal, "calendarDay_2025_12_28"))
        }

        function test_todayIsMarked() {
            var day = find(cal, "calendarDay_2026_1_15")
            verify(day.isToday)
            compare(day.color, Style.calToday)
            compare(find(cal, "calendarDay_2026_1_16").isToday, false)
        }

        // A day of the next month shown in the grid selects that day and
        // moves the calendar to its month.
        // The keyboard's day, moved from Thursday 15 January 2026 (or the
        // selected day) and picked with Return or Space.
        function test_keys_data() {
            return [
                { tag: "right", keys: [Qt.Key_Right], y: 2026, m: 0, d: 16 },
                { tag: "left twice", keys: [Qt.Key_Left, Qt.Key_Left], y: 2026, m: 0, d: 13 },
                { tag: "down a week", keys: [Qt.Key_Down], y: 2026, m: 0, d: 22 },
                { tag: "up across the year", keys: [Qt.Key_Up, Qt.Key_Up, Qt.Key_Up], y: 2025, m: 11, d: 25 },
                { tag: "a month on", keys: [Qt.Key_PageDown], y: 2026, m: 1, d: 15 },
                { tag: "a month back", keys: [Qt.Key_PageUp], y: 2025, m: 11, d: 15 },
                { tag: "from the selected day", selected: new Date(2026, 0, 31, 12), keys: [Qt.Key_PageDown],
                  y: 2026, m: 1, d: 28 },
                { tag: "Space picks", keys: [Qt.Key_Right], pick: Qt.Key_Space, y: 2026, m: 0, d: 16 }
            ]
        }
        function test_keys(row) {
            if (row.selected)
                cal.selectedDate = row.selected
            cal.takeKeys()
            var grid = find(cal, "calendarGrid")
            tryVerify(function () { return grid.activeFocus })
            for (var i = 0; i < row.keys.length; ++i)
                keyClick(row.keys[i])
            compare(cal.shownYear, row.y)
            compare(cal.shownMonth, row.m)
            var cell = find(cal, "calendarDay_" + row.y + "_" + (row.m + 1) + "_" + row.d)
            tryVerify(function () { return cell.isCursor })
            compare(cell.border.color, Style.orange)
            compare(clickedSpy.count, 0)
            keyClick(row.pick || Qt.Key_Return)
            compare(clickedSpy.count, 1)
            verify(Cal.isDay(cal.selectedDate, row.y, row.m, row.d), String(cal.selectedDate))
        }

        function test_escapeDismissesTheDays() {
            cal.takeKeys()
            var grid = find(cal, "calendarGrid")
            tryVerify(function () { return grid.activeFocus })
            keyClick(Qt.Key_Escape)
            compare(dismissedSpy.count, 1)
            compare(clickedSpy.count, 0)
        }

        function test_clickingADaySelectsItAndItsMonth() {
            var day = find(cal, "calendarDay_2026_2_1")
            verify(day)
            compare(day.inMonth, false)
            mouseClick(day)
            compare(clickedSpy.count, 1)
            compare(cal.shownMonth, 1)
            compare(cal.shownYear, 2026)
            compare(cal.selectedDate.getFullYear(), 2026)
            compare(cal.selectedDate.getMonth(), 1)
            compare(cal.selectedDate.getDate(), 1)
            var shown = find(cal, "calendarDay_2026_2_1")
            tryVerify(function() { return shown.isSelected && shown.inMonth })
            compare(shown.color, Style.calSelected)
            // The same day again still tells the page it was picked.
            mouseClick(shown)
            compare(clickedSpy.count, 2)
        }
    }
}
