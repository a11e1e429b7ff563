import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import VelaOrder 1.0
import ComboBoxModel 1.0
import "qrc:/CustomStyles" 1.0
import "comps"
import "comps/fields.js" as Fields
import "productdbeditor.js" as Rules

// The editor of the products, suppliers, ranges and colours added by hand
// on this device. Each row lists the names below the ones chosen above it;
// its buttons add, rename and remove names at that level. The lists are
// read again from the database after every change, so they show what was
// stored, not what was typed.
Page {
    id: editor
    objectName: "productDbEditor"

    // "Close" was pressed; the settings page unloads the editor.
    signal closed()

    // The names each list shows, top down (product, supplier, range, colour).
    property var lists: [[], [], [], []]
    readonly property var combos: [productCombo, supplierCombo, rangeCombo, colourCombo]
    readonly property var currentIndexes: [productCombo.currentIndex, supplierCombo.currentIndex,
                                           rangeCombo.currentIndex, colourCombo.currentIndex]
    readonly property bool featureOn: enableBox.checked

    // The page's own sizes.
    readonly property int widestContent: 760
    readonly property int labelWidth: 150
    readonly property int gap: 12

    background: Rectangle { color: Style.fieldFill }

    ProductDb {
        id: db
    }

    Component.onCompleted: {
        enableBox.checked = localSettings.value("prodDB_b", false) === true
        reloadFrom(Rules.Product, ["", "", "", ""])
        if (featureOn)
            productCombo.forceActiveFocus()
        else
            enableBox.forceActiveFocus()
    }

    // The name chosen on a level, "" when none is.
    function currentName(level) {
        var i = combos[level].currentIndex
        return i >= 0 && i < lists[level].length ? lists[level][i] : ""
    }

    function currentNames() {
        return [currentName(0), currentName(1), currentName(2), currentName(3)]
    }

    function read(level, names) {
        switch (level) {
        case Rules.Product: return db.products()
        case Rules.Supplier: return names[0] === "" ? [] : db.suppliers(names[0])
        case Rules.Range: return names[1] === "" ? [] : db.ranges(names[0], names[1])
        case Rules.Colour: return names[2] === "" ? [] : db.colours(names[0], names[1], names[2])
        }
        return []
    }

    // Reads the lists from `level` down, each below the name chosen above
    // it, selecting the wanted names where they are listed.
    function reloadFrom(level, wanted) {
        var names = currentNames()
        var all = lists.slice()
        for (var l = level; l < Rules.levelCount; ++l) {
            var list = read(l, names)
            all[l] = list
            var index = Rules.pickIndex(list, wanted[l])
            combos[l].cbmodel.comboList = list
            combos[l].currentIndex = index
            names[l] = index >= 0 ? list[index] : ""
        }
        lists = all
    }

    // The user chose a name: the lists below follow it.
    function chosen(level) {
        reloadFrom(level + 1, Rules.wantedAfter(currentNames(), level + 1, ""))
    }

    function ask(action, level) {
        if (!Rules.rowEnabled(level, currentIndexes))
            return
        var name = currentName(level)
        // Renaming or removing needs a name to act on.
        if (action !== "Add" && name === "")
            return
        editDialog.action = action
        editDialog.level = level
        editDialog.was = name
        nameField.text = action === "Edit" ? name : ""
        editDialog.open()
    }

    function apply(action, level, typed, was) {
        var n = currentNames()
        var name = Rules.cleanName(typed)
        var wanted
        if (action === "Add") {
            switch (level) {
            case Rules.Product: db.addProduct(name); break
            case Rules.Supplier: db.addSupplier(n[0], name); break
            case Rules.Range: db.addRange(n[0], n[1], name); break
            case Rules.Colour: db.addColour(n[0], n[1], n[2], name); break
            }
            wanted = Rules.wantedAfter(n, level, name)
        } else if (action === "Edit") {
            switch (level) {
            case Rules.Product: db.updateProduct(was, name); break
            case Rules.Supplier: db.updateSupplier(n[0], was, name); break
            case Rules.Range: db.updateRange(n[0], n[1], was, name); break
            case Rules.Colour: db.updateColour(n[0], n[1], n[2], was, name); break
            }
            wanted = Rules.wantedAfter(n, level, name)
            // The names below a renamed one stay chosen.
            for (var i = level + 1; i < Rules.levelCount; ++i)
                wanted[i] = n[i]
        } else {
            var next = Rules.successor(lists[level], combos[level].currentIndex)
            switch (level) {
            case Rules.Product: db.removeProduct(was); break
            case Rules.Supplier: db.removeSupplier(n[0], was); break
            case Rules.Range: db.removeRange(n[0], n[1], was); break
            case Rules.Colour: db.removeColour(n[0], n[1], n[2], was); break
            }
            wanted = Rules.wantedAfter(n, level, next)
        }
        // A removal can take the names above with it (a product whose only
        // supplier went), so every list is read again.
        reloadFrom(Rules.Product, wanted)
    }

    function clearAll() {
        db.clear()
        reloadFrom(Rules.Product, ["", "", "", ""])
    }

    Flickable {
        id: flick
        objectName: "productDbFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 2 * Style.pageMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Style.pageMargin
            y: Style.pageMargin
            width: Math.min(flick.width - 2 * Style.pageMargin, editor.widestContent)
            spacing: editor.gap

            OButton2 {
                id: closeButton
                objectName: "productDbCloseButton"
                text: "\uf060 Close"
                Accessible.name: "Close"
                font.family: Style.iconFont
                font.pixelSize: Style.textSize
                onClicked: editor.closed()
            }

            Label {
                objectName: "productDbHeading"
                text: "Manually added products"
                font.bold: true
                font.pixelSize: Style.largeSize + 4
                color: Style.darkGrey
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }

            Label {
                objectName: "productDbExplanation"
                text: "Any products, ranges or colours that you manually type can be saved and added to the bottom of the selection lists. You can edit, remove or add to the manually added lists below.\n(This data is local to this device, it is not shared with other devices.)"
                font.pixelSize: Style.textSize
                color: Style.darkGrey
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            CheckBox {
                id: enableBox
                objectName: "productDbEnableBox"
                text: "Enable this feature"
                Accessible.name: text
                font.pixelSize: Style.textSize
                // The start-up object reads the switch once, so a change
                // needs a new start before the lists and the editor agree.
                onClicked: restartConfirm.open()
            }

            GridLayout {
                id: grid
                objectName: "productDbGrid"
                enabled: editor.featureOn
                columns: 3
                columnSpacing: editor.gap
                rowSpacing: 8
                Layout.fillWidth: true

                Repeater {
                    model: Rules.levelCount
                    delegate: Label {
                        Layout.row: index
                        Layout.column: 0
                        text: Rules.rowLabels[index]
                        font.pixelSize: Style.textSize
                        color: enabled ? Style.darkGrey : Style.midGrey
                        Layout.preferredWidth: editor.labelWidth
                    }
                }

                OComboBox {
                    id: productCombo
                    objectName: "productCombo"
                    Layout.row: 0
                    Layout.column: 1
                    Layout.fillWidth: true
                    newItemLabel: Rules.rowLabels[0]
                    // This list is edited through the buttons beside it,
                    // never through the open order.
                    order: null
                    cbmodel: ComboBoxModel { name: "productDbProducts" }
                    onActivated: editor.chosen(Rules.Product)
                }
                OComboBox {
                    id: supplierCombo
                    objectName: "supplierCombo"
                    Layout.row: 1
                    Layout.column: 1
                    Layout.fillWidth: true
                    newItemLabel: Rules.rowLabels[1]
                    order: null
                    enabled: Rules.rowEnabled(Rules.Supplier, editor.currentIndexes)
                    cbmodel: ComboBoxModel { name: "productDbSuppliers" }
                    onActivated: editor.chosen(Rules.Supplier)
                }
                OComboBox {
                    id: rangeCombo
                    objectName: "rangeCombo"
                    Layout.row: 2
                    Layout.column: 1
                    Layout.fillWidth: true
                    newItemLabel: Rules.rowLabels[2]
                    order: null
                    enabled: Rules.rowEnabled(Rules.Range, editor.currentIndexes)
                    cbmodel: ComboBoxModel { name: "productDbRanges" }
                    onActivated: editor.chosen(Rules.Range)
                }
                OComboBox {
                    id: colourCombo
                    objectName: "colourCombo"
                    Layout.row: 3
                    Layout.column: 1
                    Layout.fillWidth: true
                    newItemLabel: Rules.rowLabels[3]
                    order: null
                    enabled: Rules.rowEnabled(Rules.Colour, editor.currentIndexes)
                    cbmodel: ComboBoxModel { name: "productDbColours" }
                }

                Repeater {
                    model: Rules.levelCount
                    delegate: AddRemoveEdit {
                        objectName: "productDbButtons" + Rules.levelName(index)
                        Layout.row: index
                        Layout.column: 2
                        enabled: Rules.rowEnabled(index, editor.currentIndexes)
                        onAddClicked: editor.ask("Add", index)
                        onEditClicked: editor.ask("Edit", index)
                        onRemoveClicked: editor.ask("Remove", index)
                    }
                }
            }

            OButton2 {
                objectName: "productDbClearAll"
                text: "Clear all"
                Accessible.name: text
                font.pixelSize: Style.textSize
                onClicked: editor.clearAll()
            }
        }
    }

    ConfirmDialog {
        id: restartConfirm
        objectName: "productDbRestartConfirm"
        y: Style.dialogTop
        question: "You must close and restart the application for this change to take effect.\n\nClose ?"
        onAccepted: {
            localSettings.setValue("prodDB_b", enableBox.checked)
            localSettings.sync()
            var w = ApplicationWindow.window
            if (!w)
                return
            if (w.closeApp !== undefined)
                w.closeApp = true
            w.close()
        }
        onRejected: enableBox.checked = !enableBox.checked
    }

    // Add, rename or remove one name.
    Dialog {
        id: editDialog
        objectName: "productDbDialog"

        property string action: "Add"
        property int level: 0
        // The name renamed or removed.
        property string was
        readonly property bool asksName: action !== "Remove"
        readonly property bool applicable: Rules.canApply(action, nameField.text, was)

        parent: Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: Style.dialogTop
        width: Style.newItemWidth
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        title: Rules.dialogTitle(action, level)

        // The field takes the keys while a name is asked for, the question
        // otherwise: Enter applies either way.
        onAboutToShow: {
            if (asksName)
                nameField.forceActiveFocus()
            else
                removeQuestion.forceActiveFocus()
        }
        onAccepted: editor.apply(action, level, nameField.text, was)

        contentItem: Item {
            implicitHeight: editDialog.asksName ? nameField.implicitHeight : removeQuestion.implicitHeight
            OTextField {
                id: nameField
                objectName: "productDbNameField"
                visible: editDialog.asksName
                width: parent.width
                Accessible.name: editDialog.title
                font.pixelSize: Style.textSize
                onTextChanged: {
                    var clean = Fields.entryText(text)
                    if (clean !== text) {
                        var cursor = Fields.entryCursor(text, cursorPosition)
                        text = clean
                        cursorPosition = cursor
                    }
                }
                onAccepted: if (editDialog.applicable) editDialog.accept()
            }
            Label {
                id: removeQuestion
                objectName: "productDbRemoveQuestion"
                visible: !editDialog.asksName
                width: parent.width
                text: Rules.removeQuestion(editDialog.was)
                font.pixelSize: Style.textSize
                font.bold: true
                wrapMode: Text.WordWrap
                Keys.onReturnPressed: editDialog.accept()
                Keys.onEnterPressed: editDialog.accept()
            }
        }

        // A row of its own: a button box does not lay its buttons out again
        // when a label changes between showings.
        footer: Item {
            implicitHeight: buttonRow.implicitHeight + Style.pageMargin
            RowLayout {
                id: buttonRow
                anchors.right: parent.right
                anchors.rightMargin: Style.pageMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Button {
                    objectName: "productDbApply"
                    text: editDialog.asksName ? "Save" : "OK"
                    Accessible.name: text
                    enabled: editDialog.applicable
                    onClicked: editDialog.accept()
                }
                Button {
                    objectName: "productDbCancel"
                    text: Style.cancelText
                    Accessible.name: text
                    onClicked: editDialog.reject()
                }
            }
        }
    }
}
