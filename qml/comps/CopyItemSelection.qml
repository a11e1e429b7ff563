import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "html.js" as Html
import "dialogbuttons.js" as Buttons

// Chooses the items that receive a copy of one item: the other items of its
// room, or with copyToAll the items of the whole order. Each listed item's
// copyTo mark is its tick; the capture page runs the copy when the dialog is
// accepted with checkCount above 0.
Dialog {
    id: copyDialog
    objectName: "copyItemSelection"
    modal: true
    // The keyboard moves into the dialog with it: Tab walks its ticks and
    // buttons, not the page behind.
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.Ok | Dialog.Cancel
    onOpened: selectAll.forceActiveFocus()
    width: Math.min(750, parent ? parent.width : 750)
    x: parent ? (parent.width - width) / 2 : 0
    contentHeight: Math.min(parent ? parent.height : listHeight, listHeight)

    property bool copyToAll: false
    property string srcRoom: ""
    property int srcItemIndex: 0
    property string srcItemDesc: ""
    property int checkCount: 0
    property int rowHeight: 40
    readonly property int listHeight: rowHeight * (itemList.count + 1)

    signal finished()

    // Room and product names are typed by users and shown as rich text.
    function escapeHtml(text) {
        return Html.escapeHtml(text)
    }

    function headerText() {
        return "<b> Copy " + escapeHtml(srcRoom) + " #" + (srcItemIndex + 1) + "</b><small> ("
                + escapeHtml(srcItemDesc) + ")<br><b>To :</b></small>"
    }

    function rowText(room, index, product, supplier, range, colour) {
        return "<b>" + escapeHtml(room) + " #" + index + " </b><small>(" + escapeHtml(product) + " "
                + escapeHtml(supplier) + " " + escapeHtml(range) + " " + escapeHtml(colour) + ")</small>"
    }

    function listedItem(row) {
        // Role 256 of the item list is the item itself.
        return orderItemsProxyModel.data(orderItemsProxyModel.index(row, 0), 256)
    }

    function countChecked() {
        var n = 0
        for (var i = 0; i < itemList.count; ++i) {
            var item = listedItem(i)
            if (item && item.copyTo)
                ++n
        }
        return n
    }

    function updateSelectAll() {
        if (checkCount === itemList.count)
            selectAll.checkState = Qt.Checked
        else if (checkCount === 0)
            selectAll.checkState = Qt.Unchecked
        else
            selectAll.checkState = Qt.PartiallyChecked
    }

    function setAll(state) {
        for (var i = 0; i < itemList.count; ++i) {
            var item = listedItem(i)
            if (item)
                item.copyTo = state
        }
        checkCount = state ? itemList.count : 0
        updateSelectAll()
    }

    header: Label {
        objectName: "copyHeader"
        text: copyDialog.headerText()
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        padding: 12
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CheckBox {
            id: selectAll
            objectName: "selectAllCheck"
            text: "select all"
            Accessible.name: "Select all items"
            tristate: true
            enabled: itemList.count > 0
            Layout.preferredHeight: copyDialog.rowHeight
            // A partly ticked box goes to ticked, never through "partly" again.
            nextCheckState: function() {
                return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked
            }
            onClicked: copyDialog.setAll(checkState === Qt.Checked)
        }

        ListView {
            id: itemList
            objectName: "copyItemList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: orderItemsProxyModel
            delegate: CheckBox {
                objectName: "copyRow" + index
                Accessible.name: text
                width: itemList.width
                height: copyDialog.rowHeight
                text: copyDialog.rowText(model.room, model.indexInRoom, model.bl_product,
                                         model.bl_supplier, model.bl_range, model.bl_color)
                checked: model.copyTo
                enabled: !(model.room === copyDialog.srcRoom && model.indexInRoom === copyDialog.srcItemIndex + 1)
                         && (copyDialog.copyToAll || model.room === copyDialog.srcRoom)
                onClicked: {
                    model.qtObject.copyTo = checked
                    copyDialog.checkCount += checked ? 1 : -1
                    copyDialog.updateSelectAll()
                    checked = Qt.binding(function() { return model.copyTo })
                }
            }
        }
    }

    onAboutToShow: {
        var item = _myOrder.getVelaOrderItem()
        srcItemDesc = item ? [item.bl_product, item.bl_supplier, item.bl_range, item.bl_color].join(" ") : ""
        if (copyToAll)
            _myOrder.filterOrdersBy("", "")
        else
            _myOrder.filterOrdersBy("room", srcRoom)
        checkCount = countChecked()
        updateSelectAll()
    }

    onClosed: finished()

    Component.onCompleted: {
        Buttons.nameStandardButtons(copyDialog, "copyItems")
        _myOrder.sortOrdersBy("room")
        open()
    }
}
