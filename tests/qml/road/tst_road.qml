import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../capture"

// One order from Home to the sending queue, as a salesperson takes it at
// the customer's home with the mouse and the keyboard alone, in the window
// the application builds, over the catalogue fixture. What the queued file
// holds is read with python3's json module and compared, field by field,
// with what was typed and chosen; its customer document is checked for the
// items, the totals and the signature.
//
// Under the real window system (tst_qmlroadscreens) the road stops on
// every page for a picture.
CaptureCase {
    name: "Road"

    // What the road types and chooses, and what the catalogue fixture
    // prices it at.
    readonly property var customer: ({
        pasted: "mrs ann jones\n12 high street\nLeeds\nls1 4ab",
        name: "Mrs Ann Jones",
        address: "Mrs Ann Jones\n12 High Street\nLeeds\nLS1 4AB",
        postcode: "LS1 4AB",
        typedEmail: "Ann.Jones@Example.com",
        email: "ann.jones@example.com",
        phone: "0113 496 0000"
    })

    // Item prices from the fixture's grids and price settings. Roller band
    // A: discount 10, markup 50, VAT 20, rounded up to .99 (x 1.62);
    // Vertical 127: the grid price as it is.
    //  Lounge #1: Roller Acme Blinds Alpha White 1600 x 1500, A: 75.00
    //    x 1.62 = 121.50, 121.99. Extras: Brackets Ceiling (required,
    //    default) 6 + 1600 x 2 / 1000 = 9.20; Chain Metal Chain 1500 x 5 /
    //    1000 = 7.50; Finish Gloss 10% of the item, 12.199 rounded 12.99,
    //    three of them; Side (required) Right (Default), nothing.
    //  Lounge #2: Vertical 127 Acme Blinds Louvre Grey 1800 x 1400: the 2000
    //    column, the 1500 line, 45.00.
    //  Kitchen #1: Roller blindco Epsilon Rose 1800 x 2200, its band B
    //    overridden with A: the 2000 column, the 2500 line, 90.00 x 1.62 =
    //    145.80, 145.99. Extras: Brackets Ceiling 6 + 1800 x 2 / 1000 = 9.60.
    readonly property var items: [
        { room: "Lounge", width: "160cm", drop: "1500mm", fix: "2100", widthMm: 1600, dropMm: 1500, fixMm: 2100, controls: "Chain Left",
          product: "Roller", supplier: "Acme Blinds", range: "Alpha", colour: "White", band: "A", override: "",
          price: 121.99,
          options: [{ group: "Chain", choice: "Metal Chain", price: 7.5, mult: 1 },
                    { group: "Finish", choice: "Gloss", price: 12.99, mult: 3 }],
          defaults: [{ group: "Brackets", choice: "Ceiling", price: 9.2 },
                     { group: "Side", choice: "Right (Default)", price: 0 }] },
        { room: "Lounge", width: "1800mm", drop: "140cm", fix: "195.5cm", widthMm: 1800, dropMm: 1400, fixMm: 1955, controls: "Chain Right",
          product: "Vertical 127", supplier: "Acme Blinds", range: "Louvre", colour: "Grey", band: "V1", override: "",
          price: 45.0, options: [], defaults: [] },
        { room: "Kitchen", width: "1800", drop: "220cm", fix: "2400mm", widthMm: 1800, dropMm: 2200, fixMm: 2400, controls: "Chain Left",
          product: "Roller", supplier: "blindco", range: "Epsilon", colour: "Rose", band: "B", override: "A",
          price: 145.99, options: [],
          defaults: [{ group: "Brackets", choice: "Ceiling", price: 9.6 },
                     { group: "Side", choice: "Right (Default)", price: 0 }] }
    ]
    readonly property var money: ({ additions: "45", discount: "5", deposit: "100", payType: "cheque" })
    readonly property var appointment: ({ type: "Fitting", year: 2026, month: 3, day: 5, time: "2:30 pm",
                                          duration: "1.5 hours", minutes: 90 })

    function initTestCase() {
        freshCapture()
        localSettings.setValue("aptypes_sl", ["Survey", "Fitting", "Repair"])
        localSettings.setValue("payments_sl", "cash,cheque,debit card,credit card")
        localSettings.setValue("cconf_s", "I accept the quotation above.")
        // As the account's data leaves it: the terms cell of the quote template.
        localSettings.setValue("terms_s", "Goods remain ours until paid in full.</p>")
        localSettings.setValue("agreechk_s", "I have read and agree to the terms.")
        localSettings.setValue("margins_b", true)
        localSettings.setValue("revDet_b", true)
        var keys = ["maxd_d", "showAppointments_b", "aptstep_i", "list1_sl", "list2_sl", "ediRemote", "revSortOrd",
                    "prodSort_b", "additional_s", "fit_d", "exVat"]
        for (var i = 0; i < keys.length; ++i)
            localSettings.remove(keys[i])
        verify(pageTools.copyFixture("documents/quote.m", testTools.dataFolder() + "/VelaCfg/quote.m"))
        verify(pageTools.copyFixture("worksheet/job.m", testTools.dataFolder() + "/VelaCfg/job.m"))
        // Monday 2 March 2026, 2 pm.
        testTools.setClock("2026-03-02T14:00:00")
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    // ---- tools ---------------------------------------------------------

    // Each stop of the road, with the page as the road filled it: every
    // control shown can be found by name and is named for a screen reader.
    function picture(name) {
        settle()
        compare(testTools.unnamedControls(win), [], name)
        if (!roadTools.pictures)
            return
        waitForRendering(win.contentItem, 5000)
        wait(300)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    // A combo's list opened with a click and an entry clicked; the combo
    // may sit in a dialog (found from there).
    function chooseIn(combo, text) {
        settle()
        tryVerify(function () { return combo.visible && combo.enabled }, 2000, combo.objectName + " usable")
        mouseClick(combo)
        tryVerify(function () { return combo.popup.opened }, 3000, combo.objectName + " list open")
        var list = combo.popup.contentItem
        var i = combo.find(text)
        verify(i >= 0, text + " offered by " + combo.objectName)
        list.positionViewAtIndex(i, ListView.Center)
        settle()
        var row = null
        tryVerify(function () {
            var rows = list.contentItem.children
            for (var j = 0; j < rows.length; ++j) {
                if (rows[j].text === text && rows[j].visible) {
                    row = rows[j]
                    return true
                }
            }
            return false
        }, 3000, "row " + text)
        mouseClick(row)
        tryVerify(function () { return !combo.popup.visible }, 3000, combo.objectName + " list closed")
        compare(combo.currentText, text)
    }

    // The room dialog the capture page opens: the room chosen from its
    // list, then OK.
    function pickRoom(name) {
        var dlg = tryFind("selectRoomDialog")
        tryVerify(function () { return dlg.opened }, 3000, "room dialog open")
        chooseIn(findIn(dlg.contentItem, "roomCombo"), name)
        press(dlg.standardButton(Dialog.Ok))
        tryVerify(function () { return !dlg.visible }, 3000, "room dialog closed")
        compare(_myOrder.currentRoom, name)
    }

    // The option row of a group, scrolled into view.
    function optionRow(group) {
        var list = find("optionList")
        for (var i = 0; i < list.count; ++i) {
            var o = _myOrder.getOption(i)
            if (o && o.optionGroup === group) {
                list.positionViewAtIndex(i, ListView.Contain)
                settle()
                return i
            }
        }
        fail("no option row for " + group)
    }

    function money2(v) {
        return Math.round(v * 100 + 1e-7) / 100
    }

    function extrasOf(it) {
        var sum = 0
        var all = it.defaults.concat(it.options)
        for (var i = 0; i < all.length; ++i)
            sum += all[i].price * (all[i].mult || 1)
        return money2(sum)
    }

    function partsPrice() {
        var sum = 0
        for (var i = 0; i < items.length; ++i)
            sum += items[i].price + extrasOf(items[i])
        return money2(sum)
    }

    // ---- the road --------------------------------------------------------

    function home() {
        createWindow()
        win.width = 1024
        win.height = 768
        compare(state(), "Home")
        picture("1-home")
        click("newOrderButton")
        compare(state(), "Customer")
        verify(_myOrder.orderID !== "", "the new order has an ID")
        orderID = _myOrder.orderID
    }

    function customerDetails() {
        var area = find("customerAddressText")
        tryVerify(function () { return area.activeFocus }, 2000, "focus starts on the address")
        pageTools.setClipboard(customer.pasted)
        keyClick(Qt.Key_V, Qt.ControlModifier)
        keyClick(Qt.Key_Tab)
        compare(area.text, customer.address)
        compare(find("customerPostcode").text, customer.postcode)

        // Tab went on to the e-mail field; Enter opens its editor.
        tryVerify(function () { return find("customerEmail").activeFocus }, 2000, "Tab to the e-mail")
        keyClick(Qt.Key_Return)
        var popup = find("customerEmailPopup")
        tryCompare(popup, "opened", true)
        typeText(customer.typedEmail)
        keyClick(Qt.Key_Return)
        tryCompare(popup, "visible", false)
        compare(find("customerEmail").text, customer.email)

        typeInto("customerPhone", customer.phone)
        keyClick(Qt.Key_Tab)

        click("customerAppointmentButton")
        var dialog = find("appointmentDialog")
        tryCompare(dialog, "opened", true)
        chooseIn(find("appointmentType"), appointment.type)
        click("appointmentDate")
        var calendar = find("appointmentCalendar")
        tryCompare(calendar, "visible", true)
        var cell = findIn(calendar, "calendarDay_" + appointment.year + "_" + appointment.month + "_" + appointment.day)
        settle()
        mouseClick(cell)
        tryCompare(calendar, "visible", false)
        chooseIn(find("appointmentTime"), appointment.time)
        chooseIn(find("appointmentDuration"), appointment.duration)
        picture("2-appointment")
        click("appointmentOk")
        tryCompare(dialog, "visible", false)
        compare(find("customerAppointmentText").text, "Fitting Thu Mar 5 2:30 pm")
        picture("3-customer")
        click("customerNext")
        compare(state(), "Capture")
    }

    function measureItem(it, shots) {
        typeSize("widthField", it.width)
        typeSize("dropField", it.drop)
        typeSize("fixHeightField", it.fix)
        compare(item().bl_width, it.widthMm)
        compare(item().bl_drop, it.dropMm)
        compare(item().bl_fixheight, it.fixMm)
        choose("controlsCombo", it.controls)
        choose("measureCombo", "Recess")
        if (shots)
            picture("4-capture-sizes")

        click("productTab")
        choose("productCombo", it.product)
        choose("supplierCombo", it.supplier)
        choose("rangeCombo", it.range)
        choose("colourCombo", it.colour)
        compare(find("bandCombo").currentText, it.band)
        if (it.override !== "") {
            choose("bandCombo", it.override)
            compare(item().bl_bandOverride, it.override)
        }
        tryCompare(_myOrder, "blindprice", it.price.toFixed(2))
        compare(_myOrder.warning, "")
        if (shots)
            picture("5-capture-product")

        if (it.options.length > 0 || it.defaults.length > 0) {
            click("extrasTab")
            settle()
            for (var d = 0; d < it.defaults.length; ++d) {
                var dr = optionRow(it.defaults[d].group)
                compare(find("optionCombo" + dr).currentText, it.defaults[d].choice)
            }
            for (var o = 0; o < it.options.length; ++o) {
                var opt = it.options[o]
                var row = optionRow(opt.group)
                choose("optionCombo" + row, opt.choice)
                if (opt.mult > 1) {
                    var spin = find("optionMultiple" + row)
                    tryVerify(function () { return spin.visible }, 2000, opt.group + " quantity shown")
                    settle()
                    mouseClick(spin.contentItem)
                    for (var k = 1; k < opt.mult; ++k)
                        keyClick(Qt.Key_Up)
                    compare(item().getOptionGroup(opt.group).multiple, opt.mult)
                }
            }
            fuzzyCompare(item().extras_price, extrasOf(it), 0.001)
            if (shots)
                picture("6-capture-extras")
        }
        click("sizesTab")
    }

    function capture() {
        pickRoom(items[0].room)
        measureItem(items[0], true)
        click("newItemButton")
        compare(_myOrder.currentRoom, items[1].room)
        measureItem(items[1], false)
        click("newRoomButton")
        pickRoom(items[2].room)
        measureItem(items[2], false)
        compare(orderItemsModel.count, 3)
    }

    function review() {
        click("reviewButton")
        compare(state(), "Review")
        var loader = find("reviewLoader")
        tryVerify(function () { return loader.item && loader.item.objectName === "reviewPage" }, 5000, "review page")
        var parts = partsPrice()
        compare(find("totalField").text, parts.toFixed(2))
        typeInto("additionsField", money.additions)
        keyClick(Qt.Key_Tab)
        compare(find("discountField").activeFocus, true)
        typeText(money.discount)
        keyClick(Qt.Key_Tab)
        typeInto("depositField", money.deposit)
        keyClick(Qt.Key_Return)
        chooseIn(find("depositTypeCombo"), money.payType)
        compare(_myOrder.paytype, money.payType)
        var total = money2(parts + Number(money.additions))
        compare(find("totalField").text, total.toFixed(2))
        var balance = money2(total - total * Number(money.discount) / 100 - Number(money.deposit))
        compare(find("balanceField").text, balance.toFixed(2))
        picture("7-review")
    }

    function signature() {
        click("signatureButton")
        var loader = find("signatureLoader")
        tryVerify(function () { return loader.item && loader.item.opened }, 3000, "signature page open")
        click("agreeBox")
        var pen = find("signingMouseArea")
        settle()
        // A written name, roughly, and the dot over an i.
        var pts = [[40, 120], [60, 60], [80, 130], [100, 70], [120, 120], [150, 90], [170, 110], [200, 60],
                   [210, 130], [240, 100], [270, 95], [300, 120], [330, 70], [350, 125], [390, 90], [430, 110]]
        mousePress(pen, pts[0][0], pts[0][1])
        for (var i = 1; i < pts.length; ++i)
            mouseMove(pen, pts[i][0], pts[i][1], -1, Qt.LeftButton)
        mouseRelease(pen, pts[pts.length - 1][0], pts[pts.length - 1][1])
        mouseClick(pen, 460, 60)
        picture("8-signature")
        click("okButton")
        tryCompare(loader, "active", false)
        tryVerify(function () { return _myOrder.signature !== "" }, 5000, "signature taken")
        verify(!find("quoteOnlyBox").checked, "a signed order is no quote")
        picture("9-review-signed")
    }

    function complete() {
        click("completeButton")
        compare(state(), "Complete")
        verify(!find("noSignatureWarning").visible, "signed")
        verify(!find("noEmailWarning").visible, "the customer has an address")
        verify(find("sendToCustomerBox").visible)
        picture("10-complete")
        if (roadTools.pictures) {
            click("viewDocumentButton")
            var view = findIn(find("documentView"), "webViewPage")
            tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "document loaded")
            picture("11-complete-document")
            click("documentClose")
        }
        // A new order goes to the customer too.
        verify(find("sendToCustomerBox").checked)
        click("queueButton")
        compare(state(), "Home")
    }

    function test_wholeRoad() {
        home()
        customerDetails()
        capture()
        review()
        signature()
        complete()
        checkQueuedFile()
        checkDocument()
    }

    // ---- the road with the keyboard alone ----------------------------------
    //
    // A salesperson whose touchpad has failed: every step below is a key,
    // except drawing the signature. After each key the focus must be on a
    // named, visible control inside what is in front (the page, or the
    // dialog or list open over it), never on a page behind a dialog and
    // never on nothing.

    // What the keyboard should stay inside: the page and the toolbar, or
    // the open popup.
    property var front: null

    function popupRoot(popup) {
        return popup.contentItem.parent
    }

    function within(item, root) {
        for (var p = item; p; p = p.parent) {
            if (p === root)
                return true
        }
        return false
    }

    // The control holding the keyboard: the focused item or the nearest
    // named control around it (the text field inside a spin box counts as
    // the spin box).
    function focusedName() {
        for (var f = win.activeFocusItem; f; f = f.parent) {
            if (f.objectName !== "" && f.objectName !== "contentItem")
                return f.objectName
        }
        return ""
    }

    function checkFront(what) {
        var f = win.activeFocusItem
        verify(f, what + ": the focus is on something")
        verify(f.visible, what + ": the focus is on a visible item, not " + focusedName())
        verify(focusedName() !== "", what + ": the focused control is named")
        if (!front)
            return
        // A page shares the keyboard with the window's toolbar; a popup
        // keeps it to itself.
        var roots = Array.isArray(front) ? front : [front]
        verify(roots.some(function (r) { return within(f, r) }),
               what + ": the focus is on " + focusedName() + ", outside " + roots[0].objectName)
    }

    function expectFocus(name, what) {
        var target = find(name)
        tryVerify(function () { return win.activeFocusItem && within(win.activeFocusItem, target) }, 2000,
                  (what || name) + ": focus on " + name + ", not " + focusedName())
        checkFront(what || name)
        return target
    }

    // A key; one that leaves what is in front (to another page, or out of
    // a dialog) is checked by the step that follows it.
    function key(k, modifiers, leaving) {
        settle()
        keyClick(k, modifiers === undefined ? Qt.NoModifier : modifiers)
        settle()
        if (!leaving)
            checkFront("after key " + k)
    }

    // Tab (or Shift+Tab) until the control has the keyboard; every stop on
    // the way is checked too, so a tab order that leaves the page or
    // loops before reaching the control fails here.
    function tabTo(name, backwards) {
        var target = find(name)
        var seen = []
        for (var i = 0; i < 60; ++i) {
            if (win.activeFocusItem && within(win.activeFocusItem, target)) {
                checkFront(name)
                return target
            }
            key(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            seen.push(focusedName())
        }
        fail("Tab never reached " + name + ": " + seen.join(", "))
    }

    // A combo chosen by keys: Space opens its list on the current entry,
    // the arrows move to the wanted one and Return takes it; the keyboard
    // is back on the combo.
    function keyChoose(name, text) {
        var combo = tabTo(name)
        var i = combo.find(text)
        verify(i >= 0, text + " offered by " + name + ": " + JSON.stringify(combo.model))
        key(Qt.Key_Space)
        tryVerify(function () { return combo.popup.opened }, 3000, name + " list opened by Space")
        for (var n = 0; n < 200 && combo.highlightedIndex !== i; ++n)
            key(combo.highlightedIndex < i ? Qt.Key_Down : Qt.Key_Up)
        compare(combo.highlightedIndex, i, name + " reaches " + text + " by arrows")
        key(Qt.Key_Return)
        tryVerify(function () { return !combo.popup.visible }, 3000, name + " list closed by Return")
        compare(combo.currentText, text, name)
        expectFocus(name, name + " after choosing")
        return combo
    }

    // A button pressed with Space once Tab reached it.
    function keyPress(name, backwards, leaving) {
        tabTo(name, backwards)
        key(Qt.Key_Space, Qt.NoModifier, leaving)
    }

    // A field reached by Tab, emptied and typed into.
    function keyType(name, text) {
        var field = tabTo(name)
        key(Qt.Key_A, Qt.ControlModifier)
        typeText(text)
        return field
    }

    // The room dialog, answered by keys: it takes the keyboard on its
    // list, and Return takes the room chosen.
    function keyRoom(name) {
        var dlg = tryFind("selectRoomDialog")
        tryVerify(function () { return dlg.opened }, 3000, "room dialog open")
        front = popupRoot(dlg)
        expectFocus("roomCombo", "room dialog")
        keyChoose("roomCombo", name)
        key(Qt.Key_Return, Qt.NoModifier, true)
        tryVerify(function () { return !dlg.visible }, 3000, "room dialog closed by Return")
        front = page()
        compare(_myOrder.currentRoom, name)
    }

    // A quantity spun up with the arrow key from one to mult.
    function keySpin(name, mult) {
        var spin = tabTo(name)
        for (var k = spin.value; k < mult; ++k)
            key(Qt.Key_Up)
        compare(spin.value, mult, name)
    }

    function keyHome() {
        destroyWindow()
        createWindow()
        win.width = 1024
        win.height = 768
        // The pointer rests off the window, where the broken touchpad left
        // it: a list opening under a resting pointer highlights the row
        // beneath it, which is the pointer's doing, not the keyboard's.
        testTools.parkPointer(win)
        mouseMove(win.contentItem, -20, -20)
        compare(state(), "Home")
        front = find("homePage")
        expectFocus("newOrderButton", "Home")
        picture("k1-home")
        key(Qt.Key_Return, Qt.NoModifier, true)
        compare(state(), "Customer")
        orderID = _myOrder.orderID
        verify(orderID !== "", "the new order has an ID")
    }

    function keyCustomer() {
        front = find("customerPage")
        expectFocus("customerAddressText", "customer page")
        pageTools.setClipboard(customer.pasted)
        key(Qt.Key_V, Qt.ControlModifier)
        key(Qt.Key_Tab)
        compare(find("customerAddressText").text, customer.address)
        expectFocus("customerEmail", "Tab from the address")
        key(Qt.Key_Return, Qt.NoModifier, true)
        var popup = find("customerEmailPopup")
        tryCompare(popup, "opened", true)
        front = popupRoot(popup)
        expectFocus("customerEmailEdit", "e-mail editor")
        typeText(customer.typedEmail)
        key(Qt.Key_Return, Qt.NoModifier, true)
        tryCompare(popup, "visible", false)
        front = find("customerPage")
        expectFocus("customerEmail", "e-mail editor closed")
        compare(find("customerEmail").text, customer.email)

        keyType("customerPhone", customer.phone)
        keyPress("customerAppointmentButton", false, true)
        var dialog = find("appointmentDialog")
        tryCompare(dialog, "opened", true)
        front = popupRoot(dialog)
        expectFocus("appointmentType", "appointment dialog")
        keyChoose("appointmentType", appointment.type)
        keyPress("appointmentDate")
        var calendar = find("appointmentCalendar")
        tryCompare(calendar, "visible", true)
        // Escape puts the days away, not the dialog.
        key(Qt.Key_Escape)
        tryCompare(calendar, "visible", false)
        verify(dialog.opened, "Escape on the days leaves the dialog open")
        expectFocus("appointmentDate", "days put away")
        key(Qt.Key_Space)
        tryCompare(calendar, "visible", true)
        keyDay(calendar, appointment.year, appointment.month, appointment.day)
        tryCompare(calendar, "visible", false)
        expectFocus("appointmentDate", "day picked")
        keyChoose("appointmentTime", appointment.time)
        keyChoose("appointmentDuration", appointment.duration)
        picture("k2-appointment")
        key(Qt.Key_Return, Qt.NoModifier, true)
        tryCompare(dialog, "visible", false)
        front = find("customerPage")
        expectFocus("customerAppointmentButton", "appointment dialog closed")
        compare(find("customerAppointmentText").text, "Fitting Thu Mar 5 2:30 pm")
        // A house button reached by Tab shows the keyboard's frame.
        verify(tabTo("customerNext").visualFocus, "Next... framed for the keyboard")
        picture("k3-customer-next")
        key(Qt.Key_Space, Qt.NoModifier, true)
        compare(state(), "Capture")
    }

    // A day of the open calendar reached with the arrow keys from the day
    // it starts on, and taken with Return.
    function keyDay(calendar, year, month, day) {
        var grid = findIn(calendar, "calendarGrid")
        tryVerify(function () { return grid.activeFocus }, 2000, "the calendar takes the keyboard: " + focusedName())
        checkFront("calendar open")
        var want = new Date(year, month - 1, day)
        for (var n = 0; n < 400; ++n) {
            var at = calendar.cursorDate
            var diff = Math.round((want - new Date(at.getFullYear(), at.getMonth(), at.getDate())) / 86400000)
            if (diff === 0)
                break
            key(Math.abs(diff) >= 7 ? (diff > 0 ? Qt.Key_Down : Qt.Key_Up) : (diff > 0 ? Qt.Key_Right : Qt.Key_Left))
        }
        picture("k2-calendar")
        key(Qt.Key_Return)
    }

    function keyItem(it, shots) {
        expectFocus("widthField", "a new item")
        key(Qt.Key_A, Qt.ControlModifier)
        typeText(it.width)
        keyType("dropField", it.drop)
        keyType("fixHeightField", it.fix)
        key(Qt.Key_Tab)
        compare(item().bl_width, it.widthMm)
        compare(item().bl_drop, it.dropMm)
        compare(item().bl_fixheight, it.fixMm)
        keyChoose("controlsCombo", it.controls)
        keyChoose("measureCombo", "Recess")
        if (shots)
            picture("k4-capture-sizes")

        keyPress("productTab", true)
        expectFocus("productTab", "Product tab pressed")
        keyChoose("productCombo", it.product)
        keyChoose("supplierCombo", it.supplier)
        keyChoose("rangeCombo", it.range)
        keyChoose("colourCombo", it.colour)
        compare(find("bandCombo").currentText, it.band)
        if (it.override !== "") {
            keyChoose("bandCombo", it.override)
            compare(item().bl_bandOverride, it.override)
        }
        tryCompare(_myOrder, "blindprice", it.price.toFixed(2))
        if (shots)
            picture("k5-capture-product")

        if (it.options.length > 0 || it.defaults.length > 0) {
            keyPress("extrasTab", true)
            for (var o = 0; o < it.options.length; ++o) {
                var opt = it.options[o]
                var row = optionRow(opt.group)
                keyChoose("optionCombo" + row, opt.choice)
                if (opt.mult > 1) {
                    keySpin("optionMultiple" + row, opt.mult)
                    compare(item().getOptionGroup(opt.group).multiple, opt.mult)
                }
            }
            fuzzyCompare(item().extras_price, extrasOf(it), 0.001)
            if (shots)
                picture("k6-capture-extras")
        }
        keyPress("sizesTab", true)
    }

    function keyCapture() {
        keyRoom(items[0].room)
        keyItem(items[0], true)
        keyPress("newItemButton", true)
        compare(_myOrder.currentRoom, items[1].room)
        keyItem(items[1], false)
        keyPress("newRoomButton", true, true)
        keyRoom(items[2].room)
        keyItem(items[2], false)
        compare(orderItemsModel.count, 3)
    }

    function keyReview() {
        front = null
        keyPress("reviewButton", true, true)
        compare(state(), "Review")
        var loader = find("reviewLoader")
        tryVerify(function () { return loader.item && loader.item.objectName === "reviewPage" }, 5000, "review page")
        front = [find("reviewPage"), find("toolBar")]
        expectFocus("additionsField", "review page")
        keyType("additionsField", money.additions)
        keyType("discountField", money.discount)
        keyType("depositField", money.deposit)
        keyChoose("depositTypeCombo", money.payType)
        compare(_myOrder.paytype, money.payType)
        var parts = partsPrice()
        var total = money2(parts + Number(money.additions))
        compare(find("totalField").text, total.toFixed(2))
        var balance = money2(total - total * Number(money.discount) / 100 - Number(money.deposit))
        compare(find("balanceField").text, balance.toFixed(2))
        picture("k7-review")

        keyPress("signatureButton", true, true)
        var sig = find("signatureLoader")
        tryVerify(function () { return sig.item && sig.item.opened }, 3000, "signature page open")
        front = popupRoot(sig.item)
        expectFocus("agreeBox", "signature page")
        key(Qt.Key_Space)
        verify(find("agreeBox").checked, "agreed by Space")
        // The one step that needs a pointer.
        var pen = find("signingMouseArea")
        var pts = [[40, 120], [80, 60], [120, 120], [200, 70], [300, 110], [400, 90]]
        mousePress(pen, pts[0][0], pts[0][1])
        for (var i = 1; i < pts.length; ++i)
            mouseMove(pen, pts[i][0], pts[i][1], -1, Qt.LeftButton)
        mouseRelease(pen, pts[pts.length - 1][0], pts[pts.length - 1][1])
        // The borrowed pointer is put away again: where it rests, lists and
        // menus opening later would highlight the row beneath it.
        mouseMove(win.contentItem, -20, -20)
        keyPress("okButton", false, true)
        tryCompare(sig, "active", false)
        tryVerify(function () { return _myOrder.signature !== "" }, 5000, "signature taken")
        front = find("reviewPage")
        checkFront("signature page closed")
    }

    function keyComplete() {
        front = null
        keyPress("completeButton", true, true)
        compare(state(), "Complete")
        front = find("completePage")
        checkFront("complete page")
        verify(find("sendToCustomerBox").checked)
        keyPress("queueButton", false, true)
        compare(state(), "Home")
    }

    // The orders list, by keys: its queued row opened from the row's menu.
    function keyReopen() {
        front = find("homePage")
        expectFocus("newOrderButton", "back Home")
        keyPress("viewOrdersButton", false, true)
        compare(state(), "SavedOrders")
        front = find("ordersList")
        checkFront("orders list")
        front = [find("ordersList"), find("toolBar")]
        var menu = find("rowMenu")
        // The queued order is the one row of its list, current when the
        // list takes the keyboard; Space opens its menu.
        var list = tabTo("queuedColumnView")
        compare(list.count, 1)
        compare(list.currentIndex, 0)
        key(Qt.Key_Space, Qt.NoModifier, true)
        tryVerify(function () { return menu.opened }, 3000, "row menu opened by Space")
        front = popupRoot(menu)
        expectFocus("menuOpen", "row menu")
        compare(find("menuOpen").text, "Open - Fitting ")
        key(Qt.Key_Return, Qt.NoModifier, true)
        tryVerify(function () { return state() === "Customer" }, 5000, "reopened on the customer page")
        front = find("customerPage")
        expectFocus("customerAddressText", "reopened order")
        compare(_myOrder.orderID, orderID)
        compare(find("customerAddressText").text, customer.address)
        verify(testTools.exists(testTools.ordersFolder() + orderID), "back in progress")
        verify(!testTools.exists(testTools.ordersFolder() + "post/" + orderID), "no longer queued")
    }

    function test_keyboardRoad() {
        keyHome()
        keyCustomer()
        keyCapture()
        keyReview()
        keyComplete()
        checkQueuedFile()
        checkDocument()
        keyReopen()
        destroyWindow()
    }

    // ---- what the road left behind ----------------------------------------

    property var queued: null

    function checkQueuedFile() {
        var path = testTools.ordersFolder() + "post/" + orderID
        verify(testTools.exists(path), "queued as " + path)
        verify(!testTools.exists(testTools.ordersFolder() + orderID), "no longer in progress")
        var doc = roadTools.readJson(path)
        verify(doc.error === undefined, doc.error)
        queued = doc

        compare(doc.orderID, orderID)
        compare(doc.custName, customer.name)
        compare(doc.custAddr, customer.address)
        compare(doc.custPcode, customer.postcode)
        compare(doc.custEmail, customer.email)
        compare(doc.custPhone, customer.phone)
        compare(doc.apType, appointment.type)
        compare(doc.apmins, appointment.minutes)
        compare(doc.apmnt.substring(0, 16), "2026-03-05T14:30")
        compare(doc.toCust, true)
        compare(doc.confirm, true)
        compare(doc.agreeChk, true)

        compare(doc.items.length, items.length)
        for (var i = 0; i < items.length; ++i) {
            var it = items[i]
            var got = doc.items[i]
            var what = "item " + (i + 1) + " "
            compare(got.room, it.room, what + "room")
            compare(got.width, it.widthMm, what + "width")
            compare(got.drop, it.dropMm, what + "drop")
            compare(got.fixheight, it.fixMm, what + "fixing height")
            compare(got.inches, false, what + "in millimetres")
            compare(got.controls, it.controls, what + "controls")
            compare(got.measureType, "Recess", what + "measure type")
            compare(got.product, it.product, what + "product")
            compare(got.supplier, it.supplier, what + "supplier")
            compare(got.range, it.range, what + "range")
            compare(got.color, it.colour, what + "colour")
            compare(got.band, it.band, what + "band")
            compare(got.bandOverride === undefined ? "" : got.bandOverride, it.override, what + "band override")
            compare(got.item_price, it.price.toFixed(2), what + "price")
            compare(got.extras_price, extrasOf(it).toFixed(2), what + "extras")
            compare(got.excl === true, false, what + "included")
            var chosen = it.defaults.concat(it.options)
            for (var o = 0; o < chosen.length; ++o) {
                var want = chosen[o]
                var stored = (got.options || []).filter(function (g) { return g.group === want.group })
                compare(stored.length, 1, what + want.group)
                compare(stored[0].description, want.choice, what + want.group)
                compare(Number(stored[0].price || 0), want.price, what + want.group + " price")
                compare(Number(stored[0].mult || 1), want.mult || 1, what + want.group + " multiple")
            }
        }

        var parts = partsPrice()
        var total = money2(parts + Number(money.additions))
        var balance = money2(total - total * Number(money.discount) / 100 - Number(money.deposit))
        compare(Number(doc.partsPrice), parts)
        compare(Number(doc.fitting), Number(money.additions))
        compare(Number(doc.discount), Number(money.discount))
        compare(Number(doc.deposit), Number(money.deposit))
        compare(doc.paytype, money.payType)
        compare(Number(doc.finalPrice), balance)
        compare(reviewFixture.imageOf(doc.sig), "png 240x80 blue")
    }

    // The customer document of the queued order, as the posting builds it.
    function checkDocument() {
        verify(_myOrder.loadOrder(orderID, 3, false), "queued order opened")
        var html = _myOrder.documentHTML(0)
        var text = pageTools.htmlText(html)
        // Default extras are left out of the document (the order's choice
        // of extras shown); the chosen ones are listed under their item.
        var expected = ["1. Lounge, Roller, Alpha, White\n  Control: Chain Left\n  Chain: Metal Chain\n  Finish: Gloss (x 3)\n",
                        "2. Lounge, Vertical 127, Louvre, Grey\n  Control: Chain Right\n",
                        "3. Kitchen, Roller, Epsilon, Rose\n  Control: Chain Left\n",
                        "Fitting date: Thu Mar 05 02:30 pm\n"]
        var parts = partsPrice()
        var total = money2(parts + Number(money.additions))
        var price = money2(total - total * Number(money.discount) / 100)
        var balance = money2(price - Number(money.deposit))
        expected.push("Total:\n£" + total.toFixed(2) + "\n",
                      "Less " + money.discount + "% discount:\n£" + money2(total - price).toFixed(2) + "\n",
                      "Total Payable:\n£" + price.toFixed(2) + "\n",
                      "Deposit paid (" + money.payType + "):\n£" + Number(money.deposit).toFixed(2) + "\n",
                      "Balance Due:\n£" + balance.toFixed(2) + "\n",
                      "I have read and agree to the terms.: Yes\n")
        for (var i = 0; i < expected.length; ++i)
            verify(text.indexOf(expected[i]) >= 0, JSON.stringify(expected[i]) + " in " + text)
        verify(text.indexOf("Brackets") < 0, "no default extras: " + text)
        verify(html.indexOf("src=\"" + queued.sig + "\"") >= 0, "the signature image is in the document")
        _myOrder.clear()
    }
}
