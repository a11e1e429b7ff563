import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import VelaOrder 1.0
import "../../../qml"
import "../../../qml/comps"

Item {
    id: root
    width: 800
    height: 600

    ListView {
        id: itemsView
        anchors.fill: parent
        model: orderItemsModel
        delegate: Item {
            width: 10
            height: 10
            property string roomName: model.room
            property var item: model.qtObject
        }
    }

    Component {
        id: roomDialogComponent
        SelectRoomDialog {}
    }

    Component {
        id: copyDialogComponent
        CopyItemSelection {}
    }

    TestCase {
        name: "RoomModels"
        when: windowShown

        function init() {
            _myOrder.clear(true)
            _myOrder.sortOrdersBy("")
            _myOrder.filterOrdersBy("", "")
        }

        function test_orderStateIsExported() {
            compare(VelaOrder.ForPosting, 3)
            compare(VelaOrder.ToSupplier, 8)
        }

        function test_listViewReadsRoomAndItem() {
            compare(_myOrder.addBlind("Kitchen"), 1)
            compare(_myOrder.addBlind("Hall"), 1)
            compare(itemsView.count, 2)
            itemsView.forceLayout()
            var first = itemsView.itemAtIndex(0)
            verify(first !== null)
            compare(first.roomName, "Kitchen")
            compare(first.item.room, "Kitchen")
            compare(itemsView.itemAtIndex(1).item, _myOrder.currentItem)
            // A rename reaches the row through the item's change signal.
            _myOrder.changeRoomName("Kitchen", "Kitchen 2")
            compare(first.roomName, "Kitchen 2")
        }

        // The options page shows the current item's option view and edits
        // its groups through getOption.
        function test_optionViewReachesQml() {
            verify(_myOrder.getOptionsProxyModel() === null)
            _myOrder.addBlind("Kitchen")
            _myOrder.addOption("Motor", "Solva Motor", false)
            var view = _myOrder.getOptionsProxyModel()
            verify(view !== null)
            compare(view.rowCount(), 1)
            var option = _myOrder.getOption(0)
            compare(option.optionGroup, "Motor")
            compare(option.description, "Solva Motor")
            verify(_myOrder.getOption(1) === null)
        }

        function test_selectRoomDialog() {
            var dialog = createTemporaryObject(roomDialogComponent, root)
            verify(dialog !== null)
            compare(dialog.title, "Select Room")
            dialog.open()
            tryCompare(dialog, "opened", true)
            var combo = findChild(dialog.contentItem, "roomCombo")
            verify(combo !== null)
            verify(combo.activeFocus)
            compare(combo.count, 4)
            combo.currentIndex = 2
            var ok = dialog.standardButton(Dialog.Ok)
            verify(ok !== null)
            mouseClick(ok)
            tryCompare(dialog, "visible", false)
            compare(dialog.selectedRoom, "Hall")
        }

        function test_selectRoomDialogCancelKeepsTheChoice() {
            var dialog = createTemporaryObject(roomDialogComponent, root)
            dialog.open()
            tryCompare(dialog, "opened", true)
            findChild(dialog.contentItem, "roomCombo").currentIndex = 2
            mouseClick(dialog.standardButton(Dialog.Cancel))
            tryCompare(dialog, "visible", false)
            compare(dialog.selectedRoom, "")
        }

        function test_copyDialogListsTheRoom() {
            _myOrder.addBlind("Kitchen")
            _myOrder.addBlind("Hall")
            _myOrder.addBlind("Kitchen")
            _myOrder.addBlind("Kitchen")
            _myOrder.setRoomItemsModel("Kitchen")
            var src = _myOrder.currentItem
            src.bl_product = "Roller <Pro>"
            src.bl_supplier = "Acme"
            var dialog = createTemporaryObject(copyDialogComponent, root,
                                               { srcRoom: "Kitchen", srcItemIndex: 0 })
            verify(dialog !== null)
            tryCompare(dialog, "opened", true)
            compare(dialog.srcItemDesc, "Roller <Pro> Acme  ")
            var header = dialog.header.text
            compare(header, "<b> Copy Kitchen #1</b><small> (Roller &lt;Pro&gt; Acme  )<br><b>To :</b></small>")
            var list = findChild(dialog, "copyItemList")
            compare(list.count, 3)
            compare(dialog.checkCount, 3)
            var selectAll = findChild(dialog, "selectAllCheck")
            compare(selectAll.checkState, Qt.Checked)

            list.forceLayout()
            var sourceRow = list.itemAtIndex(0)
            verify(!sourceRow.enabled)
            var row = list.itemAtIndex(1)
            verify(row.enabled)
            mouseClick(row)
            compare(dialog.checkCount, 2)
            compare(selectAll.checkState, Qt.PartiallyChecked)
            // A partly ticked "select all" ticks every row.
            mouseClick(selectAll)
            compare(selectAll.checkState, Qt.Checked)
            compare(dialog.checkCount, 3)
            verify(row.checked)
            mouseClick(selectAll)
            compare(selectAll.checkState, Qt.Unchecked)
            compare(dialog.checkCount, 0)
            verify(!row.checked)

            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_copyDialogToAll() {
            _myOrder.addBlind("Kitchen")
            _myOrder.addBlind("Hall")
            _myOrder.addBlind("Kitchen")
            _myOrder.setRoomItemsModel("Kitchen")
            var dialog = createTemporaryObject(copyDialogComponent, root,
                                               { srcRoom: "Kitchen", srcItemIndex: 0, copyToAll: true })
            tryCompare(dialog, "opened", true)
            var list = findChild(dialog, "copyItemList")
            compare(list.count, 3)
            list.forceLayout()
            // Sorted by room: Hall first, and enabled when copying to all rooms.
            compare(list.itemAtIndex(0).text.indexOf("<b>Hall #1 </b>"), 0)
            verify(list.itemAtIndex(0).enabled)
            verify(!list.itemAtIndex(1).enabled)
            var finished = signalSpy.createObject(root, { target: dialog, signalName: "finished" })
            dialog.close()
            tryCompare(finished, "count", 1)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
