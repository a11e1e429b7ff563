import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0
import "fields.js" as Fields

// A field for a whole number: the text always shows the number's own form,
// so leading zeros go and a zero leaves the field empty.
TextField {
    id: control
    objectName: "textFieldInteger"

    property int topValue: Style.integerTop
    property int bottomValue: 0

    validator: IntValidator { bottom: control.bottomValue; top: control.topValue }
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    selectByMouse: true
    Accessible.name: placeholderText

    onTextChanged: {
        var normal = Fields.integerText(text)
        if (normal !== text)
            text = normal
    }
}
