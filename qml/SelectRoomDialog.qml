import QtQuick 2.15
import QtQuick.Controls 2.15

// Asks which room to work on next. The capture page acts on selectedRoom:
// "add..." asks for a new room name, a room of the order shows its first
// item, any other name starts that room.
Dialog {
    id: selectRoomDialog
    objectName: "selectRoomDialog"
    title: "Select Room"
    standardButtons: Dialog.Ok | Dialog.Cancel
    x: parent ? (parent.width - width) / 2 : 0

    property string selectedRoom: ""

    ComboBox {
        id: roomCombo
        objectName: "roomCombo"
        implicitWidth: 350
        model: roomNamesCBModel.comboList
    }

    onAboutToShow: roomCombo.forceActiveFocus()

    onAccepted: {
        selectedRoom = roomCombo.currentText
        close()
    }
}
