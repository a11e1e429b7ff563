import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A small question-mark button beside a setting: hovering shows its help
// text, and on a touch screen, where nothing hovers, a tap shows it for a
// while. Without a text there is nothing to show.
Button {
    id: control
    objectName: "helpButton"

    property string info
    property color infoColor: Style.darkGrey
    property color btnColour: Style.toolbarbg
    property bool touchScreen: Style.touchScreen

    readonly property string tipText: info.trim()
    readonly property bool tipShown: tip.visible
    property bool tapped: false

    flat: true
    hoverEnabled: true
    text: Style.fa_question
    font.family: Style.iconFont
    font.pixelSize: Style.iconSize
    implicitWidth: font.pixelSize * text.length
    implicitHeight: font.pixelSize
    padding: 0
    Accessible.name: Style.helpName
    Accessible.description: tipText

    onClicked: if (touchScreen && tipText !== "") { tapped = true; tapTimer.restart() }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.pressed ? Style.helpPressed : control.btnColour
        opacity: control.enabled ? 1 : Style.disabledOpacity
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {}

    Timer {
        id: tapTimer
        interval: Style.touchTipTimeout
        onTriggered: control.tapped = false
    }

    ToolTip {
        id: tip
        objectName: "helpTip"
        parent: control
        visible: control.tipText !== "" && (control.touchScreen ? control.tapped : control.hovered)
        // Texts that bring their own line breaks keep them; others wrap.
        readonly property bool wraps: control.tipText.indexOf("\n") < 0
        width: wraps ? Math.min(implicitWidth, Style.tipWidth) : implicitWidth
        contentItem: Text {
            text: control.tipText
            color: control.infoColor
            font.pixelSize: Style.textSize
            wrapMode: tip.wraps ? Text.WordWrap : Text.NoWrap
        }
        background: Rectangle {
            color: Style.fieldFill
            border.color: Style.darkGrey
        }
    }
}
