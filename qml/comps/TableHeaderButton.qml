import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// The header of one column of a table: a click sorts by that column, and
// clicking it again turns the order round. The table owns which column is
// selected: it binds `selectedColumn` of all its headers to one value and
// sets that value from `columnSelected`, so one arrow shows at a time.
ToolButton {
    id: control
    objectName: "tableHeaderButton"

    property int column: 0
    property bool up: false
    property int selectedColumn: Style.selCol1
    readonly property bool isSelected: column === selectedColumn

    signal columnSelected(int column)

    implicitWidth: Style.headerWidth
    implicitHeight: Style.rowHeight
    hoverEnabled: true
    font.bold: true
    font.pixelSize: Style.textSize
    Accessible.name: text

    onClicked: {
        up = !up
        columnSelected(column)
    }

    contentItem: Row {
        spacing: Style.toolBarIconGap
        Text {
            width: control.availableWidth - (arrow.visible ? arrow.width + parent.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            id: arrow
            visible: control.isSelected
            anchors.verticalCenter: parent.verticalCenter
            text: control.up ? Style.fa_angleDown : Style.fa_angleUp
            font.family: Style.iconFont
            font.pixelSize: control.font.pixelSize
        }
    }

    background: Rectangle {
        visible: control.pressed || control.hovered || control.highlighted
        color: control.checked || control.highlighted ? Qt.darker(Style.headerFill, 1.5) : Style.headerFill
    }
}
