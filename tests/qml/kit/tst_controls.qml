import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/qml"
import "qrc:/qml/comps"
import "qrc:/CustomStyles" 1.0
import "find.js" as Find

Item {
    id: root
    width: 800
    height: 600

    Column {
        spacing: 10

        OTextField {
            id: measure
            objectName: "measure"
            width: 200
            property int commits: 0
            onEditingFinished: commits += 1
        }

        Row {
            spacing: 10
            OButton {
                id: tile
                objectName: "tile"
                text: "New Order"
                width: 120
                height: 60
                property bool fieldHadFocus: true
                property int fieldCommits: -1
                onClicked: { fieldHadFocus = measure.activeFocus; fieldCommits = measure.commits }
            }
            OButton2 {
                id: house
                objectName: "house"
                text: "Save"
                property bool fieldHadFocus: true
                property int fieldCommits: -1
                onClicked: { fieldHadFocus = measure.activeFocus; fieldCommits = measure.commits }
            }
            HelpButton { id: help; objectName: "help" }
            TableHeaderButton {
                id: header
                objectName: "header"
                text: "Date"
                column: 2
                selectedColumn: sortColumn
                property int sortColumn: Style.selCol1
                onColumnSelected: sortColumn = column
            }
        }

        TextFieldInteger { id: integer; objectName: "integer"; width: 120 }

        OTextArea2 {
            id: notes
            objectName: "notes"
            width: 300
            height: 80
        }

        OWebView {
            id: web
            width: 400
            height: 150
            orderID: "260101-ann-1"
            orderOrWs: 1
            order: fakeOrder
        }
    }

    NewItemDialog { id: newItem; itemLabel: "Add colour" }

    // Records the print request the way the order object would answer it.
    QtObject {
        id: fakeOrder
        property var calls: []
        property string answer: "/tmp/print/260101-ann-1_ws.html"
        function printHtml(orderID, orderOrWs, html) {
            calls = calls.concat([[orderID, orderOrWs, html]])
            return answer
        }
    }

    SignalSpy { id: headerSpy; target: header; signalName: "columnSelected" }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            urlRecorder.clear()
        }

        // The click reaches the page only after the edited field has lost
        // the focus and committed its text.
        function test_clickTakesFocusFirst_data() {
            return [ { tag: "tile button", button: "tile" }, { tag: "house button", button: "house" } ]
        }
        function test_clickTakesFocusFirst(row) {
            var button = Find.child(root, row.button)
            measure.text = ""
            measure.commits = 0
            measure.forceActiveFocus()
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            verify(measure.activeFocus)
            mouseClick(button)
            compare(button.fieldHadFocus, false)
            compare(button.fieldCommits, 1)
            compare(measure.text, "12")
        }

        function test_helpTip_data() {
            return [
                { tag: "empty", info: "", shown: false },
                { tag: "only blanks", info: "  \n ", shown: false },
                { tag: "a text", info: "  Paste values copied from elsewhere. ", shown: true }
            ]
        }
        function test_helpTip(row) {
            help.info = row.info
            mouseMove(root, 700, 500)
            tryCompare(help, "tipShown", false)
            mouseMove(help, help.width / 2, help.height / 2)
            if (row.shown) {
                tryCompare(help, "tipShown", true)
                compare(Find.child(help, "helpTip").contentItem.text, row.info.trim())
            } else {
                wait(50)
                compare(help.tipShown, false)
            }
            mouseMove(root, 700, 500)
            tryCompare(help, "tipShown", false)
        }

        // Help with its own line breaks keeps them; other help wraps.
        function test_helpTipWrapping_data() {
            return [
                { tag: "one line", info: "Make the application interface larger or smaller.", wrap: Text.WordWrap },
                { tag: "broken lines", info: "First line\nsecond line", wrap: Text.NoWrap }
            ]
        }
        function test_helpTipWrapping(row) {
            help.info = row.info
            compare(Find.child(help, "helpTip").contentItem.wrapMode, row.wrap)
        }

        function test_integerField_data() {
            return [
                { tag: "leading zeros", keys: [Qt.Key_0, Qt.Key_0, Qt.Key_7], text: "7", acceptable: true },
                { tag: "zero", keys: [Qt.Key_0], text: "", acceptable: false },
                { tag: "letters refused", keys: [Qt.Key_4, Qt.Key_A, Qt.Key_2], text: "42", acceptable: true },
                { tag: "above the top", keys: [Qt.Key_2, Qt.Key_0, Qt.Key_0, Qt.Key_0, Qt.Key_0], text: "20000", acceptable: false }
            ]
        }
        function test_integerField(row) {
            integer.text = ""
            integer.forceActiveFocus()
            for (var i = 0; i < row.keys.length; ++i)
                keyClick(row.keys[i])
            compare(integer.text, row.text)
            compare(integer.acceptableInput, row.acceptable)
        }

        // Text typed by a user is shown as typed, also when read-only.
        function test_textAreaShowsUserTextPlain() {
            notes.readOnly = true
            notes.text = "<b>bold</b> & <a href='file:///etc/passwd'>link</a>"
            compare(notes.textarea.textFormat, TextEdit.PlainText)
            compare(notes.textarea.getText(0, notes.length), notes.text)
            notes.readOnly = false
        }

        // A page's own rich text opens only web links in the browser.
        function test_textAreaLinks_data() {
            return [
                { tag: "web", link: "https://example.org/help", opened: ["https://example.org/help"] },
                { tag: "file", link: "file:///etc/passwd", opened: [] },
                { tag: "script", link: "javascript:alert(1)", opened: [] }
            ]
        }
        function test_textAreaLinks(row) {
            notes.textarea.linkActivated(row.link)
            compare(urlRecorder.urls, row.opened)
        }

        function test_textAreaMenu_data() {
            return [
                { tag: "editable", readOnly: false, cut: true, paste: true },
                { tag: "read-only", readOnly: true, cut: false, paste: false }
            ]
        }
        function test_textAreaMenu(row) {
            notes.readOnly = row.readOnly
            notes.text = "first words here"
            notes.textarea.select(0, 5)
            mouseClick(notes.textarea, 100, 10, Qt.RightButton)
            tryCompare(notes.menu, "opened", true)
            compare(Find.child(notes.menu, "menuCut").visible, row.cut)
            compare(Find.child(notes.menu, "menuPaste").visible, row.paste)
            verify(Find.child(notes.menu, "menuCopy").enabled)
            // The right click kept the selection.
            compare(notes.textarea.selectedText, "first")
            notes.menu.close()
            tryCompare(notes.menu, "visible", false)
            notes.readOnly = false
        }

        function test_tableHeaderSelectsItsColumn() {
            header.sortColumn = Style.selCol1
            compare(header.isSelected, false)
            var wasUp = header.up
            mouseClick(header)
            compare(headerSpy.count, 1)
            compare(headerSpy.signalArguments[0][0], 2)
            compare(header.isSelected, true)
            compare(header.up, !wasUp)
        }

        function test_newItemFilter_data() {
            return [
                { tag: "ampersand removed", typed: "Oak&", text: "Oak" },
                { tag: "apostrophe, hyphen and digit stay", typed: "O'Neill-2", text: "O'Neill-2" }
            ]
        }
        function test_newItemFilter(row) {
            newItem.open()
            tryCompare(newItem, "opened", true)
            var field = Find.child(newItem, "newItemField")
            verify(field.activeFocus)
            newItem.newtext = ""
            // One character at a time, as typed.
            for (var i = 0; i < row.typed.length; ++i)
                field.insert(field.cursorPosition, row.typed[i])
            compare(newItem.newtext, row.text)
            newItem.close()
            tryCompare(newItem, "visible", false)
        }

        // A character pasted into the middle goes; the rest and the cursor
        // stay where they were.
        function test_newItemFilterKeepsTheRest() {
            newItem.open()
            tryCompare(newItem, "opened", true)
            var field = Find.child(newItem, "newItemField")
            newItem.newtext = "Pine"
            field.cursorPosition = 2
            field.insert(2, "%")
            compare(newItem.newtext, "Pine")
            compare(field.cursorPosition, 2)
            keyClick(Qt.Key_X)
            compare(newItem.newtext, "Pixne")
            newItem.close()
            tryCompare(newItem, "visible", false)
        }

        function test_newItemOkNeedsText() {
            newItem.open()
            tryCompare(newItem, "opened", true)
            newItem.newtext = "   "
            var ok = Find.child(newItem, "newItemOk")
            verify(!ok.enabled)
            newItem.newtext = "Ash"
            verify(ok.enabled)
            keyClick(Qt.Key_Escape)
            tryCompare(newItem, "visible", false)
        }

        function test_webViewLoadsTheDocument() {
            web.html = "<html><body>Quote</body></html>"
            compare(web.webView.loadedHtml, web.html)
            compare(String(web.webView.loadedBaseUrl), Style.documentBaseName)
            tryCompare(web.webView, "loading", false)
        }

        // Printing writes the document through the order and hands the file
        // to the browser.
        function test_openForPrinting() {
            web.html = "<html><body>Worksheet</body></html>"
            fakeOrder.calls = []
            var print = Find.child(web, "printButton")
            verify(print.visible)
            mouseClick(print)
            compare(fakeOrder.calls, [["260101-ann-1", 1, web.html]])
            compare(urlRecorder.urls, ["file:///tmp/print/260101-ann-1_ws.html"])
        }

        function test_printButtonShown_data() {
            return [
                { tag: "desktop", noPrint: false, touch: false, shown: true },
                { tag: "no print", noPrint: true, touch: false, shown: false },
                { tag: "touch screen", noPrint: false, touch: true, shown: false }
            ]
        }
        function test_printButtonShown(row) {
            web.noPrint = row.noPrint
            web.touchScreen = row.touch
            compare(Find.child(web, "printButton").visible, row.shown)
            web.noPrint = false
            web.touchScreen = false
        }

        function test_nothingToPrintWithoutDocument() {
            web.html = ""
            fakeOrder.calls = []
            verify(!Find.child(web, "printButton").enabled)
            verify(!web.openForPrinting())
            compare(fakeOrder.calls, [])
        }
    }
}
