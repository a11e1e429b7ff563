import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A glyph of the icon font as a button, with its help as a tool tip.
Rectangle {
    id: control
    objectName: "iconButton"

    property alias text: glyph.text
    property alias font: glyph.font
    property string label
    property color btnColour: Style.iconButtonColour
    property string info
    readonly property bool hovered: mouse.containsMouse

    signal clicked()

    implicitWidth: glyph.implicitWidth
    implicitHeight: glyph.implicitHeight
    color: hovered ? Style.hoverVeil : "transparent"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label : info
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()

    ToolTip.visible: hovered && info !== ""
    ToolTip.text: info
    ToolTip.delay: 0
    ToolTip.timeout: Style.tipTimeout

    Text {
        id: glyph
        anchors.centerIn: parent
        font.family: Style.iconFont
        font.pixelSize: Style.iconSize
        color: control.btnColour
        opacity: Style.iconButtonOpacity
    }

    MouseArea {
        id: mouse
        objectName: "iconButtonArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
    }
}
