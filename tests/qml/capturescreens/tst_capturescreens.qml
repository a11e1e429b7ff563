import QtQuick 2.15
import QtTest 1.15
import "../capture"

// Pictures of the capture page for a person to look at: the Sizes,
// Product and Extras tabs of a priced roller and its price calculator, then
// an item of long texts (a long room and product name, the longest range
// warnings, ten extras groups, the VAT warning), in the window's default
// size. Kept in the build folder (screenshots/capture).
CaptureCase {
    name: "CaptureScreens"

    function initTestCase() {
        freshCapture()
        verify(captureTools.installFixture("capturelong"))
        verify(captureTools.installAds())
        localSettings.setValue("catalogues_sl", ["Local", "Acme EDI", "Vela Partners"])
        localSettings.setValue("paste_b", true)
        localSettings.setValue("jusr_b", true)
        localSettings.setValue("vr_b", true)
        localSettings.setValue("defMarkup_s", "50")
        createWindow()
        win.width = 1024
        win.height = 600
        newOrderInCapture()
        chooseRoom("Lounge")
        typeSize("widthField", "1200")
        typeSize("dropField", "1500")
        typeSize("fixHeightField", "2100")
        choose("fixingCombo", "Face")
        typeIntoItem(find("notesArea").textarea, "Left of the door, tiled sill")
        keyClick(Qt.Key_Tab)
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    function picture(name) {
        settle()
        waitForRendering(win.contentItem, 2000)
        wait(200)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    function test_1_sizes() {
        picture("capture-sizes")
    }

    function test_2_product() {
        click("productTab")
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        choose("colourCombo", "White")
        click("sizesTab")
        choose("controlsCombo", "Chain Left")
        click("productTab")
        tryVerify(function () { return _myOrder.blindprice !== "" }, 3000, "priced")
        picture("capture-product")
    }

    function test_3_extras() {
        click("extrasTab")
        picture("capture-extras")
    }

    function test_4_calculator() {
        click("productTab")
        click("calculatorButton")
        var calc = tryFind("priceCalc")
        tryVerify(function () { return calc.opened }, 3000, "calculator open")
        picture("capture-calculator")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !calc.visible }, 3000, "calculator closed")
    }

    readonly property string longProduct: "Roller Blackout Thermal Double Layered Cassette System"

    function test_5_longTexts() {
        // A rate other than the base one: the page shows its warning when it
        // is next made.
        localSettings.setValue("vr_d", 12.5)
        click("sizesTab")
        click("newRoomButton")
        chooseRoom("add...")
        var dlg = tryFind("newRoomDialog")
        tryVerify(function () { return dlg.textField.activeFocus })
        typeText("Master Bedroom En Suite Dressing Area")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        typeSize("widthField", "2400")
        typeSize("dropField", "1900")
        typeSize("fixHeightField", "2300")
        typeIntoItem(find("notesArea").textarea, "Customer wants the cassette to clear the curtain pole that stays "
                     + "in place; check the pole brackets before drilling, and bring the long extension brackets "
                     + "in case the plaster is deep.")
        click("productTab")
        choose("productCombo", longProduct)
        click("customerButton")
        click("surveyButton")
        tryVerify(function () { return find("vatWarning").visible }, 3000, "VAT warning")
        picture("capture-long-sizes")
        click("productTab")
        tryVerify(function () { return _myOrder.warning.indexOf("Fail: You must select extra") >= 0 }, 3000,
                  _myOrder.warning)
        picture("capture-long-product")
        var warnings = find("warningsButton")
        mouseMove(win.contentItem, 10, 300)
        mouseMove(warnings, 5, 5)
        mouseMove(warnings, 10, 10)
        tryVerify(function () { return warnings.hovered }, 3000, "warnings hovered")
        picture("capture-long-warnings")
        click("extrasTab")
        picture("capture-long-extras")
        var motor = find("optionCombo3")
        mouseClick(motor)
        tryVerify(function () { return motor.popup.opened }, 3000, "extras list open")
        picture("capture-long-extras-list")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !motor.popup.visible }, 3000, "extras list closed")
        var list = find("optionList")
        compare(list.count, 10)
        list.positionViewAtEnd()
        picture("capture-long-extras-end")
    }

    // What Tab reaches from the item with the focus, one press at a time.
    function tabWalk(presses) {
        var reached = []
        for (var i = 0; i < presses; ++i) {
            keyClick(Qt.Key_Tab)
            var f = win.activeFocusItem
            reached.push(f ? (f.objectName || (f.parent ? f.parent.objectName : "")) : "")
        }
        return reached
    }

    function test_6_roomAndCopyDialogs() {
        click("sizesTab")
        click("newRoomButton")
        var rooms = tryFind("selectRoomDialog")
        tryVerify(function () { return rooms.opened }, 3000, "room question open")
        picture("capture-room-question")
        var reached = tabWalk(3)
        for (var name of ["roomCombo", "selectRoomOk", "selectRoomCancel"])
            verify(reached.indexOf(name) >= 0, name + " reached with Tab: " + reached)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !rooms.visible }, 3000, "room question closed")

        click("newItemButton")
        click("itemButton0")
        click("productTab")
        click("copyAllButton")
        var copy = tryFind("copyItemSelection")
        tryVerify(function () { return copy.opened }, 3000, "copy dialog open")
        picture("capture-copy-items")
        reached = tabWalk(2 + find("copyItemList").count + 2)
        for (var wanted of ["selectAllCheck", "copyItemsOk", "copyItemsCancel"])
            verify(reached.indexOf(wanted) >= 0, wanted + " reached with Tab: " + reached)
        verify(reached.some(function (n) { return n.indexOf("copyRow") === 0 }), "a row reached with Tab: " + reached)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !copy.visible }, 3000, "copy dialog closed")
    }
}
