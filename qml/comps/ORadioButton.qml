import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A radio button whose label wraps beside its indicator.
RadioButton {
    id: control
    objectName: "oRadioButton"

    Accessible.name: text

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.WordWrap
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : Style.disabledOpacity
    }
}
