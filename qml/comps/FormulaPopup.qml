import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml"
import "formula.js" as Formula

// A price typed as a number or as arithmetic ("12x3", "(40+5)/2"). The
// caller opens it with the field's text and reads `value` when it closes:
// the text it was opened with unless OK took the evaluated formula.
Popup {
    id: popup
    objectName: "formulaPopup"

    // The field's text while editing.
    property alias text: field.text
    // The text at opening; after OK the evaluated result.
    property string value: ""
    property var order: typeof _myOrder !== "undefined" ? _myOrder : null

    readonly property string title: "Price"
    readonly property string help: "Enter a price, or a formula that works it out:\n"
                                    + "numbers with + - / x (or *) and brackets, e.g. 12x3 or (40+5)/2."

    signal done(string value)

    function openWith(text) {
        field.text = text
        open()
    }

    function evaluated(text) {
        return order ? order.evalStr(text) : text
    }

    function accept() {
        value = evaluated(field.text)
        close()
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Style.dialogTop
    width: Style.formulaWidth
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        value = field.text
        field.forceActiveFocus()
        field.selectAll()
    }
    onClosed: done(value)

    contentItem: ColumnLayout {
        spacing: Style.formSpacing

        RowLayout {
            Label {
                text: popup.title
                font.bold: true
                Layout.fillWidth: true
            }
            HelpButton {
                objectName: "formulaHelp"
                info: popup.help
            }
        }

        OTextField {
            id: field
            objectName: "formulaField"
            Layout.fillWidth: true
            Accessible.name: popup.title
            inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhNoPredictiveText
            onTextChanged: {
                // A keystroke that makes the text no formula is taken back.
                if (!Formula.acceptable(text)) {
                    var cursor = Formula.cleanedCursor(text, cursorPosition)
                    text = Formula.cleaned(text)
                    cursorPosition = cursor
                }
            }
            onEditingFinished: text = popup.evaluated(text)
            onAccepted: popup.accept()
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            OButton2 {
                objectName: "formulaOk"
                text: Style.okText
                onClicked: popup.accept()
            }
            OButton2 {
                objectName: "formulaCancel"
                text: Style.cancelText
                onClicked: popup.close()
            }
        }
    }
}
