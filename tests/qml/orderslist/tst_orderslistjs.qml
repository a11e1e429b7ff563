import QtQuick 2.15
import QtTest 1.15
import "../../../qml/orderslist.js" as L

// The orders page's rules, each as a table.
TestCase {
    name: "OrdersListJs"

    function test_columnWidth_data() {
        return [
            { tag: "wide page shares its width", page: 1600, columns: 4, want: 400 },
            { tag: "five columns", page: 1600, columns: 5, want: 320 },
            { tag: "narrow page keeps 256", page: 800, columns: 4, want: 256 },
            { tag: "page narrower than 256", page: 200, columns: 4, want: 200 },
            { tag: "odd width rounds down", page: 1025, columns: 4, want: 256 }
        ]
    }
    function test_columnWidth(d) {
        compare(L.columnWidth(d.page, d.columns), d.want)
    }

    function test_columnCount() {
        compare(L.columnCount(false), 4)
        compare(L.columnCount(true), 5)
    }

    function test_texts() {
        compare(L.sortButtonText(true), "Oldest ")
        compare(L.sortButtonText(false), "Newest ")
        compare(L.sentHeading(false), "Sent")
        compare(L.sentHeading(true), "Sent To:")
        compare(L.postedFilters, ["All", "Supplier", "Other User"])
    }

    function test_todayHeading_data() {
        return [
            { tag: "today", heading: "Wed 17 Dec 2036", today: "Wed 17 Dec 2036", want: true },
            { tag: "yesterday", heading: "Tue 16 Dec 2036", today: "Wed 17 Dec 2036", want: false },
            { tag: "same day other year", heading: "Wed 17 Dec 2037", today: "Wed 17 Dec 2036", want: false },
            { tag: "today not known yet", heading: "Wed 17 Dec 2036", today: "", want: false },
            { tag: "no heading", heading: "", today: "", want: false }
        ]
    }
    function test_todayHeading(d) {
        compare(L.isTodayHeading(d.heading, d.today), d.want)
    }

    function test_rowLabel_data() {
        return [
            { tag: "address", addr: "Ann Able,1 High St", id: "A-1", want: "Ann Able, 1 High St" },
            { tag: "commas already spaced", addr: "Ann Able, 1 High St,,Town", id: "A-1", want: "Ann Able, 1 High St, , Town" },
            { tag: "no address", addr: "", id: "A-1", want: "A-1" },
            { tag: "blank address", addr: "  ", id: "A-1", want: "A-1" },
            { tag: "markup stays text", addr: "<b>Bo</b>,&amp;", id: "A-1", want: "<b>Bo</b>, &amp;" },
            { tag: "undefined", addr: undefined, id: "A-1", want: "A-1" }
        ]
    }
    function test_rowLabel(d) {
        compare(L.rowLabel(d.addr, d.id), d.want)
    }

    function test_rowColour_data() {
        return [
            { tag: "theme 0 plain", theme: 0, state: 2, rcpt: "", pif: false, fitting: false, want: "normal" },
            { tag: "theme 0 fitting", theme: 0, state: 1, rcpt: "", pif: false, fitting: true, want: "fitting" },
            { tag: "theme 0 paid beats fitting", theme: 0, state: 2, rcpt: "", pif: true, fitting: true, want: "paid" },
            { tag: "theme 0 sent with receipt", theme: 0, state: 4, rcpt: "R1", pif: false, fitting: false, want: "normal" },
            { tag: "theme 1 sent to supplier", theme: 1, state: 4, rcpt: "R1", pif: true, fitting: false, want: "supplier" },
            { tag: "theme 1 sent", theme: 1, state: 4, rcpt: "", pif: true, fitting: false, want: "grey" },
            { tag: "theme 1 backup", theme: 1, state: 7, rcpt: "", pif: false, fitting: false, want: "grey" },
            { tag: "theme 1 queued", theme: 1, state: 3, rcpt: "R1", pif: false, fitting: true, want: "fitting" }
        ]
    }
    function test_rowColour(d) {
        compare(L.rowColourRole(d.theme, d.state, d.rcpt, d.pif, d.fitting), d.want)
    }

    function test_underline_data() {
        return [
            { tag: "confirmed order", theme: 0, confirmed: true, fitting: false, want: true },
            { tag: "confirmed fitting", theme: 0, confirmed: true, fitting: true, want: false },
            { tag: "quote", theme: 0, confirmed: false, fitting: false, want: false },
            { tag: "theme 1", theme: 1, confirmed: true, fitting: false, want: false }
        ]
    }
    function test_underline(d) {
        compare(L.rowUnderlined(d.theme, d.confirmed, d.fitting), d.want)
    }

    function test_popupPosition_data() {
        return [
            { tag: "inbox: right of the pointer", state: 1, px: 100, w: 300, wantX: 100 },
            { tag: "in progress: left, kept 10 from the edge", state: 2, px: 100, w: 300, wantX: 10 },
            { tag: "in progress: left", state: 2, px: 500, w: 300, wantX: 200 },
            { tag: "sent: left, may leave the page", state: 4, px: 100, w: 300, wantX: -200 },
            { tag: "backup: left", state: 7, px: 900, w: 300, wantX: 600 }
        ]
    }
    function test_popupPosition(d) {
        compare(L.popupX(d.state, d.px, d.w), d.wantX)
    }

    function test_popupY_data() {
        return [
            { tag: "room below", py: 100, h: 200, page: 600, want: 100 },
            { tag: "moved up", py: 500, h: 200, page: 600, want: 400 },
            { tag: "taller than the page", py: 300, h: 800, page: 600, want: 0 }
        ]
    }
    function test_popupY(d) {
        compare(L.popupY(d.py, d.h, d.page), d.want)
    }

    function test_openItemText_data() {
        return [
            { tag: "backup confirmed", state: 7, confirmed: true, fitting: false, want: "Restore Confirmed Order" },
            { tag: "backup quote", state: 7, confirmed: false, fitting: true, want: "Restore Quote" },
            { tag: "sent", state: 4, confirmed: true, fitting: true, want: "Re-open" },
            { tag: "received fitting", state: 1, confirmed: true, fitting: true, want: "Open - Fitting " },
            { tag: "queued fitting", state: 3, confirmed: false, fitting: true, want: "Open - Fitting " },
            { tag: "in progress fitting", state: 2, confirmed: true, fitting: true, want: "Open Confirmed Order" },
            { tag: "in progress quote", state: 2, confirmed: false, fitting: false, want: "Open Quote" },
            { tag: "received order", state: 1, confirmed: true, fitting: false, want: "Open Confirmed Order" }
        ]
    }
    function test_openItemText(d) {
        compare(L.openItemText(d.state, d.confirmed, d.fitting), d.want)
    }

    function test_viewItemText() {
        compare(L.viewItemText(true, true), "View Receipt")
        compare(L.viewItemText(false, true), "View Receipt")
        compare(L.viewItemText(true, false), "View Confirmed Order")
        compare(L.viewItemText(false, false), "View Quote")
    }

    // Which items the row menu offers, by state (open, transfer, delete,
    // resend; copy, both views and the map are always there).
    function test_menuItems_data() {
        return [
            { tag: "received", state: 1, pif: false, want: [true, false, true, false] },
            { tag: "in progress", state: 2, pif: false, want: [true, true, true, false] },
            { tag: "queued", state: 3, pif: false, want: [true, false, true, false] },
            { tag: "sent", state: 4, pif: false, want: [true, false, true, true] },
            { tag: "sent paid in full", state: 4, pif: true, want: [false, false, true, true] },
            { tag: "received paid in full", state: 1, pif: true, want: [true, false, true, false] },
            { tag: "transfer queued", state: 5, pif: false, want: [true, false, true, false] },
            { tag: "backup", state: 7, pif: true, want: [true, false, false, false] }
        ]
    }
    function test_menuItems(d) {
        var m = L.menuItems(d.state, d.pif)
        compare([m.open, m.transfer, m.remove, m.resend], d.want)
        verify(m.copy && m.viewDocument && m.viewWorksheet && m.map)
    }

    function test_readerOf_data() {
        return [
            { tag: "1", state: 1, want: "getReceived" },
            { tag: "2", state: 2, want: "getInProgress" },
            { tag: "3", state: 3, want: "getToPost" },
            { tag: "5", state: 5, want: "getToPost" },
            { tag: "4", state: 4, want: "getPosted" },
            { tag: "7", state: 7, want: "getBackup" },
            { tag: "unknown", state: 9, want: "" }
        ]
    }
    function test_readerOf(d) {
        compare(L.readerOf(d.state), d.want)
    }

    function test_goneText() {
        compare(L.goneText("A-1", 4), "Order A-1 is no longer in Sent.")
        compare(L.goneText("A-1", 5), "Order A-1 is no longer in the Queue.")
        compare(L.goneText("A-1", 1), "Order A-1 is no longer in the Inbox.")
    }

    function test_reopenWarning_data() {
        return [
            { tag: "tracked", s3: true, reopen: true, delay: 15, starts: "WARNING!!!\nChanges to sent orders" },
            { tag: "re-open off", s3: false, reopen: false, delay: 15, starts: "WARNING!!!\nChanges to sent orders" },
            { tag: "plain", s3: false, reopen: true, delay: 0, starts: "WARNING!!!\nTo prevent different versions" }
        ]
    }
    function test_reopenWarning(d) {
        var w = L.reopenWarning(d.s3, d.reopen)
        compare(w.delay, d.delay)
        compare(w.text.indexOf(d.starts), 0)
        verify(w.text.indexOf("You should use copy and open instead.\n\n Continue to re-open?") > 0)
    }

    function test_resendRefusal() {
        compare(L.resendRefusal(true, false), "")
        compare(L.resendRefusal(true, true),
                "You cannot re-send orders to Vela Track as it can overwrite changes made in Vela Track.")
        compare(L.resendRefusal(false, true),
                "You cannot re-send orders to Vela Track as it can overwrite changes made in Vela Track.")
        verify(L.resendRefusal(false, false) !== "")
    }

    // Only the address lines go into the query, percent-encoded, and only
    // on an https base.
    function test_mapUrl_data() {
        var g = "https://www.google.com/maps/search/?api=1&query="
        return [
            { tag: "lines after the name", base: g, addr: "Ann Able\n1 High St\nTown\nAB1 2CD",
              want: g + "1%20High%20St%2CTown%2CAB1%202CD" },
            { tag: "blank lines dropped", base: g, addr: "Ann\n\n 2 Low Rd \r\nTown", want: g + "2%20Low%20Rd%2CTown" },
            { tag: "query characters encoded", base: g, addr: "Bo\n3 & 4 Mill Lane#back?x=1",
              want: g + "3%20%26%204%20Mill%20Lane%23back%3Fx%3D1" },
            { tag: "other https base", base: "https://maps.example/search?q=", addr: "N\nA", want: "https://maps.example/search?q=A" },
            { tag: "http base replaced", base: "http://maps.example/?q=", addr: "N\nA", want: g + "A" },
            { tag: "script base replaced", base: "javascript:alert(1)//", addr: "N\nA", want: g + "A" },
            { tag: "file base replaced", base: "file:///etc/passwd?", addr: "N\nA", want: g + "A" },
            { tag: "empty base", base: "", addr: "N\nA", want: g + "A" },
            { tag: "only a name", base: g, addr: "Ann Able", want: "" },
            { tag: "nothing", base: g, addr: "", want: "" }
        ]
    }
    function test_mapUrl(d) {
        compare(L.mapUrl(d.base, d.addr), d.want)
    }

    function test_resultOf_data() {
        return [
            { tag: "success hidden", text: "Successfully signed in as Anna", shown: "", account: false, mail: false },
            { tag: "empty", text: "", shown: "", account: false, mail: false },
            { tag: "account error", text: "You must enter values for your Vela Account email and your User ID",
              shown: "You must enter values for your Vela Account email and your User ID", account: true, mail: true },
            { tag: "capital Account", text: "Account not found", shown: "Account not found", account: true, mail: false },
            { tag: "ccount in front is none", text: "ccount", shown: "ccount", account: false, mail: false },
            { tag: "mail failure", text: "Invalid email address (order B-2)", shown: "Invalid email address (order B-2)",
              account: false, mail: true },
            { tag: "other failure", text: "No internet connection?", shown: "No internet connection?", account: false, mail: false }
        ]
    }
    function test_resultOf(d) {
        var r = L.resultOf(d.text)
        compare(r.shown, d.shown)
        compare(r.accountError, d.account)
        compare(r.mailFailure, d.mail)
    }

    function test_mailFailure_data() {
        return [
            { tag: "three parts", text: "B-2|1|Invalid email address", open: "B-2",
              id: "B-2", check: 1, message: "Invalid email address (order B-2)" },
            { tag: "three parts, other order", text: "C-3|0|Bad email request", open: "B-2",
              id: "C-3", check: 0, message: "Bad email request (order C-3)" },
            { tag: "message with a bar", text: "C-3|1|a|b mail", open: "",
              id: "C-3", check: 1, message: "a|b mail (order C-3)" },
            { tag: "message naming the order", text: "C-3|1|mail for C-3 refused", open: "",
              id: "C-3", check: 1, message: "mail for C-3 refused" },
            { tag: "no number", text: "C-3|x|mail", open: "", id: "C-3", check: 0, message: "mail (order C-3)" },
            { tag: "plain refusal", text: "Invalid email address (order B-2)", open: "B-2",
              id: "B-2", check: 1, message: "Invalid email address (order B-2)" },
            { tag: "plain refusal without order", text: "Invalid email address", open: "B-2",
              id: "B-2", check: 1, message: "Invalid email address (order B-2)" },
            { tag: "bad request", text: "Bad email request. Check all emails are valid", open: "B-2",
              id: "B-2", check: 1, message: "Bad email request. Check all emails are valid (order B-2)" },
            { tag: "service down", text: "Failed to send to email serivce. (order B-2)", open: "B-2",
              id: "B-2", check: -1, message: "Failed to send to email serivce. (order B-2)" },
            { tag: "two parts are plain", text: "B-2|mail", open: "", id: "", check: -1, message: "B-2|mail" }
        ]
    }
    function test_mailFailure(d) {
        var f = L.mailFailure(d.text, d.open)
        compare(f.orderID, d.id)
        compare(f.check, d.check)
        compare(f.message, d.message)
    }

    function test_emailHeading_data() {
        var labels = { receipt: "Receipt", order: "Order", quote: "Quote" }
        var own = { receipt: "Paid", order: "Job", quote: "Estimate" }
        return [
            { tag: "send order", resending: false, confirmed: true, pif: false, labels: labels, want: "Send the Order" },
            { tag: "resend receipt", resending: true, confirmed: true, pif: true, labels: labels, want: "Resend the Receipt" },
            { tag: "send quote", resending: false, confirmed: false, pif: true, labels: labels, want: "Send the Quote" },
            { tag: "own labels", resending: true, confirmed: true, pif: false, labels: own, want: "Resend the Job" },
            { tag: "own quote label", resending: false, confirmed: false, pif: false, labels: own, want: "Send the Estimate" },
            { tag: "defaults", resending: false, confirmed: true, pif: true, labels: {}, want: "Send the Receipt" },
            { tag: "paid in full as text", resending: true, confirmed: true, pif: "true", labels: labels, want: "Resend the Receipt" },
            { tag: "not paid as text", resending: true, confirmed: true, pif: "false", labels: labels, want: "Resend the Order" },
            { tag: "no flag", resending: false, confirmed: true, pif: undefined, labels: labels, want: "Send the Order" }
        ]
    }
    function test_emailHeading(d) {
        compare(L.emailHeading(d.resending, d.confirmed, d.pif, d.labels), d.want)
    }

    function test_emailInfoLine_data() {
        return [
            { tag: "two lines", addr: "Ann Able\n1 High St\nTown", id: "A-1", want: "Ann Able, 1 High St" },
            { tag: "one line", addr: "Ann Able", id: "A-1", want: "Ann Able" },
            { tag: "no name", addr: "\n1 High St", id: "A-1", want: "1 High St" },
            { tag: "nothing", addr: "", id: "A-1", want: "A-1" }
        ]
    }
    function test_emailInfoLine(d) {
        compare(L.emailInfoLine(d.addr, d.id), d.want)
    }

    function test_normalisedEmail() {
        compare(L.normalisedEmail("  Bob@Example.COM "), "bob@example.com")
        compare(L.normalisedEmail(""), "")
    }

    function test_transferReachesInbox_data() {
        return [
            { tag: "to oneself", state: 2, target: "anna", own: "anna", want: true },
            { tag: "to another user", state: 2, target: "bob", own: "anna", want: false },
            { tag: "unknown user", state: 2, target: "", own: "", want: false },
            { tag: "from the inbox", state: 1, target: "anna", own: "anna", want: false }
        ]
    }
    function test_transferReachesInbox(d) {
        compare(L.transferReachesInbox(d.state, d.target, d.own), d.want)
    }
}
