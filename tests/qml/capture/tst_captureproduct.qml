import QtQuick 2.15
import QtTest 1.15

// The product tab: the selection chain through its combos (with "add..."),
// warnings, price bands, a hand-set price through the formula popup, the
// price calculator and switching catalogues.
CaptureCase {
    name: "CaptureProduct"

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
        typeSize("widthField", "1200")
        typeSize("dropField", "1500")
        typeSize("fixHeightField", "2100")
    }

    // Roller, Acme Blinds, Alpha, White at 1200 x 1500: band A's grid
    // gives 62.50 trade, 101.99 with the band's discount, markup, VAT and
    // rounding.
    function pricedRoller() {
        startItem()
        choose("controlsCombo", "Chain Left")
        click("productTab")
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        choose("colourCombo", "White")
        tryCompare(_myOrder, "blindprice", "101.99")
    }

    function priceText() {
        return find("itemPriceButton").contentItem.text
    }

    function handPrice(formula) {
        click("itemPriceButton")
        var popup = find("itemFormula")
        tryVerify(function () { return popup.opened }, 3000, "formula popup open")
        var field = findIn(popup.contentItem, "formulaField")
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        typeText(formula)
        press(findIn(popup.contentItem, "formulaOk"))
        tryVerify(function () { return !popup.visible })
    }

    function openCalculator() {
        click("calculatorButton")
        var calc = tryFind("priceCalc")
        tryVerify(function () { return calc.opened }, 3000, "calculator open")
        return calc
    }

    function test_choicesThroughEveryCombo() {
        startItem()
        choose("controlsCombo", "Chain Right")
        choose("fixingCombo", "Top")
        choose("measureCombo", "Exact")
        click("productTab")
        choose("productCombo", "Roller")
        compare(item().bl_product, "Roller")
        // Two suppliers: none is chosen for the user.
        compare(find("supplierCombo").currentIndex, 0)
        choose("supplierCombo", "Acme Blinds")
        compare(item().bl_supplier, "Acme Blinds")
        choose("rangeCombo", "Alpha")
        compare(item().bl_range, "Alpha")
        choose("colourCombo", "Cream")
        compare(item().bl_color, "Cream")
        compare(find("bandCombo").currentText, "A")
        compare(find("supplierNotes").text, "Acme rollers are made to order in 5 days.")
        compare(find("supplierNotes").visible, true)
        var doc = leaveAndRead()
        var it = doc.items[0]
        compare(it.product, "Roller")
        compare(it.supplier, "Acme Blinds")
        compare(it.range, "Alpha")
        compare(it.color, "Cream")
        compare(it.band, "A")
        compare(it.controls, "Chain Right")
        compare(it.fixType, "Top")
        compare(it.measureType, "Exact")
        compare(it.item_price, "101.99")
    }

    function addThrough(comboName, text) {
        var combo = choose(comboName, "add...")
        var dlg = combo.newItemDialog
        tryVerify(function () { return dlg.opened }, 3000, comboName + " asks for a new entry")
        // The add entry never stays chosen.
        compare(combo.currentIndex, -1)
        var field = dlg.textField
        tryVerify(function () { return field.activeFocus })
        typeText(text)
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        tryCompare(combo, "currentText", text)
    }

    function test_addEntriesOfTheChain() {
        startItem()
        click("productTab")
        addThrough("productCombo", "Shutter Pro")
        compare(item().bl_product, "Shutter Pro")
        addThrough("supplierCombo", "Home Supply")
        compare(item().bl_supplier, "Home Supply")
        addThrough("rangeCombo", "Classic")
        compare(item().bl_range, "Classic")
        addThrough("colourCombo", "Oak")
        compare(item().bl_color, "Oak")
        // Leaving writes what the combos show without losing any of it.
        click("sizesTab")
        click("productTab")
        compare(find("productCombo").currentText, "Shutter Pro")
        var it = leaveAndRead().items[0]
        compare(it.product, "Shutter Pro")
        compare(it.supplier, "Home Supply")
        compare(it.range, "Classic")
        compare(it.color, "Oak")
    }

    function test_cancelledAddKeepsTheChoice() {
        pricedRoller()
        var combo = choose("rangeCombo", "add...")
        var dlg = combo.newItemDialog
        tryVerify(function () { return dlg.opened })
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dlg.visible })
        compare(item().bl_range, "Alpha")
        click("sizesTab")
        compare(item().bl_range, "Alpha")
        tryCompare(find("rangeCombo"), "currentText", "Alpha")
        compare(leaveAndRead().items[0].range, "Alpha")
    }

    function test_warningsShown() {
        startItem()
        click("productTab")
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        choose("colourCombo", "White")
        var button = find("warningsButton")
        tryVerify(function () { return button.visible }, 3000, "warnings shown")
        verify(_myOrder.warning.indexOf("Fail: No control type") >= 0, _myOrder.warning)
        compare(button.contentItem.text, "\uf071 " + _myOrder.numWarns)
        compare(String(button.contentItem.color), String(Qt.lighter("red", 1)))
        compare(find("warningsText").text, _myOrder.warning)
        compare(button.Accessible.description, _myOrder.warning)
        click("sizesTab")
        choose("controlsCombo", "Chain Left")
        verify(_myOrder.warning.indexOf("Fail") < 0, _myOrder.warning)
        if (_myOrder.numWarns > 0)
            compare(String(button.contentItem.color), String(Qt.lighter("#FDB72E", 1)))
        choose("measureCombo", "Recess")
        tryVerify(function () { return !button.visible }, 3000, _myOrder.warning)
    }

    function test_bandChoices() {
        pricedRoller()
        choose("bandCombo", "B")
        compare(item().bl_bandOverride, "B")
        compare(_myOrder.blindprice, "163.20")
        compare(find("originalBand").text, "Original Band: A")
        // The blank band gives the range's band back, never a price of 0.
        choose("bandCombo", " ")
        compare(item().bl_bandOverride, "")
        compare(_myOrder.blindprice, "101.99")
        compare(find("originalBand").text, "")

        handPrice("12x3")
        compare(_myOrder.blindprice, "36.00")
        verify(item().manualPrice)
        compare(String(find("itemPriceButton").contentItem.color), String(Qt.lighter("blue", 1)))
        // On a hand-set price the blank band keeps it.
        choose("bandCombo", " ")
        compare(_myOrder.blindprice, "36.00")
        verify(item().manualPrice)
        // A band prices from its grid again.
        choose("bandCombo", "B")
        verify(!item().manualPrice)
        compare(_myOrder.blindprice, "163.20")
        var it = leaveAndRead().items[0]
        compare(it.bandOverride, "B")
        compare(it.item_price, "163.20")
        compare(it.man_price, false)
    }

    function test_handPriceThroughTheFormula() {
        pricedRoller()
        handPrice("12x3")
        compare(priceText(), "36.00")
        var it = leaveAndRead().items[0]
        compare(it.item_price, "36.00")
        compare(it.man_price, true)
    }

    function test_formulaFieldTakesLettersBack() {
        pricedRoller()
        click("itemPriceButton")
        var popup = find("itemFormula")
        tryVerify(function () { return popup.opened })
        var field = findIn(popup.contentItem, "formulaField")
        compare(field.text, "101.99")
        field.selectAll()
        typeText("12a")
        compare(field.text, "12")
        typeText("x2")
        compare(field.text, "12x2")
        // Escape closes it without a change.
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !popup.visible })
        compare(_myOrder.blindprice, "101.99")
        verify(!item().manualPrice)
    }

    function test_formulaThatDoesNotEvaluateChangesNothing() {
        pricedRoller()
        handPrice("12x")
        compare(_myOrder.blindprice, "101.99")
        verify(!item().manualPrice)
    }

    function test_calculatorOkWithoutEditsChangesNothing() {
        pricedRoller()
        var before = JSON.stringify(item().calcMap)
        var calc = openCalculator()
        var header = findIn(calc.contentItem, "tradeCalcHeader")
        verify(header.text.indexOf("Current Price: <b>101.99</b>") >= 0, header.text)
        compare(findIn(calc.contentItem, "tradePriceField").text, "62.50")
        press(findIn(calc.footer, "calcOk"))
        tryVerify(function () { return !calc.visible })
        compare(_myOrder.blindprice, "101.99")
        verify(!item().manualPrice)
        compare(JSON.stringify(item().calcMap), before)
        // The calculator is discarded once closed.
        tryVerify(function () { return testTools.find(win, "priceCalc") === null })
    }

    function test_calculatorSetsTheHandPrice() {
        localSettings.setValue("vr_b", true)
        pricedRoller()
        var calc = openCalculator()
        var markup = findIn(calc.contentItem, "markupField")
        typeIntoItem(markup, "150")
        // Above a hundred is a markup like any other.
        compare(markup.text, "150")
        // 62.50 less 10% is 56.25; with 150% 140.63; with 20% VAT 168.75.
        compare(findIn(calc.contentItem, "finalPrice").text, "168.75")
        compare(findIn(calc.contentItem, "marginValue").text, "84.38")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !calc.visible })
        compare(_myOrder.blindprice, "168.75")
        verify(item().manualPrice)
        compare(Number(item().calcMap.markup), 150)
        var it = leaveAndRead().items[0]
        compare(it.item_price, "168.75")
        compare(Number(it.calc.markup), 150)
    }

    function test_calculatorDiscountAsAPercentage() {
        localSettings.setValue("vr_b", true)
        pricedRoller()
        var calc = openCalculator()
        var c = calc.contentItem
        typeIntoItem(findIn(c, "discountField"), "20.25")
        compare(findIn(c, "finalPrice").text, "81.00")
        compare(findIn(c, "discountOther").text, "20.0%")
        // The same discount typed the other way.
        press(findIn(c, "discountModeButton"))
        var percent = findIn(c, "discountField")
        compare(percent.text, "20.0000")
        typeIntoItem(percent, "10")
        compare(findIn(c, "discountOther").text, "10.13")
        compare(findIn(c, "finalPrice").text, "91.12")
        press(findIn(calc.footer, "calcOk"))
        tryVerify(function () { return !calc.visible })
        compare(_myOrder.blindprice, "91.12")
        verify(item().manualPrice)
        fuzzyCompare(Number(item().calcMap.custDiscVal), 10.13, 0.001)
    }

    function test_resetRepricesFromTheGrid() {
        pricedRoller()
        handPrice("12x3")
        compare(item().bl_bandOverride, " ")
        var calc = openCalculator()
        press(findIn(calc.footer, "calcReset"))
        verify(!item().manualPrice)
        compare(item().bl_bandOverride, "")
        compare(_myOrder.blindprice, "101.99")
        // Reset stays in the calculator, showing the catalogue's figures.
        verify(calc.opened)
        compare(findIn(calc.contentItem, "tradePriceField").text, "62.50")
        press(findIn(calc.footer, "calcCancel"))
        tryVerify(function () { return !calc.visible })
        compare(_myOrder.blindprice, "101.99")
    }

    function test_calculatorNeedsTheWholeSelection() {
        startItem()
        click("productTab")
        verify(!find("calculatorButton").enabled)
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        verify(!find("calculatorButton").enabled)
        choose("colourCombo", "White")
        verify(find("calculatorButton").enabled)
    }

    function test_switchingCatalogues() {
        localSettings.setValue("catalogues_sl", ["Local", "Acme EDI", "Vela Partners"])
        // The supplier catalogue was brought up to date a moment ago.
        localSettings.setValue("Acme EDI_chk", new Date())
        startItem()
        click("productTab")
        var combo = find("catalogueCombo")
        verify(combo.visible)
        compare(combo.model, ["Local", "Acme EDI"])
        compare(combo.currentText, "Local")
        choose("catalogueCombo", "Acme EDI")
        compare(item().bl_catalogue, "Acme EDI")
        var popup = find("errorPopup")
        tryVerify(function () { return popup.opened })
        compare(popup.text, "Switched to catalogue: Acme EDI")
        compare(String(popup.textColor), String(Qt.lighter("blue", 1)))
        popup.close()
        // A supplier's catalogue offers no "add...".
        verify(productCBModel.comboList.indexOf("add...") < 0, productCBModel.comboList)
        verify(productCBModel.comboList.indexOf("Vertical 89") >= 0, productCBModel.comboList)
        choose("productCombo", "Vertical 89")
        compare(item().bl_range, "Edi Louvre")
        var it = leaveAndRead().items[0]
        compare(it.catalogue, "Acme EDI")
        compare(it.product, "Vertical 89")
    }

    function test_catalogueRowHiddenWithNothingToSwitchTo_data() {
        return [
            { tag: "local and partners", list: ["Local", "Vela Partners"] },
            { tag: "local alone", list: ["Local"] },
            { tag: "none", list: [] }
        ]
    }
    function test_catalogueRowHiddenWithNothingToSwitchTo(d) {
        localSettings.setValue("catalogues_sl", d.list)
        startItem()
        click("productTab")
        verify(!find("catalogueCombo").visible)
        verify(find("productCombo").visible)
    }

    function test_partnerProductShownAndPricedByThePartner() {
        localSettings.setValue("catalogues_sl", ["Local", "Vela Partners"])
        localSettings.setValue("Vela Partners", true)
        startItem()
        click("productTab")
        var entry = "[P] Shade Pro"
        verify(productCBModel.comboList.indexOf(entry) >= 0, productCBModel.comboList)
        choose("productCombo", entry)
        choose("supplierCombo", "Partner Supply")
        choose("rangeCombo", "Classic")
        choose("colourCombo", "Snow")
        compare(item().bl_band, "P1")
        var stored = item().bl_product
        verify(stored.indexOf("Shade Pro") >= 0 && stored.indexOf("[P]") < 0, stored)
        // The combo shows the partner's name, and writing the fields back
        // keeps the stored one.
        click("sizesTab")
        click("productTab")
        tryCompare(find("productCombo"), "currentText", entry)
        compare(item().bl_product, stored)
        // A partner's price is not typed over.
        var price = _myOrder.blindprice
        click("itemPriceButton")
        wait(100)
        verify(!find("itemFormula").visible)
        compare(_myOrder.blindprice, price)
        // Nor are its trade figures.
        var calc = openCalculator()
        verify(!findIn(calc.contentItem, "tradePriceField").enabled)
        verify(!findIn(calc.contentItem, "tradeDiscField").enabled)
        verify(findIn(calc.contentItem, "markupField").enabled)
        press(findIn(calc.footer, "calcCancel"))
        tryVerify(function () { return !calc.visible })
        compare(leaveAndRead().items[0].product.indexOf("[P]"), -1)
    }
}
