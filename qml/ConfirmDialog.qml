import QtQuick 2.15
import QtQuick.Controls 2.15
import "comps/dialogbuttons.js" as Buttons
import "qrc:/CustomStyles" 1.0

// A yes/no question. A page may switch the buttons for one showing (say to
// a single OK); they are Yes and No again once the dialog has closed, so the
// next question is never asked with the last one's buttons.
Dialog {
    id: dlg
    objectName: "confirmDialog"

    property string question
    property alias label: questionLabel
    property int labelwidth: Style.questionWidth

    readonly property int defaultButtons: Dialog.Yes | Dialog.No

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: defaultButtons
    // The question wraps at this width; the label's own unwrapped width
    // would make a long question one line across the window.
    contentWidth: labelwidth

    onClosed: standardButtons = defaultButtons
    // "restoreConfirmYes": the buttons are named after the question's dialog.
    onStandardButtonsChanged: Buttons.nameStandardButtons(dlg, objectName)
    Component.onCompleted: Buttons.nameStandardButtons(dlg, objectName)

    contentItem: Label {
        id: questionLabel
        objectName: "confirmQuestion"
        width: dlg.labelwidth
        text: dlg.question
        font.bold: true
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        focus: true
        Keys.onReturnPressed: dlg.accept()
        Keys.onEnterPressed: dlg.accept()
    }
}
