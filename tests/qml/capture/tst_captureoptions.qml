import QtQuick 2.15
import QtTest 1.15

// The extras tab: option groups in the order of their sequence, choices,
// quantities, hand-set option prices, the option calculator, new extras and
// the linked-option rules of a supplier catalogue.
CaptureCase {
    name: "CaptureOptions"

    function init() {
        freshCapture()
    }

    function cleanup() {
        destroyWindow()
    }

    function extrasOfRoller() {
        createWindow()
        newOrderInCapture()
        chooseRoom("Lounge")
        typeSize("widthField", "1200")
        typeSize("dropField", "1500")
        click("productTab")
        choose("productCombo", "Roller")
        choose("supplierCombo", "Acme Blinds")
        choose("rangeCombo", "Alpha")
        choose("colourCombo", "White")
        click("extrasTab")
        settle()
    }

    // The row of a group in the options view, by its name, scrolled into
    // the list so that its delegate exists.
    function rowOf(group) {
        var list = find("optionList")
        for (var i = 0; i < list.count; ++i) {
            var o = _myOrder.getOption(i)
            if (o && o.optionGroup === group) {
                list.positionViewAtIndex(i, ListView.Contain)
                settle()
                return i
            }
        }
        fail("no row for " + group)
    }

    function option(group) {
        return item().getOptionGroup(group)
    }

    function shownPrice(row) {
        return find("optionPrice" + row).contentItem.text
    }

    function test_groupsInTheOrderOfTheirSequence() {
        extrasOfRoller()
        var names = []
        var list = find("optionList")
        for (var i = 0; i < list.count; ++i)
            names.push(find("optionName" + i).text)
        // Side 0, Brackets 1, Motor 2, Chain 3, Pelmet 4, Finish 6, Fascia 7;
        // Valance is excluded by the price adjustments.
        compare(names, ["Side", "Brackets", "Motor", "Chain", "Pelmet", "Finish", "Fascia"])
        verify(find("optionRequired0").visible)
        verify(find("optionRequired1").visible)
        verify(!find("optionRequired2").visible)
        compare(find("optionNotes1").text, "Choose the bracket for the recess")
        compare(find("optionCombo1").currentText, "Ceiling")
    }

    function test_groupEndingInDashTakesNoRoom() {
        captureTools.writeDataFile("V3VelaData/Products/Roller/Extras/Lining-.csv",
                                   "Extra,Code,Pricing A,Cost A\nBlackout Lining,,fixed,0\n")
        captureTools.writeDataFile("V3VelaData/Products/Roller/Extras/_info.csv",
                                   "Group,Multiple,Required,Seq,Notes\nBrackets,no,Yes,1,\nLining-,n,n,2,\n")
        extrasOfRoller()
        var row = rowOf("Lining-")
        var r = find("optionRow" + row)
        compare(r.height, 0)
        verify(!r.visible)
    }

    function test_choiceIsPricedAndStored() {
        extrasOfRoller()
        var row = rowOf("Motor")
        verify(!find("optionPrice" + row).visible)
        choose("optionCombo" + row, "Solva Motor")
        var motor = option("Motor")
        compare(motor.description, "Solva Motor")
        verify(Number(motor.price) > 0, motor.price)
        verify(find("optionPrice" + row).visible)
        compare(shownPrice(row), Number(motor.price).toFixed(2))
        var doc = leaveAndRead()
        var stored = doc.items[0].options.filter(function (o) { return o.group === "Motor" })
        compare(stored.length, 1)
        compare(stored[0].description, "Solva Motor")
        compare(stored[0].price, motor.price)
    }

    // The calculator goes with the price field: a choice without a price
    // has neither.
    function test_priceAndCalculatorShownTogether_data() {
        return [
            { tag: "priced choice", group: "Brackets", shown: true },
            { tag: "choice without a price", group: "Side", shown: false },
            { tag: "nothing chosen", group: "Motor", shown: false }
        ]
    }
    function test_priceAndCalculatorShownTogether(d) {
        extrasOfRoller()
        var row = rowOf(d.group)
        compare(find("optionPrice" + row).visible, d.shown)
        compare(find("optionCalc" + row).visible, d.shown)
    }

    function test_quantityOfAMultiOption() {
        extrasOfRoller()
        var row = rowOf("Finish")
        verify(!find("optionMultiple" + row).visible)
        choose("optionCombo" + row, "Gloss")
        var spin = find("optionMultiple" + row)
        verify(spin.visible)
        compare(spin.value, 1)
        var unit = Number(option("Finish").price)
        var extras = item().extras_price
        settle()
        mouseClick(spin.contentItem)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(option("Finish").multiple, 3)
        fuzzyCompare(item().extras_price, extras + 2 * unit, 0.001)
        var doc = leaveAndRead()
        var stored = doc.items[0].options.filter(function (o) { return o.group === "Finish" })
        compare(Number(stored[0].mult), 3)
    }

    function test_handPriceOfAnOption() {
        extrasOfRoller()
        var row = rowOf("Brackets")
        press(find("optionPrice" + row))
        var popup = find("optionFormula")
        tryVerify(function () { return popup.opened })
        var field = findIn(popup.contentItem, "formulaField")
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        typeText("12x3")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !popup.visible })
        var brackets = option("Brackets")
        compare(brackets.price, "36.00")
        verify(brackets.manualPrice)
        compare(shownPrice(row), "36.00")
        compare(String(find("optionPrice" + row).contentItem.color), String(Qt.lighter("blue", 1)))
        var doc = leaveAndRead()
        var stored = doc.items[0].options.filter(function (o) { return o.group === "Brackets" })
        compare(stored[0].price, "36.00")
        compare(stored[0].manualPrice, true)
    }

    function test_optionCalculatorOkWithoutEditsChangesNothing() {
        extrasOfRoller()
        var row = rowOf("Brackets")
        var brackets = option("Brackets")
        var price = brackets.price
        var map = JSON.stringify(brackets.optsCalcMap)
        press(find("optionCalc" + row))
        var calc = tryFind("priceCalc")
        tryVerify(function () { return calc.opened })
        var header = findIn(calc.contentItem, "tradeCalcHeader")
        verify(header.text.indexOf("Brackets: Ceiling") === 0, header.text)
        verify(header.text.indexOf("Current Price: <b>" + Number(price).toFixed(2)) > 0, header.text)
        press(findIn(calc.footer, "calcOk"))
        tryVerify(function () { return !calc.visible })
        compare(brackets.price, price)
        verify(!brackets.manualPrice)
        compare(JSON.stringify(brackets.optsCalcMap), map)
    }

    function test_optionCalculatorEditAndReset() {
        extrasOfRoller()
        var row = rowOf("Brackets")
        var brackets = option("Brackets")
        var price = brackets.price
        press(find("optionCalc" + row))
        var calc = tryFind("priceCalc")
        tryVerify(function () { return calc.opened })
        // A catalogue option's trade price is the catalogue's.
        verify(!findIn(calc.contentItem, "tradePriceField").enabled)
        typeIntoItem(findIn(calc.contentItem, "discountField"), "1.40")
        // 8.40 at no markup, less 1.40 without its VAT share at the 20% of
        // the option's map.
        compare(findIn(calc.contentItem, "marginValue").text, "-1.12")
        var shown = findIn(calc.contentItem, "finalPrice").text
        press(findIn(calc.footer, "calcOk"))
        tryVerify(function () { return !calc.visible })
        compare(brackets.price, shown)
        verify(brackets.manualPrice)
        fuzzyCompare(Number(brackets.optsCalcMap.custDiscVal), 1.4, 0.001)

        tryVerify(function () { return testTools.find(win, "priceCalc") === null })
        press(find("optionCalc" + row))
        calc = tryFind("priceCalc")
        tryVerify(function () { return calc.opened })
        press(findIn(calc.footer, "calcReset"))
        verify(!brackets.manualPrice)
        compare(brackets.price, price)
        press(findIn(calc.footer, "calcCancel"))
    }

    function test_addEntryOfAGroup() {
        extrasOfRoller()
        var row = rowOf("Chain")
        var combo = choose("optionCombo" + row, "add...")
        var dlg = combo.newItemDialog
        tryVerify(function () { return dlg.opened })
        compare(dlg.title, "Add New extra in group:\nChain")
        typeText("Silver Chain")
        keyClick(Qt.Key_Return)
        tryVerify(function () { return !dlg.visible })
        var chain = option("Chain")
        compare(chain.description, "Silver Chain")
        verify(chain.isAdded)
        verify(chain.descList.indexOf("Silver Chain") >= 0)
        tryCompare(find("optionCombo" + row), "currentText", "Silver Chain")
        // A typed extra is priced by hand.
        verify(find("optionPrice" + row).visible)
    }

    function test_newExtrasGroup() {
        extrasOfRoller()
        var button = find("newExtraButton")
        verify(button.visible)
        click("newExtraButton")
        var dlg = tryFind("newExtraDialog")
        tryVerify(function () { return dlg.opened })
        var ok = findIn(dlg.footer, "newExtraOk")
        verify(!ok.enabled)
        typeText("Cleaning")
        keyClick(Qt.Key_Return)
        verify(findIn(dlg.contentItem, "newExtraField").activeFocus)
        verify(!ok.enabled)
        typeText("Annual Clean")
        press(findIn(dlg.contentItem, "newExtraMultiple"))
        press(ok)
        tryVerify(function () { return !dlg.visible })
        var cleaning = option("Cleaning")
        verify(cleaning !== null)
        compare(cleaning.description, "Annual Clean")
        verify(cleaning.isAdded)
        verify(cleaning.isMulti)
        var row = rowOf("Cleaning")
        tryCompare(find("optionCombo" + row), "currentText", "Annual Clean")
        verify(find("optionMultiple" + row).visible)
    }

    function test_newExtraOnlyWhereAddingIsAllowed() {
        localSettings.setValue("allowAdd_b", false)
        extrasOfRoller()
        verify(!find("newExtraButton").visible)
    }

    function test_newExtraDialogClosesOnEscape() {
        extrasOfRoller()
        click("newExtraButton")
        var dlg = tryFind("newExtraDialog")
        tryVerify(function () { return dlg.opened })
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !dlg.visible })
        verify(option("") === null)
    }

    function test_linkedOptionsSwitchWithTheirMessage() {
        localSettings.setValue("catalogues_sl", ["Local", "Acme EDI"])
        localSettings.setValue("Acme EDI_chk", new Date())
        createWindow()
        newOrderInCapture()
        chooseRoom("Lounge")
        typeSize("widthField", "1200")
        typeSize("dropField", "1500")
        click("productTab")
        choose("catalogueCombo", "Acme EDI")
        find("errorPopup").close()
        choose("productCombo", "Vertical 89")
        click("extrasTab")
        settle()
        var control = rowOf("Control")
        var headrail = rowOf("Headrail")
        compare(find("optionCombo" + headrail).currentText, "Standard Headrail")
        choose("optionCombo" + control, "Motorised")
        // The motor takes the motor headrail, and the user is told.
        compare(option("Headrail").description, "Motor Headrail")
        tryCompare(find("optionCombo" + headrail), "currentText", "Motor Headrail")
        compare(option("Headrail").descList, ["Motor Headrail"])
        var popup = find("selectionChangesPopup")
        tryVerify(function () { return popup.opened })
        compare(find("selectionChangesText").text, "<b>Headrail</b> Changed to <b>Motor Headrail</b>")
        press(find("selectionChangesOk"))
        tryVerify(function () { return !popup.visible })

        // Back to the wand: the standard headrail again.
        choose("optionCombo" + control, "Wand")
        compare(option("Headrail").description, "Standard Headrail")
        tryVerify(function () { return popup.opened })
        compare(find("selectionChangesText").text, "<b>Headrail</b> Changed to <b>Standard Headrail</b>")
        // Leaving writes the item and closes the message.
        var stored = leaveAndRead().items[0].options.filter(function (o) { return o.group === "Headrail" })
        tryVerify(function () { return !popup.visible })
        compare(stored[0].description, "Standard Headrail")
    }
}
