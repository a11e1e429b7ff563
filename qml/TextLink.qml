import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A line of text that acts as a link: underlined under the mouse, reached
// with Tab, Space or Enter activates it.
AbstractButton {
    id: link
    property color color: Style.darkGrey
    property int pixelSize: Style.textSize

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 2
    Accessible.role: Accessible.Link
    Accessible.name: text

    contentItem: Text {
        text: link.text
        font.pixelSize: link.pixelSize
        font.underline: link.hovered || link.visualFocus
        color: link.enabled ? link.color : Style.midGrey
        opacity: link.pressed ? 0.6 : 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {}

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
