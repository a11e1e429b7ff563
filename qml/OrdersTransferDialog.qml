import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "comps"

// Chooses the user of the account an order in progress is handed to. It
// opens with no user chosen; "Transfer..." is offered once one is. The
// page does the transfer. Enter transfers, Escape closes.
Dialog {
    id: dlg
    objectName: "transferDialog"

    property var usersModel: typeof usersCBModel !== "undefined" ? usersCBModel : null
    readonly property string chosenUser: userCombo.currentIndex >= 0 ? String(userCombo.currentText).trim() : ""
    // The order it is asked for, shown under the heading.
    property string orderLabel

    signal transferRequested(string user)

    function ask(label) {
        orderLabel = label
        userCombo.currentIndex = -1
        open()
        userCombo.forceActiveFocus()
    }

    function tryTransfer() {
        if (chosenUser !== "")
            transferRequested(chosenUser)
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Style.dialogTop
    width: Style.newItemWidth
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 8
        Label {
            objectName: "transferHeading"
            text: "Transfer Order"
            font.pixelSize: Style.largeSize
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            objectName: "transferOrderLabel"
            Layout.fillWidth: true
            text: dlg.orderLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Accessible.name: text
        }
        OComboBox {
            id: userCombo
            objectName: "transferUserCombo"
            Layout.fillWidth: true
            cbmodel: dlg.usersModel
            Accessible.name: "User to transfer to"
            onReturnWhileClosed: dlg.tryTransfer()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        OButton2 {
            objectName: "transferButton"
            text: "Transfer..."
            enabled: dlg.chosenUser !== ""
            onClicked: dlg.tryTransfer()
        }
        OButton2 {
            objectName: "transferCancelButton"
            text: Style.cancelText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
