import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "comps/dialogbuttons.js" as Buttons

// Asks what to do with an imported order whose ID is already saved.
Dialog {
    id: dlg
    objectName: "importOrderDialog"
    modal: true
    anchors.centerIn: parent
    standardButtons: Dialog.Ok | Dialog.Cancel
    closePolicy: Popup.CloseOnEscape
    focus: true
    // The keyboard starts on the first choice: Tab moves between them,
    // Space picks one and Enter is OK.
    onOpened: openChoice.forceActiveFocus()
    Component.onCompleted: Buttons.nameStandardButtons(dlg, "importOrder")

    property string orderID
    property string path
    property int ostate: 0
    property string msg
    property var order: null // the VelaOrder

    // Emitted when the order to work on is open.
    signal openCustomerPage()

    title: "Import order ref " + orderID

    function ask(id, filePath, state, message) {
        orderID = id
        path = filePath
        ostate = state
        msg = message
        choices.checkedButton = null
        openChoice.checked = false
        replaceChoice.checked = false
        copyChoice.checked = false
        open()
    }

    ColumnLayout {
        anchors.fill: parent
        Keys.onReturnPressed: dlg.accept()
        Keys.onEnterPressed: dlg.accept()
        Label {
            objectName: "importMessage"
            text: dlg.msg
            textFormat: Text.StyledText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        ButtonGroup { id: choices }
        RadioButton { id: openChoice; objectName: "openChoice"; Accessible.name: text; text: "Open the existing order"; ButtonGroup.group: choices }
        RadioButton { id: replaceChoice; objectName: "replaceChoice"; Accessible.name: text; text: "Replace the existing order"; ButtonGroup.group: choices }
        RadioButton { id: copyChoice; objectName: "copyChoice"; Accessible.name: text; text: "Make a copy with a new Order Ref"; ButtonGroup.group: choices }
    }

    onAccepted: {
        if (openChoice.checked) {
            if (order.loadOrder(orderID, ostate, true))
                openCustomerPage()
        } else if (replaceChoice.checked) {
            if (order.replaceWithImport(orderID, path, ostate))
                openCustomerPage()
        } else if (copyChoice.checked) {
            if (order.loadOrder(orderID + ";" + path, 6, false)) {
                order.copyOrder()
                openCustomerPage()
            }
        } else {
            open() // OK without a choice asks again
        }
    }
}
