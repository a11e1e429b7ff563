import QtQuick 2.15
import QtTest 1.15

// Every control the capture page shows on each of its tabs and over each of
// its dialogs can be found by name and is named for a screen reader.
CaptureCase {
    name: "CaptureControlNames"

    function init() {
        freshCapture()
    }

    function cleanup() {
        destroyWindow()
    }

    // A priced roller blind in the Lounge, another item beside it.
    readonly property var roller: [["room", "Lounge"], ["size", "widthField", "1200"], ["size", "dropField", "1500"],
                                   ["click", "productTab"], ["choose", "productCombo", "Roller"],
                                   ["choose", "supplierCombo", "Acme Blinds"], ["choose", "rangeCombo", "Alpha"],
                                   ["choose", "colourCombo", "White"]]

    function test_everyControlIsNamed_data() {
        return [
            { tag: "room question", steps: [], popup: "selectRoomDialog" },
            { tag: "new room", steps: [["room", "add..."]], popup: "newRoomDialog" },
            { tag: "sizes tab", steps: [["room", "Lounge"], ["click", "newItemButton"]] },
            { tag: "product tab", steps: roller },
            { tag: "extras tab", steps: roller.concat([["click", "extrasTab"]]) },
            { tag: "combo list", steps: [["room", "Lounge"], ["click", "productTab"], ["open", "productCombo"]],
              popup: "productCombo" },
            { tag: "rename room", steps: [["room", "Lounge"], ["click", "captionButton"]], popup: "renameRoomDialog" },
            { tag: "multiple", steps: [["room", "Lounge"], ["click", "multipleButton"]], popup: "multipleDialog" },
            { tag: "remove item", steps: [["room", "Lounge"], ["click", "removeItemButton"]], popup: "removeItemDialog" },
            { tag: "hand price", steps: roller.concat([["click", "itemPriceButton"]]), popup: "itemFormula" },
            { tag: "calculator", steps: roller.concat([["click", "calculatorButton"]]), popup: "priceCalc" },
            { tag: "copy items", steps: roller.concat([["click", "sizesTab"], ["click", "newItemButton"],
                                                       ["click", "itemButton0"], ["click", "productTab"],
                                                       ["click", "copyAllButton"]]), popup: "copyItemSelection" },
            { tag: "new extra", steps: roller.concat([["click", "extrasTab"], ["click", "newExtraButton"]]),
              popup: "newExtraDialog" }
        ]
    }
    function test_everyControlIsNamed(d) {
        createWindow()
        newOrderInCapture()
        for (var i = 0; i < d.steps.length; ++i) {
            var s = d.steps[i]
            if (s[0] === "room")
                chooseRoom(s[1])
            else if (s[0] === "size")
                typeSize(s[1], s[2])
            else if (s[0] === "click")
                click(s[1])
            else if (s[0] === "choose")
                choose(s[1], s[2])
            else if (s[0] === "open")
                mouseClick(find(s[1]))
        }
        settle()
        if (d.popup) {
            var popup = tryFind(d.popup)
            if (popup.popup !== undefined)
                popup = popup.popup
            tryVerify(function () { return popup.opened }, 3000, d.popup + " open")
            settle()
            compare(testTools.unnamedControls(popup), [])
        }
        compare(testTools.unnamedControls(win), [])
    }
}
