import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qml"
import "find.js" as Find

Item {
    id: root
    width: 800
    height: 600

    DelayedDialog {
        id: delayed
        okText: "Delete"
        questionText: "Delete everything?"
    }

    ConfirmDialog {
        id: confirm
        question: "Restore will overwrite any orders edited since the last backup.\n\nContinue?"
    }

    SignalSpy { id: delayedAccepted; target: delayed; signalName: "accepted" }
    SignalSpy { id: confirmAccepted; target: confirm; signalName: "accepted" }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function cleanup() {
            delayed.close()
            confirm.close()
            tryCompare(delayed, "visible", false)
            tryCompare(confirm, "visible", false)
            delayedAccepted.clear()
            confirmAccepted.clear()
        }

        // The disabled OK button counts the seconds down, then unlocks.
        function test_delayedCountdown() {
            var ok = Find.child(delayed, "delayedOk")
            verify(ok)
            var texts = []
            var states = []
            var recordText = function() { texts.push(ok.text) }
            var recordState = function() { states.push(ok.enabled) }
            ok.textChanged.connect(recordText)
            ok.enabledChanged.connect(recordState)
            delayed.start(5)
            tryCompare(delayed, "opened", true)
            verify(!ok.enabled)
            tryCompare(ok, "text", "Delete", 7000)
            ok.textChanged.disconnect(recordText)
            ok.enabledChanged.disconnect(recordState)
            compare(texts, ["5", "4", "3", "2", "1", "Delete"])
            compare(states, [false, true])
            verify(ok.enabled)
            // Its bottom stands at the middle of the page.
            compare(delayed.y + delayed.height, root.height / 2)
        }

        function test_delayedWithoutDelay_data() {
            return [ { tag: "zero", delay: 0 }, { tag: "negative", delay: -3 } ]
        }
        function test_delayedWithoutDelay(row) {
            var ok = Find.child(delayed, "delayedOk")
            delayed.start(row.delay)
            tryCompare(delayed, "opened", true)
            compare(ok.text, "Delete")
            verify(ok.enabled)
            keyClick(Qt.Key_Return)
            compare(delayedAccepted.count, 1)
        }

        // Enter does nothing while OK is still locked; Escape closes.
        function test_delayedKeys() {
            delayed.start(3)
            tryCompare(delayed, "opened", true)
            keyClick(Qt.Key_Return)
            compare(delayedAccepted.count, 0)
            verify(delayed.visible)
            keyClick(Qt.Key_Escape)
            tryCompare(delayed, "visible", false)
            compare(delayedAccepted.count, 0)
        }

        // A click on OK accepts, also once a countdown has run out and the
        // button has taken its wider text; the buttons never overlap.
        function test_delayedOkByMouse_data() {
            return [ { tag: "no countdown", delay: 0 }, { tag: "after a countdown", delay: 1 } ]
        }
        function test_delayedOkByMouse(row) {
            var ok = Find.child(delayed, "delayedOk")
            var cancel = Find.child(delayed, "delayedCancel")
            delayed.okText = "I'm Sure"
            delayed.start(row.delay)
            tryCompare(delayed, "opened", true)
            tryCompare(ok, "enabled", true, 3000)
            waitForRendering(delayed.contentItem)
            var a = ok.mapToItem(root, 0, 0)
            var b = cancel.mapToItem(root, 0, 0)
            verify(a.x + ok.width <= b.x || b.x + cancel.width <= a.x,
                   "apart: " + a.x + "+" + ok.width + " and " + b.x + "+" + cancel.width)
            mouseClick(ok)
            compare(delayedAccepted.count, 1)
            tryCompare(delayed, "visible", false)
            delayed.okText = "Delete"
        }

        // A page switched the dialog to a single OK for one question; the
        // next showing asks with Yes and No again.
        function test_confirmRestoresItsButtons() {
            confirm.standardButtons = Dialog.Ok
            confirm.open()
            tryCompare(confirm, "opened", true)
            verify(confirm.standardButton(Dialog.Ok))
            verify(!confirm.standardButton(Dialog.Yes))
            confirm.close()
            tryCompare(confirm, "visible", false)
            compare(confirm.standardButtons, Dialog.Yes | Dialog.No)
            confirm.open()
            tryCompare(confirm, "opened", true)
            verify(confirm.standardButton(Dialog.Yes))
            verify(confirm.standardButton(Dialog.No))
            verify(!confirm.standardButton(Dialog.Ok))
        }

        // The question stands bold and centred in a column 300 wide,
        // wrapped there, whatever its length.
        function test_confirmQuestionWidth() {
            confirm.open()
            tryCompare(confirm, "opened", true)
            var label = Find.child(confirm, "confirmQuestion")
            compare(label.width, 300)
            verify(label.lineCount >= 3, "wrapped: " + label.lineCount)
            verify(label.font.bold)
            compare(label.horizontalAlignment, Text.AlignHCenter)
        }

        function test_confirmKeys() {
            confirm.open()
            tryCompare(confirm, "opened", true)
            compare(Find.child(confirm, "confirmQuestion").text, confirm.question)
            keyClick(Qt.Key_Return)
            compare(confirmAccepted.count, 1)
            tryCompare(confirm, "visible", false)
            confirm.open()
            tryCompare(confirm, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(confirm, "visible", false)
            compare(confirmAccepted.count, 1)
        }
    }
}
