import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "../review.js" as R

// One item of the review list: its number, the include box, its warnings,
// the title and, below it, the price rows the order gives for it
// (description, RRP, discount, margin, price).
Rectangle {
    id: row
    objectName: "reviewItem"

    property int number: 0
    // The VelaOrderItem shown.
    property var item: null
    property bool details: true
    property bool showMargins: false
    property int cellWidth: 90
    property bool boxesEnabled: true

    // The number's column, the price rows' indent below the title (past
    // the number and the boxes) and the gaps of the title row.
    readonly property int numberWidth: 28
    readonly property int rowIndent: 34
    readonly property int gap: 6

    readonly property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    readonly property bool excluded: item ? item.bl_exclude : false
    readonly property var warnings: item ? item.m_warnings : []
    readonly property bool failing: warnings.length > 0 && Utils.anyFailWarnings(warnings)
    // The rows are asked for again whenever the item's prices change.
    readonly property var rows: {
        if (!item || !order)
            return []
        void item.item_price
        void item.extras_price
        void item.bl_multiple
        void item.calcMap
        void item.dataMap
        return order.reviewData(orderItemsModel.indexOf(item))
    }
    readonly property color textColour: excluded ? Style.midGrey : Style.textBlack

    // Rows take turns in a light shade.
    color: number % 2 === 0 ? Style.veryLightGrey : Style.fieldFill
    implicitHeight: content.implicitHeight + Style.formSpacing

    signal includeChanged()

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Style.pageMargin
        anchors.rightMargin: Style.pageMargin
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        RowLayout {
            spacing: row.gap
            Layout.fillWidth: true

            Label {
                objectName: "itemNumber"
                text: row.number
                Layout.preferredWidth: row.numberWidth
                font.pixelSize: Style.textSize
                color: row.textColour
            }
            CheckBox {
                id: includeBox
                objectName: "includeBox"
                checked: !row.excluded
                enabled: row.boxesEnabled
                Accessible.name: "Include item " + row.number
                ToolTip.visible: hovered
                ToolTip.delay: 0
                ToolTip.timeout: Style.tipTimeout
                ToolTip.text: "Uncheck to exclude"
                onToggled: {
                    row.item.bl_exclude = !checked
                    checked = Qt.binding(function () { return !row.excluded })
                    row.includeChanged()
                }
            }
            Button {
                id: warningsButton
                objectName: "warningsButton"
                visible: row.warnings.length > 0
                flat: true
                text: R.warningsButtonText(row.warnings.length)
                font.family: Style.iconFont
                font.pixelSize: Style.textSize
                Accessible.name: "Warnings"
                Accessible.description: R.warningsText(row.warnings)
                hoverEnabled: true
                contentItem: Text {
                    text: warningsButton.text
                    font: warningsButton.font
                    color: row.failing ? Style.textRed : Style.orange
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {}
                property bool tapped: false
                onClicked: tapped = !tapped
                ToolTip {
                    objectName: "warningsTip"
                    visible: warningsButton.hovered || warningsButton.tapped
                    timeout: Style.tipTimeout
                    onClosed: warningsButton.tapped = false
                    contentItem: Text {
                        text: R.warningsText(row.warnings)
                        font.pixelSize: Style.textSize
                        color: row.failing ? Style.textRed : Style.textBlack
                    }
                    background: Rectangle {
                        color: Style.fieldFill
                        border.color: Style.darkGrey
                    }
                }
            }
            Label {
                objectName: "itemTitle"
                Layout.fillWidth: true
                text: row.item ? R.itemTitle(row.item.room, row.item.indexInRoom, row.item.bl_multiple) : ""
                font.pixelSize: Style.textSize
                font.bold: true
                color: row.textColour
                elide: Text.ElideRight
            }
            Label {
                objectName: "itemTotal"
                visible: row.details
                Layout.preferredWidth: row.cellWidth
                horizontalAlignment: Text.AlignRight
                text: row.item ? R.moneyText(R.itemTotal(row.item.item_price, row.item.extras_price, row.item.bl_multiple)) : ""
                font.pixelSize: Style.textSize
                font.bold: true
                color: row.textColour
            }
        }

        Repeater {
            model: row.rows
            RowLayout {
                objectName: "detailRow"
                readonly property var cells: R.rowCells(modelData)
                Layout.fillWidth: true
                Layout.leftMargin: row.rowIndent
                spacing: 0
                Label {
                    objectName: "rowDescription"
                    Layout.fillWidth: true
                    text: parent.cells[0]
                    elide: Text.ElideRight
                    font.pixelSize: Style.textSize
                    color: row.excluded ? Style.midGrey : Style.darkGrey
                }
                Repeater {
                    // RRP, discount, margin, price
                    model: [{ n: "rowRrp", c: 1 }, { n: "rowDiscount", c: 2 }, { n: "rowMargin", c: 3 }, { n: "rowPrice", c: 4 }]
                    Label {
                        objectName: modelData.n
                        visible: row.details && (modelData.c !== 3 || row.showMargins)
                        Layout.preferredWidth: row.cellWidth
                        horizontalAlignment: Text.AlignRight
                        text: parent.cells[modelData.c]
                        font.pixelSize: Style.textSize
                        color: row.textColour
                    }
                }
            }
        }
    }
}
