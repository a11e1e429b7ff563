import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A small tool button showing one glyph of the icon font.
ToolButton {
    id: control
    objectName: "iconToolButton"

    property color color: Style.darkGrey
    property string label
    property string toolTipText
    property int tipDelay: Style.toolTipDelay

    implicitWidth: Style.toolButtonSize
    implicitHeight: Style.toolButtonSize
    padding: 0
    hoverEnabled: true
    font.family: Style.iconFont
    font.pixelSize: Style.iconSize
    Accessible.name: label !== "" ? label : toolTipText

    ToolTip.visible: hovered && toolTipText !== ""
    ToolTip.text: toolTipText
    ToolTip.delay: tipDelay
    ToolTip.timeout: Style.tipTimeout

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.color
        opacity: control.enabled ? 1 : Style.disabledOpacity
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
