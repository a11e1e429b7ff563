import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/CustomStyles" 1.0
import "combo.js" as Combo

// The combo box of the selection and option lists, over a ComboBoxModel.
// A long list gets a search button that opens a filtered list of the
// entries; choosing "add..." asks for a new entry, adds it to the list,
// selects it and tells the order object what was added.
ComboBox {
    id: control
    objectName: "oComboBox"

    property var cbmodel: null
    property alias newItemDialog: newItemDialog
    property int textInputMethodHints: Qt.ImhNone
    property string newItemLabel
    // Which list of the order this is: 0 product, 1 supplier, 2 range,
    // 3 colour, -1 the option group optionGroup_in.
    property int level: -1
    property string optionGroup_in
    property int popupwidth: width
    readonly property bool isaddempty: Combo.isAddEmpty(cbmodel ? cbmodel.comboList : (Array.isArray(model) ? model : null))
    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    // The window's page below its toolbar, which the search list fits in.
    readonly property Item windowPage: ApplicationWindow.window && ApplicationWindow.window.mainPage
                                       ? ApplicationWindow.window.mainPage : null
    readonly property alias searchButton: searchButton
    readonly property alias searchPopup: searchPopup

    function askForNewEntry() {
        newItemDialog.itemLabel = Style.addTitle + newItemLabel
        newItemDialog.newtext = ""
        // The add entry never stays selected.
        currentIndex = -1
        newItemDialog.open()
    }

    function addEntry(text) {
        var t = String(text).trim()
        if (t === "" || !cbmodel)
            return false
        cbmodel.addElement(t)
        var index = cbmodel.index(t)
        currentIndex = index
        newItemDialog.close()
        if (order) {
            var action = Combo.levelAction(level)
            if (action) {
                order.addProductDbItem(t, action.type)
                order[action.select](index)
            } else if (level === -1) {
                order.addOption(optionGroup_in, t, true)
                order.optionSelected(optionGroup_in, t, -1)
                // The options screen stores the new extra on this signal.
                activated(-1)
            }
            order.changed = true
        }
        return true
    }

    // Takes the search list's current row as the choice.
    function acceptSearch() {
        if (searchList.currentIndex >= 0 && cbmodel) {
            var index = cbmodel.index(cbmodel.filterString(searchList.currentIndex))
            currentIndex = index
            activated(index)
        }
        searchButton.checked = false
    }

    model: cbmodel ? cbmodel.comboList : []
    inputMethodHints: textInputMethodHints
    Accessible.name: newItemLabel !== "" ? newItemLabel : displayText

    onActivated: if (index >= 0 && Combo.isAddEntry(textAt(index))) askForNewEntry()

    // Return on the closed combo, which a dialog takes as its OK. While the
    // list is open Return belongs to the list: it takes the highlighted
    // entry, and the dialog stays open with it.
    signal returnWhileClosed()
    Keys.onReturnPressed: returnKey(event)
    Keys.onEnterPressed: returnKey(event)
    function returnKey(event) {
        if (popup.visible || searchPopup.visible) {
            event.accepted = false
            return
        }
        returnWhileClosed()
    }

    delegate: ItemDelegate {
        objectName: "comboRow"
        Accessible.name: text
        width: control.popupwidth
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole]) : modelData
        font.pixelSize: control.font.pixelSize - 1
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    popup.width: popupwidth
    popup.x: Combo.popupX(width, popupwidth)

    ToolButton {
        id: searchButton
        objectName: "comboSearchButton"
        Accessible.name: Style.searchName
        visible: control.cbmodel !== null && control.cbmodel.count > Style.searchFrom
        checkable: true
        x: control.width - Style.searchButtonOffset
        width: Style.searchButtonWidth
        height: control.height
        text: Style.fa_search
        font.family: Style.iconFont
        font.pixelSize: Style.iconSize
        onCheckedChanged: checked ? searchPopup.open() : searchPopup.close()
    }

    Popup {
        id: searchPopup
        objectName: "comboSearchPopup"
        y: Style.searchPopupTop
        width: control.popupwidth
        height: Math.min(Style.searchPopupHeight,
                         (control.windowPage ? control.windowPage.height : control.Window.height) - Style.searchPopupGap)
        bottomMargin: Style.searchPopupMargin
        rightMargin: Style.searchPopupMargin
        focus: true

        onOpened: searchField.forceActiveFocus()
        onClosed: {
            searchField.text = ""
            if (control.cbmodel)
                control.cbmodel.filter("")
            searchList.currentIndex = -1
            searchButton.checked = false
        }

        contentItem: ColumnLayout {
            TextField {
                id: searchField
                objectName: "comboSearchField"
                Accessible.name: Style.searchName
                Layout.fillWidth: true
                selectByMouse: true
                background: Rectangle {
                    implicitHeight: Style.buttonHeight
                    color: Style.fieldFill
                    border.color: Style.orange
                }
                onTextEdited: if (control.cbmodel) control.cbmodel.filter(text)
                Keys.onDownPressed: {
                    searchList.currentIndex = Combo.nextRow(searchList.currentIndex, searchList.count)
                    text = control.cbmodel ? control.cbmodel.filterString(searchList.currentIndex) : ""
                }
                Keys.onUpPressed: {
                    if (searchList.currentIndex > 0) {
                        searchList.currentIndex = Combo.previousRow(searchList.currentIndex)
                        text = control.cbmodel.filterString(searchList.currentIndex)
                    }
                }
                onAccepted: {
                    if (text !== "" && searchList.currentIndex >= 0) {
                        text = control.cbmodel.filterString(searchList.currentIndex)
                        control.acceptSearch()
                    } else {
                        searchPopup.close()
                    }
                }
            }

            ListView {
                id: searchList
                objectName: "comboSearchList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                model: control.cbmodel ? control.cbmodel.listProxyModel : null
                delegate: ItemDelegate {
                    objectName: "comboSearchRow"
                    width: searchList.width
                    height: Style.rowHeight
                    leftPadding: Style.searchRowPadding
                    text: model.text
                    Accessible.name: text
                    highlighted: ListView.isCurrentItem || hovered
                    hoverEnabled: true
                    onClicked: {
                        // A row the filter has just removed is on its way out.
                        if (index < 0)
                            return
                        searchField.text = model.text
                        searchList.currentIndex = index
                        control.acceptSearch()
                    }
                }
            }
        }
    }

    NewItemDialog {
        id: newItemDialog
        onAccepted: control.addEntry(newtext)
    }
}
