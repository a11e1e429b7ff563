import QtQuick 2.15
import QtTest 1.15
import "../../../qml/btpopup.js" as B

TestCase {
    name: "BtPopupJs"

    // One row per state of the link: 0 idle, 1 scanning, 2 not connected,
    // 3 connecting, 5 ready, 6 disconnecting.
    function test_byState_data() {
        return [
            { tag: "idle", state: 0, scan: true, busy: false, row: false, text: "Connect...", colour: "#ccc" },
            { tag: "scanning", state: 1, scan: false, busy: true, row: false, text: "Connect...", colour: "#ccc" },
            { tag: "not connected", state: 2, scan: true, busy: false, row: true, text: "Connect...", colour: "#ccc" },
            { tag: "connecting", state: 3, scan: true, busy: true, row: false, text: "Connect...", colour: "#ccc" },
            { tag: "ready", state: 5, scan: true, busy: false, row: true, text: "Disconnect", colour: "green" },
            { tag: "disconnecting", state: 6, scan: true, busy: false, row: false, text: "Connect...", colour: "#ccc" }
        ]
    }
    function test_byState(d) {
        compare(B.scanEnabled(d.state), d.scan, "scan")
        compare(B.busy(d.state), d.busy, "busy")
        compare(B.rowButtonEnabled(d.state), d.row, "row button")
        compare(B.rowButtonText(d.state), d.text)
        compare(B.nameColour(d.state), d.colour)
    }

    function test_appendLine_data() {
        return [
            { tag: "first line", log: "", line: "Scanning for devices ...", want: "Scanning for devices ..." },
            { tag: "next line", log: "a", line: "b", want: "a\nb" },
            { tag: "a message of two lines", log: "a", line: "not supported\non this", want: "a\nnot supported\non this" },
            { tag: "the same message again", log: "a", line: "a", want: "a\na" }
        ]
    }
    function test_appendLine(d) {
        compare(B.appendLine(d.log, d.line), d.want)
    }
}
