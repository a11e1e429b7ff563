import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A line of text that acts as a link: underlined in the house accent
// colour, framed while it has the keyboard focus; Space or Enter
// activates it.
AbstractButton {
    id: link
    property color color: Style.purple
    property int pixelSize: Style.textSize

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 2
    Accessible.role: Accessible.Link
    Accessible.name: text

    contentItem: Text {
        text: link.text
        font.pixelSize: link.pixelSize
        font.underline: true
        color: link.enabled ? link.color : Style.midGrey
        opacity: link.pressed ? 0.6 : (link.hovered ? 0.8 : 1)
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        color: "transparent"
        border.color: link.color
        border.width: link.visualFocus ? 1 : 0
        radius: 2
    }

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
