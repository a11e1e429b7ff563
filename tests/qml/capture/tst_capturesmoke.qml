import QtQuick 2.15
import QtTest 1.15

CaptureCase {
    name: "CaptureSmoke"

    function initTestCase() {
        freshCapture()
        createWindow()
    }
    function cleanupTestCase() {
        destroyWindow()
    }

    function test_loads() {
        newOrderInCapture()
        chooseRoom("Lounge")
        verify(item() !== null)
        // The first field takes the focus.
        tryVerify(function () { return find("widthField").activeFocus })
        typeSize("widthField", "120cm")
        compare(find("widthField").text, "1200")
        compare(item().bl_width, 1200)
    }
}
