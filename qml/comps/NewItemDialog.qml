import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "fields.js" as Fields

// Asks for a new entry of a list. An entry may hold letters, digits,
// underscore, space, hyphen and apostrophe; any other character typed or
// pasted is dropped where it stands, the rest of the text is kept.
Dialog {
    id: dlg
    objectName: "newItemDialog"

    property string itemLabel
    property alias newtext: field.text
    property alias textField: field

    title: itemLabel
    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: Style.dialogTop
    width: Style.newItemWidth
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: field.forceActiveFocus()

    contentItem: ColumnLayout {
        OTextField {
            id: field
            objectName: "newItemField"
            Layout.fillWidth: true
            focus: true
            Accessible.name: dlg.itemLabel
            onTextChanged: {
                var clean = Fields.entryText(text)
                if (clean !== text) {
                    var cursor = Fields.entryCursor(text, cursorPosition)
                    text = clean
                    cursorPosition = cursor
                }
            }
            onAccepted: if (okButton.enabled) dlg.accept()
        }
    }

    footer: DialogButtonBox {
        Button {
            id: okButton
            objectName: "newItemOk"
            text: Style.okText
            Accessible.name: text
            enabled: field.text.trim() !== ""
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "newItemCancel"
            text: Style.cancelText
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
