import QtQuick 2.15
import QtQuick.Controls 2.15
import "comps/dialogbuttons.js" as Buttons

// Asks which room to work on next. The capture page acts on selectedRoom:
// "add..." asks for a new room name, a room of the order shows its first
// item, any other name starts that room.
Dialog {
    id: selectRoomDialog
    objectName: "selectRoomDialog"
    title: "Select Room"
    standardButtons: Dialog.Ok | Dialog.Cancel
    x: parent ? (parent.width - width) / 2 : 0
    // The dialog takes the keyboard when it opens, so that its list has it.
    focus: true

    property string selectedRoom: ""

    ComboBox {
        id: roomCombo
        objectName: "roomCombo"
        implicitWidth: 350
        focus: true
        model: roomNamesCBModel.comboList
        Accessible.name: selectRoomDialog.title
        // Return takes the shown room, as Ok does; with the list open it
        // picks the highlighted entry first.
        Keys.onReturnPressed: {
            if (popup.visible)
                event.accepted = false
            else
                selectRoomDialog.accept()
        }
        Keys.onEnterPressed: {
            if (popup.visible)
                event.accepted = false
            else
                selectRoomDialog.accept()
        }
    }

    Component.onCompleted: Buttons.nameStandardButtons(selectRoomDialog, "selectRoom")

    onAboutToShow: roomCombo.forceActiveFocus()

    onAccepted: {
        selectedRoom = roomCombo.currentText
        close()
    }
}
