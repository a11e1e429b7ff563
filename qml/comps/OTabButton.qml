import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A tab above a page: the selected tab takes the page's colour and loses
// its bottom border, so it reads as joined to the page below.
Button {
    id: control
    objectName: "oTabButton"

    property bool selected: false

    implicitHeight: Style.buttonHeight
    hoverEnabled: true
    flat: true
    Accessible.name: text
    Accessible.role: Accessible.PageTab

    background: Rectangle {
        color: control.selected ? Style.tabFill : "transparent"
        border.color: Style.tabBorder
        border.width: control.hovered ? 2 : 1

        Rectangle {
            visible: control.selected
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: parent.border.width
            anchors.rightMargin: parent.border.width
            height: parent.border.width
            color: parent.color
        }
    }
}
