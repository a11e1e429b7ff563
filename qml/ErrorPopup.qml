import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A message at the top of the window: red for a problem (show), blue for
// a confirmation (showOK). Pages call it through the window.
Popup {
    id: popup
    objectName: "errorPopup"
    property alias text: message.text
    property color textColor: Style.textRed
    // The window's width, for the text's wrapping limit.
    property real windowWidth: parent ? parent.width : 800

    readonly property real maxTextWidth: Math.max(400, windowWidth / 2)

    y: 50
    width: Math.min(Math.max(300, message.implicitWidth), maxTextWidth) + leftPadding + rightPadding
    x: parent ? Math.round((parent.width - width) / 2) : 0
    padding: 16
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Label {
        id: message
        objectName: "errorPopupText"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: popup.textColor
        font.pixelSize: Style.textSize
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    background: Rectangle {
        color: Style.fieldFill
        border.color: popup.textColor
        border.width: 1
        radius: Style.buttonRadius
    }

    function show(msg) {
        textColor = Style.textRed
        text = msg
        open()
    }

    function showOK(msg) {
        textColor = Style.textBlue
        text = msg
        open()
    }
}
