import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "comps"
import "orderslist.js" as Logic

// Asks for the customer's e-mail address before an order is sent again:
// after a mail failure ("Try again") or for a sent order ("Send"). The
// page loads the order before it opens the dialog and does the sending;
// the dialog shows what the order is and why it is asked, and hands back
// the address. Enter sends, Escape cancels.
Dialog {
    id: dlg
    objectName: "emailDialog"

    // True for a sent order sent again, false after a failed posting.
    property bool resending: false
    // The page's result text, repeated here.
    property string resultText
    // The e-mail check result of the last failed mail; 1 asks the user to
    // check the address.
    property int mailCheck: 0
    property bool saveInS3: false
    // No second send while a posting runs.
    property bool sendEnabled: true
    property string heading
    property string infoLine
    readonly property alias address: emailField.text

    signal sendRequested(string address)
    signal cancelRequested()

    // Shows the dialog for the open order (already loaded by the page).
    function show(resendingOrder, order, labels) {
        resending = resendingOrder
        heading = Logic.emailHeading(resendingOrder, order.confirmed, order.properties ? order.properties.pif : false, labels)
        infoLine = Logic.emailInfoLine(order.custAddress, order.orderID)
        emailField.text = order.custEmail
        if (!opened)
            open()
        emailField.forceActiveFocus()
    }

    function trySend() {
        if (sendEnabled)
            sendRequested(emailField.text)
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Style.dialogTop
    width: Math.max(Style.newItemWidth, Math.round(parent.width / 2))
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onAboutToHide: infoLine = ""
    onRejected: cancelRequested()

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "emailHeading"
            Layout.fillWidth: true
            text: dlg.heading
            textFormat: Text.PlainText
            font.pixelSize: Style.largeSize
            font.bold: true
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            objectName: "emailS3Note"
            Layout.fillWidth: true
            visible: dlg.saveInS3 && dlg.resending
            text: "Resending from a sent quote will only resend the emails."
            wrapMode: Text.WordWrap
            Accessible.name: text
        }
        Label {
            objectName: "emailInfoLine"
            Layout.fillWidth: true
            text: dlg.infoLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: Style.textSize
            Accessible.name: text
        }
        Label {
            objectName: "emailResult"
            Layout.fillWidth: true
            visible: text !== ""
            text: dlg.resultText
            textFormat: Text.PlainText
            color: Style.darkRed
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        OTextField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            placeholderText: "customer email..."
            Accessible.name: "Customer email"
            inputMethodHints: Style.emailhints
            EnterKey.type: Qt.EnterKeyDone
            // Red while the text is no e-mail address.
            textColor: Utils.validEmail(text) ? Style.textBlack : Style.textRed
            onAccepted: dlg.trySend()
        }
        Label {
            objectName: "emailHint"
            Layout.fillWidth: true
            visible: dlg.mailCheck === 1
            text: "Please check and correct the email."
            color: Style.textRed
            wrapMode: Text.WordWrap
            Accessible.name: text
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        OButton2 {
            objectName: "emailSendButton"
            text: dlg.resending ? "Send" : "Try again"
            enabled: dlg.sendEnabled
            onClicked: dlg.trySend()
        }
        OButton2 {
            objectName: "emailCancelButton"
            text: Style.cancelText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
