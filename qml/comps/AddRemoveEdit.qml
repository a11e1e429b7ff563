import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// Add, remove and edit buttons for the list beside them.
Row {
    id: root
    objectName: "addRemoveEdit"

    signal addClicked()
    signal removeClicked()
    signal editClicked()

    spacing: Style.iconRowSpacing

    Item {
        width: 1
        height: Style.iconRowHeight
    }

    IconToolButton {
        objectName: "addButton"
        text: Style.fa_plus
        color: Style.addColour
        toolTipText: Style.addTip
        tipDelay: Style.editTipDelay
        onClicked: root.addClicked()
    }
    IconToolButton {
        objectName: "removeButton"
        text: Style.fa_minus
        color: Style.removeColour
        toolTipText: Style.removeTip
        tipDelay: Style.editTipDelay
        onClicked: root.removeClicked()
    }
    IconToolButton {
        objectName: "editButton"
        text: Style.fa_pencil
        color: Style.editColour
        toolTipText: Style.editTip
        tipDelay: Style.editTipDelay
        onClicked: root.editClicked()
    }
}
