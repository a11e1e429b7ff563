import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import ComboBoxModel 1.0
import "qrc:/qml/comps"
import "find.js" as Find

Item {
    id: root
    width: 800
    height: 600

    ComboBoxModel { id: entries }

    OComboBox {
        id: combo
        x: 100
        y: 20
        width: 200
        popupwidth: 300
        cbmodel: entries
        order: fakeOrder
        newItemLabel: "Range"
    }

    SignalSpy { id: activatedSpy; target: combo; signalName: "activated" }

    // Records what the combo tells the order object.
    QtObject {
        id: fakeOrder
        property var calls: []
        property bool changed: false
        function record(call) { calls = calls.concat([call]) }
        function addProductDbItem(text, type) { record(["addProductDbItem", text, type]) }
        function productSelected(i) { record(["productSelected", i]) }
        function supplierSelected(i) { record(["supplierSelected", i]) }
        function rangeSelected(i) { record(["rangeSelected", i]) }
        function colourSelected(i) { record(["colourSelected", i]) }
        function addOption(group, text, multi) { record(["addOption", group, text, multi]) }
        function optionSelected(group, text, i) { record(["optionSelected", group, text, i]) }
    }

    readonly property var ranges: ["", "Roller", "Vertical", "Pro", "Venetian", "Roman", "Pleated", "Panel", "Cellular", "add..."]

    TestCase {
        name: "OComboBox"
        when: windowShown

        function init() {
            entries.comboList = root.ranges
            combo.level = 2
            combo.optionGroup_in = ""
            combo.currentIndex = 0
            fakeOrder.calls = []
            fakeOrder.changed = false
            activatedSpy.clear()
        }

        function cleanup() {
            combo.searchPopup.close()
            combo.newItemDialog.close()
            tryCompare(combo.searchPopup, "visible", false)
            tryCompare(combo.newItemDialog, "visible", false)
        }

        function openSearch() {
            mouseClick(combo.searchButton)
            tryCompare(combo.searchPopup, "opened", true)
            var field = Find.child(combo.searchPopup, "comboSearchField")
            tryVerify(function() { return field.activeFocus })
            return field
        }

        function searchList() {
            return Find.child(combo.searchPopup, "comboSearchList")
        }

        function chooseAdd() {
            combo.forceActiveFocus()
            combo.currentIndex = combo.count - 2
            keyClick(Qt.Key_Down)
            tryCompare(combo.newItemDialog, "opened", true)
        }

        function test_searchOfferedAboveEight_data() {
            return [
                { tag: "eight entries", n: 8, shown: false },
                { tag: "nine entries", n: 9, shown: true }
            ]
        }
        function test_searchOfferedAboveEight(row) {
            entries.comboList = root.ranges.slice(0, row.n)
            compare(combo.searchButton.visible, row.shown)
        }

        // Two letters list the entries holding them in any case; closing
        // shows the whole list the next time.
        function test_searchFiltersAndCloses() {
            var field = openSearch()
            var all = searchList().count
            compare(all, 8)
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_O)
            compare(field.text, "ro")
            var list = searchList()
            compare(list.count, 3)
            compare(entries.filterString(0), "Roller")
            compare(entries.filterString(1), "Pro")
            compare(entries.filterString(2), "Roman")
            keyClick(Qt.Key_Escape)
            tryCompare(combo.searchPopup, "visible", false)
            compare(combo.searchButton.checked, false)
            field = openSearch()
            compare(field.text, "")
            compare(searchList().count, all)
            compare(searchList().currentIndex, -1)
        }

        // Down walks the list and stops at its last row; Enter takes the row.
        function test_searchKeys() {
            var field = openSearch()
            keyClick(Qt.Key_V)
            keyClick(Qt.Key_E)
            var list = searchList()
            compare(list.count, 2)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 0)
            compare(field.text, "Vertical")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            compare(field.text, "Venetian")
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, 0)
            compare(field.text, "Vertical")
            keyClick(Qt.Key_Return)
            tryCompare(combo.searchPopup, "visible", false)
            compare(combo.currentIndex, root.ranges.indexOf("Vertical"))
            compare(combo.currentText, "Vertical")
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], root.ranges.indexOf("Vertical"))
            compare(combo.searchButton.checked, false)
        }

        function test_searchEnterWithoutRowCloses() {
            var field = openSearch()
            keyClick(Qt.Key_P)
            keyClick(Qt.Key_Return)
            tryCompare(combo.searchPopup, "visible", false)
            compare(activatedSpy.count, 0)
            compare(combo.currentIndex, 0)
        }

        function test_searchRowClick() {
            openSearch()
            keyClick(Qt.Key_P)
            keyClick(Qt.Key_L)
            var list = searchList()
            compare(list.count, 1)
            // The list lays its rows out again on the next frame.
            tryVerify(function() { var r = list.itemAtIndex(0); return r && r.text === "Pleated" })
            mouseClick(list.itemAtIndex(0))
            tryCompare(combo.searchPopup, "visible", false)
            compare(combo.currentText, "Pleated")
            compare(activatedSpy.count, 1)
        }

        function test_popupIsCentred() {
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            compare(combo.popup.width, 300)
            compare(combo.popup.x, -50)
            combo.popup.close()
            tryCompare(combo.popup, "visible", false)
        }

        // "add..." asks for the entry and leaves nothing selected; Cancel
        // adds nothing.
        function test_addCancelled() {
            chooseAdd()
            compare(combo.currentIndex, -1)
            compare(combo.newItemDialog.title, "Add Range")
            compare(combo.newItemDialog.newtext, "")
            verify(combo.newItemDialog.textField.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(combo.newItemDialog, "visible", false)
            compare(entries.comboList, root.ranges)
            compare(fakeOrder.calls, [])
            compare(fakeOrder.changed, false)
        }

        function test_addNewEntry_data() {
            return [
                { tag: "product", level: 0, select: "productSelected", type: "product" },
                { tag: "supplier", level: 1, select: "supplierSelected", type: "supplier" },
                { tag: "range", level: 2, select: "rangeSelected", type: "range" },
                { tag: "colour", level: 3, select: "colourSelected", type: "colour" }
            ]
        }
        // The name is trimmed, goes before "add..." and is selected; the
        // order object learns what was added and that the order changed.
        function test_addNewEntry(row) {
            combo.level = row.level
            chooseAdd()
            combo.newItemDialog.newtext = "  Oak Wood  "
            mouseClick(Find.child(combo.newItemDialog, "newItemOk"))
            tryCompare(combo.newItemDialog, "visible", false)
            var expected = root.ranges.slice(0, 9).concat(["Oak Wood", "add..."])
            compare(entries.comboList, expected)
            compare(combo.currentIndex, 9)
            compare(combo.currentText, "Oak Wood")
            compare(fakeOrder.calls, [["addProductDbItem", "Oak Wood", row.type], [row.select, 9]])
            compare(fakeOrder.changed, true)
        }

        function test_addExistingEntrySelectsIt() {
            chooseAdd()
            combo.newItemDialog.newtext = "Roman"
            keyClick(Qt.Key_Return)
            tryCompare(combo.newItemDialog, "visible", false)
            compare(entries.comboList, root.ranges)
            compare(combo.currentText, "Roman")
            compare(combo.currentIndex, root.ranges.indexOf("Roman"))
        }

        // An option list stores the new extra through activated(-1).
        function test_addOption() {
            entries.comboList = [" ", "Chain", "add..."]
            combo.level = -1
            combo.optionGroup_in = "Control"
            chooseAdd()
            activatedSpy.clear()
            combo.newItemDialog.newtext = "Wand"
            keyClick(Qt.Key_Return)
            tryCompare(combo.newItemDialog, "visible", false)
            compare(entries.comboList, [" ", "Chain", "Wand", "add..."])
            compare(fakeOrder.calls, [["addOption", "Control", "Wand", true], ["optionSelected", "Control", "Wand", -1]])
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], -1)
            compare(fakeOrder.changed, true)
        }

        function test_isaddempty_data() {
            return [
                { tag: "blank and add", list: [" ", "add..."], empty: true },
                { tag: "an entry", list: [" ", "Chain", "add..."], empty: false }
            ]
        }
        function test_isaddempty(row) {
            entries.comboList = row.list
            compare(combo.isaddempty, row.empty)
        }
    }
}
