.pragma library

// Rules of the appointment dialog of the customer page, apart from the
// dialog: the times and durations it offers, how a stored appointment is
// shown, and when an appointment counts as being in the past.

// Appointments are offered from 7:00 am up to (not including) 8:00 pm.
var firstMinute = 7 * 60
var endMinute = 20 * 60
var defaultStep = 15
// A step of 0 or less would never reach the end of the day, and one of a
// minute or two offers hundreds of useless entries.
var smallestStep = 5

// A fresh appointment is proposed for the next day at this time.
var defaultHour = 9
var defaultMinutes = 30
// The entry used when the proposed time is not offered: the fifth.
var fallbackTimeIndex = 4

// The longest standard duration, in minutes, and the standard steps.
var longestDuration = 450

// The step between offered times, from the setting: missing or not a
// number gives the default, anything below the smallest step that.
function timeStep(setting) {
    var n = parseInt(setting, 10)
    if (setting === undefined || setting === null || setting === "" || isNaN(n))
        return defaultStep
    return Math.max(smallestStep, n)
}

function twoDigits(n) {
    return n < 10 ? "0" + n : String(n)
}

// A time of day as the dialog writes it: the hour 12, then 1 to 11 without
// a leading zero, ":", the two-digit minutes and " am" or " pm".
function timeText(hours, minutes) {
    var h12 = hours % 12 === 0 ? 12 : hours % 12
    return h12 + ":" + twoDigits(minutes) + (hours < 12 ? " am" : " pm")
}

// The offered times for a step (the setting's value).
function offeredTimes(step) {
    var s = timeStep(step)
    var out = []
    for (var m = firstMinute; m < endMinute; m += s)
        out.push(timeText(Math.floor(m / 60), m % 60))
    return out
}

// Hours and minutes of a time written by timeText; null for other text.
function parseTime(text) {
    var m = /^\s*(\d{1,2}):(\d{2})\s*(am|pm)\s*$/i.exec(String(text))
    if (!m)
        return null
    var h = parseInt(m[1], 10)
    var min = parseInt(m[2], 10)
    if (h < 1 || h > 12 || min > 59)
        return null
    var pm = m[3].toLowerCase() === "pm"
    if (pm && h < 12)
        h += 12
    else if (!pm && h === 12)
        h = 0
    return { hours: h, minutes: min }
}

function isValidDate(d) {
    return d !== null && d !== undefined && typeof d.getTime === "function" && !isNaN(d.getTime())
}

// The times to offer for an appointment at `start`, and which one to
// select: its own time when offered; a time of a stored appointment that
// is not on the list is added in its place in the day, so that pressing OK
// never moves it; otherwise (a proposed appointment) the fifth entry.
function timesFor(step, start, stored) {
    var times = offeredTimes(step)
    if (!isValidDate(start))
        return { times: times, index: Math.min(fallbackTimeIndex, times.length - 1) }
    var own = timeText(start.getHours(), start.getMinutes())
    var index = times.indexOf(own)
    if (index >= 0)
        return { times: times, index: index }
    if (!stored)
        return { times: times, index: Math.min(fallbackTimeIndex, times.length - 1) }
    var ownMinute = start.getHours() * 60 + start.getMinutes()
    var at = 0
    while (at < times.length) {
        var t = parseTime(times[at])
        if (t.hours * 60 + t.minutes > ownMinute)
            break
        ++at
    }
    times.splice(at, 0, own)
    return { times: times, index: at }
}

// A duration in minutes as the dialog writes it.
function durationText(minutes) {
    var m = Math.round(Number(minutes))
    if (isNaN(m) || m <= 0)
        return ""
    if (m < 60)
        return m + " mins"
    var h = Math.floor(m / 60)
    var rest = m % 60
    if (rest === 30)
        return h + ".5 hours"
    var hoursText = h + (h === 1 ? " hour" : " hours")
    if (rest === 0)
        return hoursText
    return hoursText + " " + rest + " mins"
}

// The standard durations: none, then every half hour up to the longest.
function standardDurations() {
    var out = [{ minutes: 0, text: "" }]
    for (var m = 30; m <= longestDuration; m += 30)
        out.push({ minutes: m, text: durationText(m) })
    return out
}

// The durations to offer for a stored length, and which one to select: a
// length that is none of the standard ones is added in its place.
function durationsFor(apmins) {
    var list = standardDurations()
    var own = durationText(apmins)
    for (var i = 0; i < list.length; ++i) {
        if (list[i].text === own)
            return { durations: list, index: i }
    }
    var minutes = Math.round(Number(apmins))
    var at = 0
    while (at < list.length && list[at].minutes < minutes)
        ++at
    list.splice(at, 0, { minutes: minutes, text: own })
    return { durations: list, index: at }
}

// Where the dialog starts: the stored appointment when there is one,
// otherwise the next day at 9:30.
function startFor(appointment, now) {
    if (isValidDate(appointment))
        return new Date(appointment.getTime())
    return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, defaultHour, defaultMinutes, 0, 0)
}

// The appointment for a picked day and an offered time text; a day alone
// (no time chosen) keeps the day's start. Null without a valid day.
function appointmentAt(day, time) {
    if (!isValidDate(day))
        return null
    var t = parseTime(time)
    return new Date(day.getFullYear(), day.getMonth(), day.getDate(), t ? t.hours : 0, t ? t.minutes : 0, 0, 0)
}

// An appointment is in the past when its date and time are before now: an
// appointment later today is not, one earlier today is.
function isPast(appointment, now) {
    return isValidDate(appointment) && appointment.getTime() < now.getTime()
}

// The appointment's type and date-time as the customer page shows them;
// nothing without a valid appointment. Day and month names are English, as
// on the documents, whatever language the computer is set to.
function appointmentText(apType, appointment) {
    if (!isValidDate(appointment))
        return ""
    var when = appointment.toLocaleString(Qt.locale("C"), "ddd MMM d h:mm a")
    var type = String(apType === undefined || apType === null ? "" : apType).trim()
    return type !== "" ? type + " " + when : when
}

// The appointment types to offer: the setting's list, and the order's own
// type after them when the list no longer holds it, so that OK keeps it.
function typesFor(list, current) {
    var out = []
    var src = list ? list : []
    for (var i = 0; i < src.length; ++i) {
        var t = String(src[i]).trim()
        if (t !== "" && out.indexOf(t) < 0)
            out.push(t)
    }
    var own = String(current === undefined || current === null ? "" : current)
    if (own !== "" && out.indexOf(own) < 0)
        out.push(own)
    return out
}
