import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../../../qml"

Item {
    id: root
    width: 800
    height: 600

    // Stands in for the order object: records what the dialog asks of it.
    QtObject {
        id: fakeOrder
        property var calls: []
        property bool result: true
        function loadOrder(id, state, move) { calls.push("load " + id + " " + state + " " + move); return result }
        function replaceWithImport(id, path, state) { calls.push("replace " + id + " " + path + " " + state); return result }
        function copyOrder() { calls.push("copy") }
    }

    ImportOrderDialog {
        id: dlg
        order: fakeOrder
        onOpenCustomerPage: root.customerPages += 1
    }
    property int customerPages: 0

    TestCase {
        name: "ImportOrderDialog"
        when: windowShown

        function findChild(parent, name) {
            if (!parent)
                return null
            if (parent.objectName === name)
                return parent
            var kids = parent.children !== undefined ? parent.children : []
            for (var i = 0; i < kids.length; ++i) {
                var f = findChild(kids[i], name)
                if (f)
                    return f
            }
            if (parent.contentItem && parent.contentItem !== parent) {
                var g = findChild(parent.contentItem, name)
                if (g)
                    return g
            }
            return null
        }

        function init() {
            fakeOrder.calls = []
            fakeOrder.result = true
            root.customerPages = 0
        }

        function ask() {
            dlg.ask("Q7", "/data/tmp/import-Q7", 4, "This order for customer: <b>Ann</b><br> already exists in your <b>Sent</b> list")
            tryCompare(dlg, "opened", true)
        }

        function close() {
            if (dlg.visible) {
                dlg.reject()
                tryCompare(dlg, "visible", false)
            }
        }

        function test_asksWithNothingChosen() {
            ask()
            compare(dlg.title, "Import order ref Q7")
            compare(findChild(dlg.contentItem, "importMessage").text, dlg.msg)
            for (var name of ["openChoice", "replaceChoice", "copyChoice"])
                verify(!findChild(dlg.contentItem, name).checked, name)
            compare(findChild(dlg.contentItem, "openChoice").text, "Open the existing order")
            compare(findChild(dlg.contentItem, "replaceChoice").text, "Replace the existing order")
            compare(findChild(dlg.contentItem, "copyChoice").text, "Make a copy with a new Order Ref")
            close()
        }

        function test_okWithoutAChoiceAsksAgain() {
            ask()
            dlg.accept()
            // Past any closing and opening transition, it is open again.
            wait(500)
            verify(dlg.visible)
            verify(dlg.opened)
            compare(fakeOrder.calls, [])
            close()
        }

        function test_choices_data() {
            return [
                { tag: "open", choice: "openChoice", calls: ["load Q7 4 true"] },
                { tag: "replace", choice: "replaceChoice", calls: ["replace Q7 /data/tmp/import-Q7 4"] },
                { tag: "copy", choice: "copyChoice", calls: ["load Q7;/data/tmp/import-Q7 6 false", "copy"] },
            ]
        }
        function test_choices(data) {
            ask()
            findChild(dlg.contentItem, data.choice).checked = true
            dlg.accept()
            tryCompare(dlg, "visible", false)
            compare(fakeOrder.calls, data.calls)
            compare(root.customerPages, 1)
        }

        function test_failedLoadStaysHome() {
            fakeOrder.result = false
            ask()
            findChild(dlg.contentItem, "copyChoice").checked = true
            dlg.accept()
            tryCompare(dlg, "visible", false)
            compare(fakeOrder.calls, ["load Q7;/data/tmp/import-Q7 6 false"])
            compare(root.customerPages, 0)
        }

        // By keyboard alone: the first choice has the focus, Tab moves on,
        // Space picks and Enter is OK.
        function test_keyboard_data() {
            return [
                { tag: "open", tabs: 0, calls: ["load Q7 4 true"] },
                { tag: "replace", tabs: 1, calls: ["replace Q7 /data/tmp/import-Q7 4"] },
                { tag: "copy", tabs: 2, calls: ["load Q7;/data/tmp/import-Q7 6 false", "copy"] }
            ]
        }
        function test_keyboard(data) {
            ask()
            tryVerify(function () { return findChild(dlg.contentItem, "openChoice").activeFocus }, 2000, "first choice focused")
            for (var i = 0; i < data.tabs; ++i)
                keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            tryCompare(dlg, "visible", false)
            compare(fakeOrder.calls, data.calls)
            compare(root.customerPages, 1)
        }

        // Every control of the open dialog, its buttons too, can be found
        // by name and is named for a screen reader.
        function test_everyControlIsNamed() {
            ask()
            compare(testTools.unnamedControls(dlg), [])
            close()
        }

        function test_escapeCloses() {
            ask()
            keyClick(Qt.Key_Escape)
            tryCompare(dlg, "visible", false)
            compare(fakeOrder.calls, [])
        }
    }
}
