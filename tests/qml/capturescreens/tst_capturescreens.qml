import QtQuick 2.15
import QtTest 1.15
import "../capture"

// Pictures of the capture page for a person to look at: the Sizes,
// Product and Extras tabs of a priced roller and its price calculator, in
// the window's default size. Kept in the build folder (screenshots/capture).
CaptureCase {
    name: "CaptureScreens"

    function initTestCase() {
        freshCapture()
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
}
