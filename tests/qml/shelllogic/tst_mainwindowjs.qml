import QtQuick 2.15
import QtTest 1.15
import "../../../qml/mainwindow.js" as W

TestCase {
    name: "MainWindowJs"

    function test_dataCheckDue_data() {
        var t = 29000000 // minutes since the epoch, any day
        return [
            { tag: "first return to Home", prev: 0, now: t, want: true },
            { tag: "same minute", prev: t, now: t, want: false },
            { tag: "clock went back", prev: t, now: t - 5, want: false },
            { tag: "next minute", prev: t, now: t + 1, want: true },
            { tag: "an hour later", prev: t, now: t + 60, want: true }
        ]
    }
    function test_dataCheckDue(d) {
        compare(W.dataCheckDue(d.prev, d.now), d.want)
    }

    function test_minutesOf_data() {
        return [
            { tag: "whole minute", ms: 120000, want: 2 },
            { tag: "below half", ms: 149999, want: 2 },
            { tag: "half rounds up", ms: 150000, want: 3 },
            { tag: "epoch", ms: 0, want: 0 }
        ]
    }
    function test_minutesOf(d) {
        compare(W.minutesOf(d.ms), d.want)
    }

    function test_restoredGeometry_data() {
        var desk = { width: 1920, height: 1040 }
        var saved = { x: "300", y: "120", w: "1200", h: "800", m: "2", pxr: "1", dw: "1920", dh: "1040" }
        function with_(changes) {
            var s = {}
            for (var k in saved) s[k] = saved[k]
            for (var c in changes) s[c] = changes[c]
            return s
        }
        var dflt = { x: 100, y: 50, width: 1024, height: 600, visibility: 2 }
        return [
            { tag: "nothing stored", stored: {}, ratio: 1, want: dflt },
            { tag: "stored as numbers", stored: { x: 300, y: 120, w: 1200, h: 800, m: 2, pxr: 1, dw: 1920, dh: 1040 },
              ratio: 1, want: { x: 300, y: 120, width: 1200, height: 800, visibility: 2 } },
            { tag: "same desktop", stored: saved, ratio: 1, want: { x: 300, y: 120, width: 1200, height: 800, visibility: 2 } },
            { tag: "other desktop width", stored: with_({ dw: "1366" }), ratio: 1, want: dflt },
            { tag: "other desktop height", stored: with_({ dh: "728" }), ratio: 1, want: dflt },
            { tag: "no desktop height", stored: with_({ dh: "" }), ratio: 1, want: dflt },
            { tag: "screen ratio grew", stored: saved, ratio: 2,
              want: { x: 150, y: 60, width: 600, height: 400, visibility: 2 } },
            { tag: "ratio grew from 1.25", stored: with_({ pxr: "1.25" }), ratio: 2.5,
              want: { x: 150, y: 60, width: 600, height: 400, visibility: 2 } },
            { tag: "ratio shrank", stored: with_({ pxr: "2" }), ratio: 1,
              want: { x: 300, y: 120, width: 1200, height: 800, visibility: 2 } },
            { tag: "too small", stored: with_({ w: "200", h: "100" }), ratio: 1,
              want: { x: 300, y: 120, width: 400, height: 300, visibility: 2 } },
            { tag: "maximised stays", stored: with_({ m: "4" }), ratio: 1,
              want: { x: 300, y: 120, width: 1200, height: 800, visibility: 4 } },
            { tag: "minimised opens windowed", stored: with_({ m: "3" }), ratio: 1,
              want: { x: 300, y: 120, width: 1200, height: 800, visibility: 2 } },
            { tag: "hidden opens windowed", stored: with_({ m: "0" }), ratio: 1,
              want: { x: 300, y: 120, width: 1200, height: 800, visibility: 2 } },
            { tag: "no position centres", stored: with_({ x: "", y: "" }), ratio: 1,
              want: { x: 448, y: 220, width: 1200, height: 800, visibility: 2 } }
        ]
    }
    function test_restoredGeometry(d) {
        var g = W.restoredGeometry(d.stored, { width: 1920, height: 1040 }, d.ratio)
        compare(g.x, d.want.x, "x")
        compare(g.y, d.want.y, "y")
        compare(g.width, d.want.width, "width")
        compare(g.height, d.want.height, "height")
        compare(g.visibility, d.want.visibility, "visibility")
    }

    function test_completeOnEntry_data() {
        return [
            { tag: "Home", state: "Home", items: 3, want: false },
            { tag: "Customer with items", state: "Customer", items: 2, want: true },
            { tag: "Customer without items", state: "Customer", items: 0, want: false },
            { tag: "Capture", state: "Capture", items: 5, want: false },
            { tag: "Review", state: "Review", items: 1, want: true },
            { tag: "Complete", state: "Complete", items: 1, want: true },
            { tag: "SavedOrders", state: "SavedOrders", items: 0, want: false },
            { tag: "SettingsState", state: "SettingsState", items: 0, want: false }
        ]
    }
    function test_completeOnEntry(d) {
        compare(W.completeEnabledOnEntry(d.state, d.items), d.want)
    }

    function test_toolbarRules_data() {
        return [
            { tag: "Home", state: "Home", items: 0, selected: "Home", settings: true, survey: false, footer: false, checks: false },
            { tag: "Customer", state: "Customer", items: 0, selected: "Customer", settings: false, survey: false, footer: true, checks: true },
            { tag: "Customer with items", state: "Customer", items: 2, selected: "Customer", settings: false, survey: true, footer: true, checks: true },
            { tag: "Capture", state: "Capture", items: 0, selected: "Survey", settings: false, survey: true, footer: true, checks: false },
            { tag: "Review", state: "Review", items: 1, selected: "Review", settings: false, survey: true, footer: true, checks: true },
            { tag: "Complete", state: "Complete", items: 1, selected: "Complete", settings: false, survey: true, footer: true, checks: false },
            { tag: "SavedOrders", state: "SavedOrders", items: 0, selected: "", settings: false, survey: false, footer: false, checks: false },
            { tag: "WebPage", state: "WebPage", items: 0, selected: "", settings: false, survey: false, footer: false, checks: false },
            { tag: "SettingsState", state: "SettingsState", items: 0, selected: "Settings", settings: true, survey: false, footer: false, checks: false }
        ]
    }
    function test_toolbarRules(d) {
        compare(W.selectedButton(d.state), d.selected, "selected")
        compare(W.settingsEnabled(d.state), d.settings, "settings")
        compare(W.surveyEnabled(d.state, d.items), d.survey, "survey")
        compare(W.footerShown(d.state), d.footer, "footer")
        compare(W.completeChecksWarnings(d.state), d.checks, "warning check")
    }

    function test_footerText_data() {
        return [
            { tag: "number", num: "AB1001-x", id: "260301-ann-1", want: "AB1001-x" },
            { tag: "no number", num: "", id: "260301-ann-1", want: "260301-ann-1" },
            { tag: "no such property", num: undefined, id: "260301-ann-1", want: "260301-ann-1" },
            { tag: "nothing", num: undefined, id: "", want: "" }
        ]
    }
    function test_footerText(d) {
        compare(W.footerText(d.num, d.id), d.want)
    }

    function test_homeColumns_data() {
        return [
            { tag: "narrow", width: 599, want: 1 },
            { tag: "at 600", width: 600, want: 3 },
            { tag: "wide", width: 1024, want: 3 }
        ]
    }
    function test_homeColumns(d) {
        compare(W.homeColumns(d.width), d.want)
    }

    function test_newDataQuestion_data() {
        return [
            { tag: "settings", n: 1, want: "New Settings data is available. Download?" },
            { tag: "both", n: 3, want: "New Product and Settings data is available. Download?" },
            { tag: "product", n: 4, want: "New Product data is available. Download?" },
            { tag: "other", n: 2, want: "New  data is available. Download?" }
        ]
    }
    function test_newDataQuestion(d) {
        compare(W.newDataQuestion(d.n), d.want)
    }

    function test_downloadOutcome_data() {
        return [
            { tag: "nothing new", msg: "No new data available.", text: "Completed", ok: false },
            { tag: "success", msg: "Successfully signed in", text: "Download complete!", ok: true },
            { tag: "downloaded", msg: "Downloaded new product data.", text: "Downloaded new product data.", ok: false },
            { tag: "failure", msg: "Failed to save new data", text: "Failed to save new data", ok: false },
            { tag: "not at the start", msg: "Data: No new", text: "Data: No new", ok: false },
            { tag: "empty", msg: "", text: "", ok: false }
        ]
    }
    function test_downloadOutcome(d) {
        var o = W.downloadOutcome(d.msg)
        compare(o.text, d.text)
        compare(o.success, d.ok)
    }

    function test_updateOffer_data() {
        return [
            { tag: "no update", result: [false], show: false, forced: false, later: "Later" },
            { tag: "empty", result: [], show: false, forced: false, later: "Later" },
            { tag: "update", result: [true, false, "A new version"], show: true, forced: false, later: "Later", msg: "A new version" },
            { tag: "forced", result: [true, true, "expired"], show: true, forced: true, later: "Okay", msg: "expired" }
        ]
    }
    function test_updateOffer(d) {
        var o = W.updateOffer(d.result)
        compare(o.show, d.show)
        compare(o.forced, d.forced)
        compare(o.laterText, d.later)
        if (d.msg !== undefined)
            compare(o.message, d.msg)
    }

    function test_isLogPath_data() {
        return [
            { tag: "path", text: "/data/logs/diag1.txt", want: true },
            { tag: "none found", text: "<p>Logfile not found</p>", want: false },
            { tag: "empty", text: "", want: false }
        ]
    }
    function test_isLogPath(d) {
        compare(W.isLogPath(d.text), d.want)
    }

    QtObject {
        id: settings
        property var values: ({})
        function value(key, fallback) { return values[key] !== undefined ? values[key] : fallback }
    }

    function test_addresses_data() {
        return [
            { tag: "defaults", values: {}, help: "https://support.velamobile.app",
              ticket: "https://support.velamobile.app/support/tickets/new", partner: "https://partners.velamobile.app/",
              privacy: "https://velamobile.app/privacy" },
            { tag: "settings", values: { helpdesk_s: "https://help.example.org/", cuo_s: "https://p.example.org",
                                         privacyUrl_s: "https://example.org/privacy.html" },
              help: "https://help.example.org", ticket: "https://help.example.org/support/tickets/new",
              partner: "https://p.example.org", privacy: "https://example.org/privacy.html" },
            { tag: "empty settings", values: { helpdesk_s: "", cuo_s: "" }, help: "https://support.velamobile.app",
              ticket: "https://support.velamobile.app/support/tickets/new", partner: "https://partners.velamobile.app/",
              privacy: "https://velamobile.app/privacy" }
        ]
    }
    function test_addresses(d) {
        settings.values = d.values
        compare(W.helpDeskUrl(settings), d.help)
        compare(W.newTicketUrl(settings), d.ticket)
        compare(W.partnerSiteUrl(settings), d.partner)
        compare(W.privacyPolicyUrl(settings), d.privacy)
    }
}
