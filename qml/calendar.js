.pragma library

// Month arithmetic of the month calendar. Months count from 0 (January) to
// 11 as in JavaScript dates; moving past either end of a year changes it.

function shiftMonth(year, month, delta) {
    var total = year * 12 + month + delta
    var m = ((total % 12) + 12) % 12
    return { year: (total - m) / 12, month: m }
}

// Whether a date falls on the given day (local time). An unset or invalid
// date falls on no day.
function isDay(date, year, month, day) {
    if (!(date instanceof Date) || isNaN(date.getTime()))
        return false
    return date.getFullYear() === year && date.getMonth() === month && date.getDate() === day
}

// Noon of a day: a date picked in the calendar stays on its day whatever
// the time zone it is later read in.
function dayDate(year, month, day) {
    return new Date(year, month, day, 12, 0, 0)
}

// The same time of day a number of days on (or back): the arrow keys of the
// calendar move a day, or a week, at a time across months and years.
function addDays(date, days) {
    return dayDate(date.getFullYear(), date.getMonth(), date.getDate() + days)
}

// The same day of a month some months on, or the month's last day when it
// is shorter (31 January, a month on, is 28 or 29 February).
function addMonths(date, months) {
    var m = shiftMonth(date.getFullYear(), date.getMonth(), months)
    var last = new Date(m.year, m.month + 1, 0).getDate()
    return dayDate(m.year, m.month, Math.min(date.getDate(), last))
}
