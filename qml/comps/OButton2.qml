import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// The house button: dark, framed in orange, lighter under the mouse. It
// takes the focus when pressed, so an edited field commits first.
Button {
    id: control
    objectName: "oButton2"

    property color enabledTextColor: Style.textColor
    property color disabledTextColor: Style.lightGrey
    // Chooses the text colour: enabledTextColor when true.
    property bool selected: true
    property alias bg: bgRect

    // At least the house width, wider when the label needs it; a button
    // given a width of its own cuts its label off with an ellipsis.
    implicitWidth: Math.max(Style.buttonWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Style.buttonHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    // Return and Enter press a focused house button as Space does: they are
    // the keys a salesperson goes on with, and a page that took them for
    // itself would act on the wrong button.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.selected ? control.enabledTextColor : control.disabledTextColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        id: bgRect
        radius: Style.buttonRadius
        color: !control.enabled ? Style.midGrey
             : control.hovered ? (control.pressed ? Style.darkishGrey : Style.midGrey)
             : Style.darkBase
        // The keyboard's button is framed wider than the one under the mouse.
        border.color: control.visualFocus ? Style.textColor : Style.orange
        border.width: control.visualFocus ? Style.focusFrameWidth : (control.hovered ? 2 : 1)
    }
}
