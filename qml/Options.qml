import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import ComboBoxModel 1.0
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "comps/formula.js" as Formula

// The extras of the current item: one row per option group in the order of
// its sequence, each with its choice, its price (typed by hand through the
// formula popup or worked out in the calculator), its quantity when it
// takes one and its notes. The capture page sets optionsModel to the item's
// options view and opens the calculator when asked.
Item {
    id: options
    objectName: "options"

    property var optionsModel: null
    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    readonly property bool linkOptions: typeof useLinkOptions !== "undefined" && useLinkOptions === true
    readonly property alias list: optionList
    readonly property alias newExtraDialog: newExtraDialog

    // The calculator for the option in this row of the options view.
    signal openCalculator(int optionIndex)

    function addNewExtra() {
        groupField.text = ""
        extraField.text = ""
        multiCheck.checked = false
        newExtraDialog.open()
    }

    function currentItem() {
        return order ? order.getVelaOrderItem() : null
    }

    onOptionsModelChanged: if (linkOptions && order && optionsModel) order.checkLinkOptions()

    ListView {
        id: optionList
        objectName: "optionList"
        anchors.fill: parent
        clip: true
        model: options.optionsModel
        spacing: Style.formSpacing
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row
            objectName: "optionRow" + index

            readonly property var group: model.qtObject
            readonly property string groupName: group ? group.optionGroup : ""
            // Groups whose names end with "-" are the catalogue's own and take
            // no room in the list.
            readonly property bool hidden: groupName.slice(-1) === "-"
            // A choice made here reaches the group without a change signal
            // (the combo already shows it), so the row looks again after it.
            property int revision: 0
            readonly property bool chosen: revision >= 0 && group !== null && group.description !== ""
            readonly property bool priced: chosen && (group.price !== "" || group.isAdded)
            readonly property string priceText: {
                var p = group ? parseFloat(group.price) : NaN
                return isFinite(p) ? p.toFixed(2) : ""
            }

            width: optionList.width
            height: hidden ? 0 : content.implicitHeight
            visible: !hidden

            ColumnLayout {
                id: content
                width: parent.width
                spacing: 2

                RowLayout {
                    spacing: Style.formSpacing
                    Label {
                        objectName: "optionRequired" + index
                        text: "*"
                        color: Style.requiredColour
                        font.bold: true
                        visible: row.group !== null && row.group.isReqd
                    }
                    Label {
                        objectName: "optionName" + index
                        text: row.groupName
                        textFormat: Text.PlainText
                        font.bold: true
                    }
                }

                RowLayout {
                    spacing: Style.formSpacing

                    OComboBox {
                        id: descCombo
                        objectName: "optionCombo" + index
                        Layout.preferredWidth: Style.descComboWidth
                        Accessible.name: row.groupName
                        cbmodel: ComboBoxModel { comboList: row.group ? row.group.descList : [] }
                        newItemLabel: "New extra in group:\n" + row.groupName
                        // The list opens to the right over the price and
                        // quantity, wide enough for long extras.
                        popupwidth: Math.max(width, Math.min(optionList.width, 2 * width))
                        popup.x: 0
                        level: -1
                        optionGroup_in: row.groupName

                        // The shown choice follows the group's description.
                        function follow() {
                            if (row.group && cbmodel)
                                currentIndex = cbmodel.index(row.group.description)
                        }

                        Component.onCompleted: follow()
                        Connections {
                            target: row.group
                            ignoreUnknownSignals: true
                            function onDescriptionChanged() { descCombo.follow() }
                        }
                        Connections {
                            target: descCombo.cbmodel
                            function onComboListChanged() { Qt.callLater(descCombo.follow) }
                        }

                        onActivated: {
                            // The new-entry dialog stores its extra itself and
                            // reports it as -1.
                            if (index < 0) {
                                row.revision++
                                return
                            }
                            if (!row.group || !options.order)
                                return
                            var text = textAt(index)
                            if (text.toLowerCase() === "add...")
                                return
                            row.group.multiple = 1
                            options.order.optionSelected(row.groupName, text, model.index)
                            row.revision++
                        }
                    }

                    Button {
                        id: priceButton
                        objectName: "optionPrice" + index
                        Accessible.name: row.groupName + " price " + row.priceText
                        visible: row.priced
                        Layout.preferredWidth: Style.priceFieldWidth
                        flat: true
                        contentItem: Text {
                            text: row.priceText
                            color: row.group && row.group.manualPrice ? Style.manualPriceColour : Style.textBlack
                            font.pixelSize: Style.textSize
                            horizontalAlignment: Text.AlignRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            color: Style.fieldFill
                            border.color: priceButton.activeFocus ? Style.orange : Style.tabBorder
                        }
                        onClicked: {
                            var item = options.currentItem()
                            // Partner prices are the partner's own.
                            if (item && item.isVelaProduct())
                                return
                            formula.row = model.index
                            formula.group = row.group
                            formula.openWith(row.priceText)
                        }
                    }

                    IconButton {
                        objectName: "optionCalc" + index
                        label: row.groupName + " price calculator"
                        info: "Price calculator"
                        text: Style.fa_calculator
                        btnColour: Style.darkGrey
                        // Works on the price beside it.
                        visible: row.priced
                        onClicked: options.openCalculator(model.index)
                    }

                    Label {
                        text: "x"
                        visible: row.chosen && row.group.isMulti
                    }
                    SpinBox {
                        id: multipleSpin
                        objectName: "optionMultiple" + index
                        Accessible.name: row.groupName + " quantity"
                        visible: row.chosen && row.group.isMulti
                        Layout.preferredWidth: Style.multipleSpinWidth
                        from: 1
                        to: 999
                        editable: true
                        value: row.group ? Math.max(1, row.group.multiple) : 1
                        onValueModified: {
                            if (!row.group || !options.order)
                                return
                            row.group.multiple = value
                            options.order.processOrderItem(true)
                        }
                    }
                }

                Label {
                    objectName: "optionNotes" + index
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: row.group ? row.group.notes : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.italic: true
                    color: Style.optionNotesColour
                }
            }
        }
    }

    FormulaPopup {
        id: formula
        objectName: "optionFormula"
        property int row: -1
        property var group: null
        onDone: {
            if (!group || !options.order)
                return
            var price = Formula.priceChange(value, group.price)
            if (price === "")
                return
            group.price = price
            group.manualPrice = true
            options.order.processOrderItem(true)
        }
    }

    Dialog {
        id: newExtraDialog
        objectName: "newExtraDialog"
        title: "Add new extras group"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Style.dialogTop
        width: Style.newItemWidth
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape

        readonly property bool complete: groupField.text.trim() !== "" && extraField.text.trim() !== ""

        onAboutToShow: groupField.forceActiveFocus()
        onAccepted: {
            if (!complete || !options.order)
                return
            options.order.addOption(groupField.text.trim(), extraField.text.trim(), multiCheck.checked)
        }

        contentItem: ColumnLayout {
            spacing: Style.formSpacing
            Label { text: "Extras Group Name" }
            OTextField {
                id: groupField
                objectName: "newExtraGroupField"
                placeholderText: "Extras Group Name"
                Layout.fillWidth: true
                onAccepted: extraField.forceActiveFocus()
            }
            Label { text: "Extra" }
            OTextField {
                id: extraField
                objectName: "newExtraField"
                placeholderText: "Extra"
                Layout.fillWidth: true
                onAccepted: if (newExtraDialog.complete) newExtraDialog.accept()
            }
            CheckBox {
                id: multiCheck
                objectName: "newExtraMultiple"
                text: "Allow multiple"
                Accessible.name: text
            }
        }

        footer: DialogButtonBox {
            Button {
                objectName: "newExtraOk"
                text: "OK"
                Accessible.name: text
                enabled: newExtraDialog.complete
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "newExtraCancel"
                text: Style.cancelText
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }
}
