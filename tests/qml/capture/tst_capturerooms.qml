import QtQuick 2.15
import QtTest 1.15

// Rooms and items on the capture page: new rooms (also through "add..."),
// new items, the rooms and items lists, multiples, renaming, removing,
// copying, and a save that fails when the page is left.
CaptureCase {
    name: "CaptureRooms"

    function init() {
        freshCapture()
        createWindow()
        newOrderInCapture()
    }

    function cleanup() {
        destroyWindow()
    }

    function roomList() {
        var names = []
        for (var i = 0; i < roomsModel.count; ++i)
            names.push(String(roomsModel.data(roomsModel.index(i, 0), 256)))
        return names
    }

    function confirm(dlgName) {
        var dlg = tryFind(dlgName)
        tryVerify(function () { return dlg.opened }, 3000, dlgName + " open")
        dlg.accept()
        tryVerify(function () { return !dlg.visible })
    }

    function test_newRoomThroughAdd() {
        chooseRoom("add...")
        var dlg = tryFind("newRoomDialog")
        tryVerify(function () { return dlg.opened })
        compare(dlg.title, "New Room")
        compare(dlg.textField.placeholderText, "New Room Name")
        tryVerify(function () { return dlg.textField.activeFocus })
        typeText("  Conservatory ")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        compare(roomList(), ["Conservatory"])
        verify(roomNamesCBModel.comboList.indexOf("Conservatory") >= 0)
        compare(item().room, "Conservatory")
        compare(find("captionButton").text, "Conservatory #1")
        tryVerify(function () { return find("widthField").activeFocus })
    }

    // The room is chosen with the keyboard alone, and the dialog's controls
    // are named for screen readers.
    function test_roomDialogByKeyboard() {
        var dlg = tryFind("selectRoomDialog")
        tryVerify(function () { return dlg.opened })
        var combo = findIn(dlg.contentItem, "roomCombo")
        tryVerify(function () { return combo.activeFocus })
        compare(combo.Accessible.name, "Select Room")
        compare(findIn(dlg.footer, "selectRoomOk").Accessible.name, "OK")
        compare(findIn(dlg.footer, "selectRoomCancel").Accessible.name, "Cancel")
        for (var i = 0; i < combo.count && combo.currentText !== "Kitchen"; ++i)
            keyClick(Qt.Key_Down)
        compare(combo.currentText, "Kitchen")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        compare(roomList(), ["Kitchen"])
        compare(item().room, "Kitchen")
    }

    // Coming back from the customer page, the keyboard is in the first
    // size field.
    function test_firstFieldFocusedWhenThePageIsShown() {
        chooseRoom("Lounge")
        click("customerButton")
        compare(state(), "Customer")
        click("surveyButton")
        compare(state(), "Capture")
        tryVerify(function () { return find("widthField").activeFocus }, 3000, "width field focused")
    }

    function test_roomDialogCancelledLeavesNoRoom() {
        var dlg = tryFind("selectRoomDialog")
        tryVerify(function () { return dlg.opened })
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dlg.visible })
        compare(roomsModel.count, 0)
        verify(!find("sizesTab").visible)
        verify(!find("widthField").visible)
    }

    function test_roomsAndItemsLists() {
        chooseRoom("Lounge")
        typeSize("widthField", "900")
        click("newRoomButton")
        chooseRoom("Kitchen")
        compare(roomList(), ["Lounge", "Kitchen"])
        compare(item().room, "Kitchen")
        // Sizes are not carried to a new item.
        compare(find("widthField").text, "")
        verify(tryFind("roomButton1").current)
        verify(!find("roomButton0").current)
        click("roomButton0")
        compare(item().room, "Lounge")
        compare(find("widthField").text, "900")
        compare(find("captionButton").text, "Lounge #1")
        verify(find("roomButton0").current)
        // A listed name of the order shows its room.
        click("newRoomButton")
        chooseRoom("Kitchen")
        compare(item().room, "Kitchen")
        compare(roomList(), ["Lounge", "Kitchen"])
    }

    function test_sideButtonsOfEachTab_data() {
        return [
            { tag: "sizes", tab: "sizesTab", adding: true },
            { tag: "product", tab: "productTab", adding: false },
            { tag: "extras", tab: "extrasTab", adding: false }
        ]
    }
    function test_sideButtonsOfEachTab(d) {
        chooseRoom("Lounge")
        click(d.tab)
        compare(find("newRoomButton").visible, d.adding)
        compare(find("newItemButton").visible, d.adding)
        compare(find("copyAllButton").visible, !d.adding)
        compare(find("copyRoomButton").visible, !d.adding)
    }

    function test_newItem() {
        chooseRoom("Lounge")
        click("productTab")
        choose("productCombo", "Roller")
        // New items are added from the sizes.
        verify(!find("newItemButton").visible)
        click("sizesTab")
        click("newItemButton")
        compare(roomItemsModel.count, 2)
        compare(find("captionButton").text, "Lounge #2")
        // The new item starts from the last one's choice.
        compare(item().bl_product, "Roller")
        tryVerify(function () { return find("widthField").activeFocus })
        verify(tryFind("itemButton1").current)
        typeSize("widthField", "1500")
        click("itemButton0")
        compare(find("captionButton").text, "Lounge #1")
        compare(find("widthField").text, "")
        click("itemButton1")
        compare(find("widthField").text, "1500")
    }

    function test_multiple() {
        chooseRoom("Lounge")
        click("multipleButton")
        var dlg = tryFind("multipleDialog")
        tryVerify(function () { return dlg.opened })
        var field = find("multipleField")
        compare(field.text, "")
        tryVerify(function () { return field.activeFocus })
        typeText("3")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        compare(item().bl_multiple, 3)
        compare(find("captionButton").text, "Lounge #1 (x3)")
        // Escape leaves it as it is.
        click("multipleButton")
        tryVerify(function () { return dlg.opened })
        compare(field.text, "3")
        typeText("5")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dlg.visible })
        compare(item().bl_multiple, 3)
        compare(Number(leaveAndRead().items[0].mult), 3)
    }

    function test_renameRoom() {
        chooseRoom("Lounge")
        click("captionButton")
        var dlg = tryFind("renameRoomDialog")
        tryVerify(function () { return dlg.opened })
        compare(dlg.title, "Edit room name")
        compare(dlg.newtext, "Lounge")
        dlg.textField.selectAll()
        typeText("Front Room ")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        compare(roomList(), ["Front Room"])
        compare(item().room, "Front Room")
        compare(find("captionButton").text, "Front Room #1")
        click("renameRoomButton")
        tryVerify(function () { return dlg.opened })
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dlg.visible })
        compare(leaveAndRead().items[0].room, "Front Room")
    }

    function test_removeTheLastItemLeavesAnEmptyPage() {
        chooseRoom("Lounge")
        typeSize("widthField", "900")
        click("productTab")
        click("removeItemButton")
        var dlg = tryFind("removeItemDialog")
        tryVerify(function () { return dlg.opened })
        compare(dlg.question, "Do you really want to remove Lounge #1?")
        dlg.accept()
        tryVerify(function () { return !dlg.visible })
        compare(roomsModel.count, 0)
        compare(find("capturePage").state, "SizeState")
        verify(!find("sizesTab").visible)
        verify(!find("widthField").visible)
        compare(leaveAndRead().items, undefined)
    }

    function test_removeShowsTheItemBefore() {
        chooseRoom("Lounge")
        click("newItemButton")
        click("newRoomButton")
        chooseRoom("Kitchen")
        click("removeItemButton")
        confirm("removeItemDialog")
        // The room went with its last item; the room before it is shown.
        compare(roomList(), ["Lounge"])
        compare(item().room, "Lounge")
        click("itemButton1")
        click("removeItemButton")
        confirm("removeItemDialog")
        compare(roomItemsModel.count, 1)
        compare(find("captionButton").text, "Lounge #1")
    }

    function test_removeAskedAndDeclined() {
        chooseRoom("Lounge")
        click("removeItemButton")
        var dlg = tryFind("removeItemDialog")
        tryVerify(function () { return dlg.opened })
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dlg.visible })
        compare(roomItemsModel.count, 1)
    }

    function test_copyToAllInARoomOfThreeItems() {
        chooseRoom("Lounge")
        click("productTab")
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        choose("colourCombo", "White")
        click("sizesTab")
        click("newItemButton")
        click("newItemButton")
        compare(roomItemsModel.count, 3)
        click("itemButton0")
        click("productTab")
        choose("colourCombo", "Cream")
        verify(find("copyRoomButton").enabled)
        click("copyAllButton")
        var dlg = tryFind("copyItemSelection")
        tryVerify(function () { return dlg.opened })
        // One room: the copy stays within it.
        compare(dlg.copyToAll, false)
        compare(find("copyItemList").count, 3)
        verify(!find("copyRow0").enabled)
        // Every item is marked to receive copies, the source too.
        compare(dlg.checkCount, 3)
        dlg.accept()
        tryVerify(function () { return !dlg.visible })
        var page = find("capturePage")
        verify(!page.enabled)
        tryVerify(function () { return page.enabled }, 3000, "page back after the copy")
        // The source stays the shown item.
        compare(find("captionButton").text, "Lounge #1")
        var items = leaveAndRead().items
        compare(items.length, 3)
        for (var i = 0; i < 3; ++i)
            compare(items[i].color, "Cream")
    }

    function test_copyToAllRooms() {
        chooseRoom("Lounge")
        click("newRoomButton")
        chooseRoom("Kitchen")
        click("productTab")
        choose("productCombo", "Vertical 127")
        click("copyAllButton")
        var dlg = tryFind("copyItemSelection")
        tryVerify(function () { return dlg.opened })
        compare(dlg.copyToAll, true)
        compare(find("copyItemList").count, 2)
        dlg.accept()
        tryVerify(function () { return find("capturePage").enabled }, 3000)
        var items = leaveAndRead().items
        compare(items[0].room, "Lounge")
        compare(items[0].product, "Vertical 127")
    }

    function test_failedSaveIsShownAndThePageStays() {
        chooseRoom("Lounge")
        typeSize("widthField", "1250")
        var file = captureTools.orderFile(orderID)
        verify(captureTools.blockFile(file))
        typeSize("dropField", "1400")
        click("homeButton")
        tryCompare(win.mainPage, "state", "Capture")
        verify(find("capturePage").visible)
        var popup = find("errorPopup")
        tryVerify(function () { return popup.opened })
        verify(popup.text.indexOf("The order could not be saved") === 0, popup.text)
        compare(String(popup.textColor), String(Qt.lighter("red", 1)))
        // Nothing typed is lost.
        compare(find("dropField").text, "1400")
        compare(item().bl_drop, 1400)
        popup.close()
        verify(captureTools.unblockFile(file))
        var doc = leaveAndRead()
        compare(doc.items[0].width, 1250)
        compare(doc.items[0].drop, 1400)
    }
}
