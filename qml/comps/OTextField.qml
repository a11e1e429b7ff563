import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A text field that selects by mouse.
TextField {
    id: control
    objectName: "oTextField"

    property color textColor: Style.textBlack

    color: textColor
    selectByMouse: true
    Accessible.name: placeholderText
}
