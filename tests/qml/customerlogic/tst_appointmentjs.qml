import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/appointment.js" as Apt

// The appointment dialog's rules as tables.
TestCase {
    name: "AppointmentJs"

    function at(y, m, d, h, min) {
        return new Date(y, m - 1, d, h, min, 0, 0)
    }

    function test_timeText_data() {
        return [
            { tag: "midnight", h: 0, m: 0, text: "12:00 am" },
            { tag: "morning", h: 9, m: 30, text: "9:30 am" },
            { tag: "noon", h: 12, m: 5, text: "12:05 pm" },
            { tag: "afternoon", h: 13, m: 0, text: "1:00 pm" },
            { tag: "last minute", h: 23, m: 59, text: "11:59 pm" }
        ]
    }
    function test_timeText(row) {
        compare(Apt.timeText(row.h, row.m), row.text)
    }

    function test_parseTime_data() {
        return [
            { tag: "morning", text: "9:05 am", h: 9, m: 5 },
            { tag: "noon", text: "12:00 pm", h: 12, m: 0 },
            { tag: "after midnight", text: "12:15 am", h: 0, m: 15 },
            { tag: "evening", text: "7:30 pm", h: 19, m: 30 },
            { tag: "empty", text: "", h: -1 },
            { tag: "hour out of range", text: "13:00 pm", h: -1 },
            { tag: "no half of day", text: "9:30", h: -1 }
        ]
    }
    function test_parseTime(row) {
        var t = Apt.parseTime(row.text)
        if (row.h < 0) {
            compare(t, null)
            return
        }
        compare(t.hours, row.h)
        compare(t.minutes, row.m)
    }

    function test_offeredTimes_data() {
        return [
            { tag: "half hours", step: 30, first: ["7:00 am", "7:30 am", "8:00 am"], last: "7:30 pm", has: "12:30 pm" },
            { tag: "default step of the setting", step: 15, first: ["7:00 am", "7:15 am"], last: "7:45 pm", has: "9:30 am" },
            { tag: "missing setting", step: "", first: ["7:00 am", "7:15 am"], last: "7:45 pm", has: "12:00 pm" },
            { tag: "text setting", step: "20", first: ["7:00 am", "7:20 am"], last: "7:40 pm", has: "1:00 pm" },
            { tag: "zero clamped", step: 0, first: ["7:00 am", "7:05 am"], last: "7:55 pm", has: "9:30 am" },
            { tag: "negative clamped", step: -15, first: ["7:00 am", "7:05 am"], last: "7:55 pm", has: "1:05 pm" },
            { tag: "below the smallest step", step: 2, first: ["7:00 am", "7:05 am"], last: "7:55 pm", has: "9:30 am" },
            { tag: "odd step", step: 25, first: ["7:00 am", "7:25 am", "7:50 am"], last: "7:55 pm", has: "9:30 am" },
            { tag: "hours", step: 60, first: ["7:00 am", "8:00 am", "9:00 am", "10:00 am", "11:00 am", "12:00 pm", "1:00 pm"],
              last: "7:00 pm", has: "12:00 pm" }
        ]
    }
    function test_offeredTimes(row) {
        var times = Apt.offeredTimes(row.step)
        compare(times.slice(0, row.first.length), row.first)
        compare(times[times.length - 1], row.last)
        verify(times.indexOf(row.has) >= 0, row.has)
        verify(times.indexOf("8:00 pm") < 0, "nothing from 8 pm")
    }

    function test_offeredTimesWholeList() {
        compare(Apt.offeredTimes(120), ["7:00 am", "9:00 am", "11:00 am", "1:00 pm", "3:00 pm", "5:00 pm", "7:00 pm"])
    }

    function test_durationText_data() {
        return [
            { tag: "none", minutes: 0, text: "" },
            { tag: "negative", minutes: -10, text: "" },
            { tag: "half hour", minutes: 30, text: "30 mins" },
            { tag: "minutes", minutes: 45, text: "45 mins" },
            { tag: "one hour", minutes: 60, text: "1 hour" },
            { tag: "hour and a half", minutes: 90, text: "1.5 hours" },
            { tag: "hour and minutes", minutes: 100, text: "1 hour 40 mins" },
            { tag: "hours", minutes: 120, text: "2 hours" },
            { tag: "hours and a half", minutes: 150, text: "2.5 hours" },
            { tag: "hours and minutes", minutes: 200, text: "3 hours 20 mins" },
            { tag: "longest standard", minutes: 450, text: "7.5 hours" }
        ]
    }
    function test_durationText(row) {
        compare(Apt.durationText(row.minutes), row.text)
    }

    function test_standardDurations() {
        var texts = Apt.standardDurations().map(function (d) { return d.text })
        compare(texts, ["", "30 mins", "1 hour", "1.5 hours", "2 hours", "2.5 hours", "3 hours", "3.5 hours",
                        "4 hours", "4.5 hours", "5 hours", "5.5 hours", "6 hours", "6.5 hours", "7 hours", "7.5 hours"])
        compare(Apt.standardDurations()[3].minutes, 90)
    }

    function test_durationsFor_data() {
        return [
            { tag: "none", apmins: 0, index: 0, text: "", extra: false },
            { tag: "a cleared order's half hour", apmins: 30, index: 1, text: "30 mins", extra: false },
            { tag: "standard", apmins: 90, index: 3, text: "1.5 hours", extra: false },
            { tag: "100 minutes added in its place", apmins: 100, index: 4, text: "1 hour 40 mins", extra: true },
            { tag: "short", apmins: 20, index: 1, text: "20 mins", extra: true },
            { tag: "past the longest", apmins: 500, index: 16, text: "8 hours 20 mins", extra: true }
        ]
    }
    function test_durationsFor(row) {
        var d = Apt.durationsFor(row.apmins)
        compare(d.durations[d.index].text, row.text)
        compare(d.durations[d.index].minutes, row.apmins)
        compare(d.index, row.index)
        compare(d.durations.length, Apt.standardDurations().length + (row.extra ? 1 : 0))
    }

    function test_startFor_data() {
        return [
            { tag: "no appointment: tomorrow at 9:30", appointment: new Date(NaN), now: at(2026, 3, 2, 14, 0), start: at(2026, 3, 3, 9, 30) },
            { tag: "end of a month", appointment: new Date(NaN), now: at(2026, 3, 31, 23, 50), start: at(2026, 4, 1, 9, 30) },
            { tag: "end of a year", appointment: null, now: at(2025, 12, 31, 8, 0), start: at(2026, 1, 1, 9, 30) },
            { tag: "stored appointment", appointment: at(2026, 5, 6, 16, 45), now: at(2026, 3, 2, 14, 0), start: at(2026, 5, 6, 16, 45) }
        ]
    }
    function test_startFor(row) {
        compare(Apt.startFor(row.appointment, row.now).getTime(), row.start.getTime())
    }

    function test_timesFor_data() {
        return [
            { tag: "9:30 offered", step: 15, start: at(2026, 3, 3, 9, 30), stored: false, selected: "9:30 am", added: false },
            { tag: "9:30 not offered: fifth entry", step: 20, start: at(2026, 3, 3, 9, 30), stored: false, selected: "8:20 am", added: false },
            { tag: "short list: its last entry", step: 300, start: at(2026, 3, 3, 9, 30), stored: false, selected: "5:00 pm", added: false },
            { tag: "stored time offered", step: 15, start: at(2026, 5, 6, 16, 45), stored: true, selected: "4:45 pm", added: false },
            { tag: "stored time not offered is kept", step: 15, start: at(2026, 5, 6, 10, 10), stored: true, selected: "10:10 am", added: true },
            { tag: "stored time before the first", step: 15, start: at(2026, 5, 6, 6, 30), stored: true, selected: "6:30 am", added: true },
            { tag: "stored time after the last", step: 30, start: at(2026, 5, 6, 21, 0), stored: true, selected: "9:00 pm", added: true }
        ]
    }
    function test_timesFor(row) {
        var t = Apt.timesFor(row.step, row.start, row.stored)
        compare(t.times[t.index], row.selected)
        var plain = Apt.offeredTimes(row.step)
        compare(t.times.length, plain.length + (row.added ? 1 : 0))
        // The list stays in the order of the day.
        for (var i = 1; i < t.times.length; ++i) {
            var a = Apt.parseTime(t.times[i - 1])
            var b = Apt.parseTime(t.times[i])
            verify(a.hours * 60 + a.minutes < b.hours * 60 + b.minutes, t.times[i - 1] + " before " + t.times[i])
        }
    }

    function test_appointmentAt_data() {
        return [
            { tag: "evening", time: "7:30 pm", want: at(2026, 3, 5, 19, 30) },
            { tag: "noon", time: "12:00 pm", want: at(2026, 3, 5, 12, 0) },
            { tag: "morning", time: "9:30 am", want: at(2026, 3, 5, 9, 30) },
            { tag: "no time", time: "", want: at(2026, 3, 5, 0, 0) }
        ]
    }
    function test_appointmentAt(row) {
        // The picked day carries a time of its own, which the chosen one replaces.
        compare(Apt.appointmentAt(at(2026, 3, 5, 15, 12), row.time).getTime(), row.want.getTime())
    }

    function test_appointmentAtWithoutDay() {
        compare(Apt.appointmentAt(new Date(NaN), "9:30 am"), null)
        compare(Apt.appointmentAt(null, "9:30 am"), null)
    }

    function test_isPast_data() {
        return [
            { tag: "earlier today", when: at(2026, 3, 2, 9, 30), past: true },
            { tag: "later today", when: at(2026, 3, 2, 19, 0), past: false },
            { tag: "a minute ago", when: at(2026, 3, 2, 13, 59), past: true },
            { tag: "now", when: at(2026, 3, 2, 14, 0), past: false },
            { tag: "yesterday evening", when: at(2026, 3, 1, 19, 0), past: true },
            { tag: "tomorrow morning", when: at(2026, 3, 3, 7, 0), past: false },
            { tag: "no appointment", when: new Date(NaN), past: false }
        ]
    }
    function test_isPast(row) {
        compare(Apt.isPast(row.when, at(2026, 3, 2, 14, 0)), row.past)
    }

    function test_appointmentText_data() {
        return [
            { tag: "type and time", type: "Fitting", when: at(2026, 3, 5, 19, 30), text: "Fitting Thu Mar 5 7:30 pm" },
            { tag: "morning", type: "Survey", when: at(2026, 12, 14, 9, 5), text: "Survey Mon Dec 14 9:05 am" },
            { tag: "no type", type: "", when: at(2026, 3, 5, 12, 0), text: "Thu Mar 5 12:00 pm" },
            { tag: "no appointment", type: "Fitting", when: new Date(NaN), text: "" }
        ]
    }
    function test_appointmentText(row) {
        compare(Apt.appointmentText(row.type, row.when), row.text)
    }

    function test_typesFor_data() {
        return [
            { tag: "own type listed", list: ["Survey", "Fitting"], current: "Fitting", types: ["Survey", "Fitting"] },
            { tag: "own type no longer listed", list: ["Survey"], current: "Measure", types: ["Survey", "Measure"] },
            { tag: "no type", list: ["Survey", "Repair"], current: "", types: ["Survey", "Repair"] },
            { tag: "blanks and repeats dropped", list: [" Survey ", "", "Survey"], current: "", types: ["Survey"] },
            { tag: "no list", list: undefined, current: "Fitting", types: ["Fitting"] }
        ]
    }
    function test_typesFor(row) {
        compare(Apt.typesFor(row.list, row.current), row.types)
    }
}
