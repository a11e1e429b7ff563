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
