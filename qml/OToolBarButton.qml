import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A page button of the window's toolbar: an optional icon of the icon font
// before the text, bold and framed while its page is shown.
ToolButton {
    id: control
    objectName: "toolBarButton"

    property string awsomeTxt: ""
    property bool selected: false

    readonly property color ink: enabled ? Style.otoolBtnTxtClr : Style.lightGrey

    Accessible.name: text
    hoverEnabled: true
    font.pixelSize: Style.largeSize
    font.bold: selected

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        opacity: control.enabled ? 1 : Style.disabledOpacity

        Row {
            id: row
            anchors.centerIn: parent
            spacing: Style.toolBarIconGap

            Text {
                visible: control.awsomeTxt !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: control.awsomeTxt
                font.family: Style.iconFont
                font.pixelSize: control.font.pixelSize
                color: control.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.ink
            }
        }
    }

    background: Rectangle {
        implicitHeight: Style.buttonHeight
        radius: Style.buttonRadius
        color: control.hovered || control.pressed ? Style.midGrey : "transparent"
        border.color: control.selected ? Style.otoolBtnTxtClr : Style.toolBtnFrame
    }
}
