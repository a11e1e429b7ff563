import QtQuick 2.15
import QtTest 1.15

Item {
    width: 300
    height: 300

    ListView {
        id: blindsView
        width: 100
        height: 100
        model: blindsModel
        delegate: Item {
            width: 100
            height: 20
            property var item: model.qtObject
            property string room: model.room
            property int blindWidth: model.bl_width
            property string display: model.display
        }
    }

    ListView {
        id: roomsView
        x: 100
        width: 100
        height: 100
        model: roomsModel
        delegate: Item {
            width: 100
            height: 20
            property string name: modelData
            property string role: model.qtVariant
        }
    }

    ListView {
        id: searchView
        x: 200
        width: 100
        height: 100
        model: productModel.listProxyModel
        delegate: Item {
            width: 100
            height: 20
            property string text: model.qtObject.text
        }
    }

    TestCase {
        name: "ListModels"
        when: windowShown

        function test_objectRoles() {
            compare(blindsView.count, 2)
            var row = blindsView.itemAtIndex(1)
            verify(row)
            compare(row.room, "Hall")
            compare(row.display, "Hall")
            compare(row.blindWidth, 1200)
            compare(row.item.room, "Hall")
            compare(blindsModel.count, 2)
            compare(blindsModel.get(0).room, "Kitchen")
        }

        // A change of the item reaches its delegate through the notify signal.
        function test_itemChangeRefreshesDelegate() {
            var row = blindsView.itemAtIndex(0)
            row.item.room = "Back kitchen"
            compare(row.room, "Back kitchen")
            compare(row.display, "Back kitchen")
            row.item.room = "Kitchen"
        }

        // A row whose item is freed elsewhere leaves the view.
        function test_itemFreedElsewhere() {
            var blind = itemKiller.makeBlind("Loft")
            blindsModel.append(blind)
            blindsView.forceLayout()
            compare(blindsView.count, 3)
            compare(blindsView.itemAtIndex(2).room, "Loft")
            itemKiller.freeItem(blind)
            blindsView.forceLayout()
            compare(blindsModel.count, 2)
            compare(blindsView.count, 2)
            compare(blindsView.itemAtIndex(1).room, "Hall")
        }

        function test_variantRowsAsModelData() {
            compare(roomsView.count, 2)
            compare(roomsView.itemAtIndex(0).name, "Kitchen")
            compare(roomsView.itemAtIndex(0).role, "Kitchen")
            roomsModel.replace(1, "Landing")
            roomsView.forceLayout()
            // Qt refreshes a replaced row through its role; `modelData` of a
            // one-role model is read once when the delegate is made.
            compare(roomsView.itemAtIndex(1).role, "Landing")
            roomsModel.replace(1, "Hall")
        }

        function test_searchPopupFilter() {
            compare(searchView.count, 2)
            productModel.filter("(")
            searchView.forceLayout()
            compare(searchView.count, 1)
            compare(searchView.itemAtIndex(0).text, "Roller (Blackout)")
            productModel.filter("")
            compare(searchView.count, 2)
        }
    }
}
