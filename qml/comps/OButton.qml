import QtQuick 2.15
import "qrc:/CustomStyles" 1.0

// A large tile button: a label, and optionally an image below it. A click
// first takes the keyboard focus, so that a field still being edited (a
// measurement, say) loses it and commits its text before the click acts.
Rectangle {
    id: control
    objectName: "oButton"

    property string text
    property int wrapMode: Text.WordWrap
    property url buttonImageSource
    property int margin: Style.tileMargin
    property int pixelSize: Style.tileTextSize
    readonly property bool pressed: mouse.pressed
    readonly property bool hasImage: String(buttonImageSource) !== ""

    signal clicked()

    function click() {
        forceActiveFocus(Qt.MouseFocusReason)
        clicked()
    }

    implicitWidth: Style.tileSize
    implicitHeight: Style.tileSize
    radius: Style.tileRadius
    color: !enabled ? Style.disabledFill : (pressed ? Qt.lighter(Style.darkBase) : Style.darkBase)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: click()
    Keys.onReturnPressed: click()
    Keys.onEnterPressed: click()
    Keys.onSpacePressed: click()

    Text {
        id: label
        visible: control.height > 0
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: control.margin
        height: control.hasImage ? Style.tileLabelHeight : control.height - 2 * control.margin
        text: control.text
        color: Style.textColor
        wrapMode: control.wrapMode
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: control.pixelSize
        fontSizeMode: Text.Fit
        minimumPixelSize: Style.tileMinTextSize
    }

    Image {
        visible: control.hasImage
        anchors.top: label.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: control.margin
        source: control.buttonImageSource
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        id: mouse
        objectName: "buttonArea"
        anchors.fill: parent
        onClicked: control.click()
    }
}
