import QtQuick 2.15
import QtTest 1.15

// The capture page's other parts: the VAT warning, notes, the worksheet
// inches box, the total, a catalogue that cannot be switched to, the
// formula popup's own evaluation, and the names every control carries.
CaptureCase {
    name: "CapturePage"

    function init() {
        freshCapture()
    }

    function cleanup() {
        destroyWindow()
    }

    function startItem() {
        createWindow()
        newOrderInCapture()
        chooseRoom("Lounge")
    }

    function test_vatWarning_data() {
        return [
            { tag: "base rate", rate: Utils.baseVATrate(), shown: false },
            { tag: "another rate", rate: 12.5, shown: true }
        ]
    }
    function test_vatWarning(d) {
        localSettings.setValue("vr_d", d.rate)
        startItem()
        var w = find("vatWarning")
        compare(w.visible, d.shown)
        if (d.shown)
            compare(w.text, "\uf071 WARNING: VAT Rate is nonstandard\n(base: " + Utils.baseVATrate() + "%, current: 12.5%)")
    }

    function test_notesAndTheirQuoteBox() {
        startItem()
        var box = find("notesIncCheck")
        verify(!box.visible)
        typeIntoItem(find("notesArea").textarea, "Fit & finish <b>later</b>")
        verify(box.visible)
        click("notesIncCheck")
        verify(box.checked)
        click("productTab")
        var it = leaveAndRead().items[0]
        // Notes are kept as typed.
        compare(it.notes, "Fit & finish <b>later</b>")
        compare(it.notesInc, true)
    }

    // Closing the window keeps what the page shows, also what has not left
    // its field yet.
    function test_closingTheWindowKeepsTheShownFields() {
        startItem()
        typeSize("widthField", "1200")
        typeIntoItem(find("notesArea").textarea, "Bay window, three panes")
        typeInto("dropField", "1650")
        win.close()
        var it = orderFile().items[0]
        compare(it.width, 1200)
        compare(it.drop, 1650)
        compare(it.notes, "Bay window, three panes")
    }

    // A long room name beside the VAT warning gives way: the item's buttons
    // stay in view, the side columns keep their width and the warning its
    // lines; a short caption is shown whole.
    function test_topRowAndSideColumnsFit_data() {
        return [
            { tag: "short room", room: "Hall", rate: Utils.baseVATrate(), cut: false },
            { tag: "long room beside the VAT warning", room: "Master Bedroom En Suite Dressing Area", rate: 12.5,
              cut: true }
        ]
    }
    function test_topRowAndSideColumnsFit(d) {
        localSettings.setValue("vr_d", d.rate)
        startItem()
        click("captionButton")
        var dlg = tryFind("renameRoomDialog")
        tryVerify(function () { return dlg.textField.activeFocus })
        dlg.textField.selectAll()
        typeText(d.room)
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        var tabs = ["sizesTab", "productTab", "extrasTab"]
        for (var t = 0; t < tabs.length; ++t) {
            click(tabs[t])
            settle()
            var remove = find("removeItemButton")
            verify(remove.mapToItem(page(), remove.width, 0).x <= page().width, tabs[t] + ": Remove Item in view")
            var side = ["newRoomButton", "newItemButton", "copyAllButton", "copyRoomButton"]
            for (var i = 0; i < side.length; ++i) {
                var b = find(side[i])
                if (b.visible)
                    verify(b.width >= Math.floor(b.implicitWidth), tabs[t] + ": " + side[i] + " whole")
            }
            var caption = find("captionButton")
            compare(caption.width < Math.floor(caption.implicitWidth), d.cut, tabs[t] + ": caption cut off")
            var vat = find("vatWarning")
            if (vat.visible)
                verify(vat.width >= 300, tabs[t] + ": VAT warning " + vat.width + " wide")
        }
    }

    function test_worksheetInchesBox() {
        startItem()
        verify(!find("jobInchesCheck").visible)
        destroyWindow()
        localSettings.setValue("jusr_b", true)
        startItem()
        verify(find("jobInchesCheck").visible)
        click("jobInchesCheck")
        compare(leaveAndRead().items[0].inchesJ, true)
    }

    function test_totalShownWithExtras() {
        startItem()
        typeSize("widthField", "1200")
        typeSize("dropField", "1500")
        click("productTab")
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        choose("colourCombo", "White")
        // The default brackets cost extra.
        verify(_myOrder.blindprice !== _myOrder.blindpriceex)
        verify(find("totalPrice").visible)
        compare(find("totalPrice").text, _myOrder.blindpriceex)
    }

    function test_catalogueThatCannotBeReached() {
        localSettings.setValue("catalogues_sl", ["Local", "Missing EDI"])
        localSettings.setValue("Missing EDI_chk", new Date())
        startItem()
        click("productTab")
        choose("catalogueCombo", "Missing EDI")
        var popup = find("errorPopup")
        tryVerify(function () { return popup.opened })
        compare(popup.text, "Failed to switch to catalogue: Missing EDI")
        compare(String(popup.textColor), String(Qt.lighter("red", 1)))
        popup.close()
        // The item and its lists stay with its own catalogue.
        compare(item().bl_catalogue === "" ? "Local" : item().bl_catalogue, "Local")
        tryCompare(find("catalogueCombo"), "currentText", "Local")
        verify(productCBModel.comboList.indexOf("Roller") >= 0, productCBModel.comboList)
        choose("productCombo", "Roller")
        compare(item().bl_product, "Roller")
    }

    function test_advertisementBelowTheSizes_data() {
        return [
            { tag: "none to show", ads: false },
            { tag: "an advertisement", ads: true }
        ]
    }
    function test_advertisementBelowTheSizes(d) {
        if (d.ads)
            verify(captureTools.installAds())
        startItem()
        var panel = find("captureAdvertisement")
        if (d.ads) {
            tryVerify(function () { return panel.item && !panel.item.empty }, 3000, "advertisement shown")
            tryCompare(panel, "height", 100)
        } else {
            wait(100)
            compare(panel.height, 0)
        }
    }

    function test_formulaEvaluatedWhenTheEditEnds() {
        startItem()
        click("productTab")
        click("itemPriceButton")
        var popup = find("itemFormula")
        tryVerify(function () { return popup.opened })
        var field = findIn(popup.contentItem, "formulaField")
        tryVerify(function () { return field.activeFocus })
        typeText("(40+5)/2")
        keyClick(Qt.Key_Tab)
        compare(field.text, "22.50")
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !popup.visible })
        verify(!item().manualPrice)
    }

    // Every control a person or a test drives can be found by its object
    // name and is named for screen readers.
    function test_controlsAreNamed_data() {
        var names = ["newRoomButton", "newItemButton", "sizesTab", "productTab", "extrasTab", "captionButton",
                     "renameRoomButton", "multipleButton", "removeItemButton", "widthField", "dropField",
                     "fixHeightField", "controlsCombo", "fixingCombo", "measureCombo", "inchesCheck",
                     "notesArea", "productCombo", "supplierCombo", "rangeCombo", "colourCombo", "bandCombo",
                     "itemPriceButton", "calculatorButton", "calculatorHelp", "roomButton0", "itemButton0",
                     "copyAllButton", "copyRoomButton", "newExtraButton", "pasteWidthButton", "pasteDropButton",
                     "jobInchesCheck", "notesIncCheck", "catalogueCombo", "formulaField", "formulaOk",
                     "formulaCancel", "formulaHelp", "multipleField", "multipleOk", "multipleCancel",
                     "selectionChangesOk", "warningsButton"]
        return names.map(function (n) { return { tag: n, name: n } })
    }
    function test_controlsAreNamed(d) {
        startItem()
        settle()
        var c = tryFind(d.name)
        verify(String(c.Accessible.name).trim() !== "", d.name + " has no accessible name")
    }
}
