import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The complete page in the window over a saved order of the fixture
// catalogue: its documents, warnings, document choices, partner boxes,
// the account's lists and the priority, and "Queue For Sending" into
// post/ (also for an unchanged order, and staying on the page when the
// save fails).
WindowCase {
    name: "CompletePage"

    property var order: _myOrder
    readonly property string orderId: "260302-anna-7"
    readonly property var pageKeys: ["list1_sl", "list2_sl", "list1lbl_s", "list2lbl_s", "ediRemote", "order_s",
                                     "orderR_s", "orderQ_s"]

    function initTestCase() {
        verify(pageTools.installCatalogue())
        verify(pageTools.copyFixture("documents/quote.m", testTools.dataFolder() + "/VelaCfg/quote.m"))
        verify(pageTools.copyFixture("worksheet/job.m", testTools.dataFolder() + "/VelaCfg/job.m"))
    }

    function init() {
        freshSettings(true)
        for (var i = 0; i < pageKeys.length; ++i)
            localSettings.remove(pageKeys[i])
        testTools.setClock("2026-03-02T14:00:00")
        var folders = ["", "post/", "posted/", "b/"]
        for (var f = 0; f < folders.length; ++f)
            pageTools.removePath(testTools.ordersFolder() + folders[f] + orderId)
        pageTools.removePath(testTools.dataFolder() + "/partner_suppliers.ini")
        pageTools.removePath(testTools.dataFolder() + "/jo@example.com_tags.ini")
        _myOrder.clear(true)
    }

    function cleanup() {
        destroyWindow()
    }

    // The fixture order, changed by `edit` before it is saved, opened as
    // the orders list opens one, and the complete page entered from the
    // customer page's toolbar.
    function openComplete(edit) {
        verify(pageTools.copyFixture("orders/complete_order.json", testTools.ordersFolder() + orderId))
        if (edit) {
            var doc = pageTools.readOrder(testTools.ordersFolder() + orderId)
            edit(doc)
            verify(pageTools.writeOrder(testTools.ordersFolder() + orderId, doc))
        }
        createWindow()
        verify(order.loadOrder(orderId, 2, false))
        win.mainPage.state = "Customer"
        click("completeButton")
        compare(state(), "Complete")
        var page = find("completePage")
        verify(page.visible)
        // Focus lands on the page's first control.
        var first = find("viewDocumentButton")
        tryVerify(function () { return first.activeFocus }, 2000, "focus on the first control")
        return page
    }

    function rootFile() {
        return pageTools.readOrder(testTools.ordersFolder() + orderId)
    }

    function postFile() {
        return pageTools.readOrder(testTools.ordersFolder() + "post/" + orderId)
    }

    function chooseByKeys(name, text) {
        var combo = find(name)
        combo.forceActiveFocus()
        var target = combo.find(text)
        verify(target >= 0, text + " offered by " + name)
        var guard = 0
        while (combo.currentIndex !== target && guard++ < 50)
            keyClick(combo.currentIndex < target ? Qt.Key_Down : Qt.Key_Up)
        compare(combo.currentText, text)
    }

    function test_focusStartsOnTheFirstButton() {
        openComplete()
        tryVerify(function () { return find("viewDocumentButton").activeFocus }, 2000)
    }

    function test_documentView() {
        openComplete()
        var overlay = find("documentOverlay")
        var view = find("documentView")
        click("viewDocumentButton")
        verify(overlay.visible)
        compare(view.orderOrWs, 0)
        compare(view.orderID, orderId)
        compare(view.orderState, 2)
        var text = pageTools.htmlText(view.html)
        verify(text.indexOf("Mrs Ann Jones") >= 0, text)
        verify(text.indexOf("150.00") >= 0, text)
        verify(findIn(view, "printButton").visible, "the document can be opened for printing")
        verify(find("documentClose").activeFocus)
        keyClick(Qt.Key_Escape)
        verify(!overlay.visible)

        click("viewWorksheetButton")
        verify(overlay.visible)
        compare(view.orderOrWs, 1)
        verify(pageTools.htmlText(view.html).indexOf("Kitchen") >= 0)
        click("documentClose")
        verify(!overlay.visible)
    }

    function test_kindWord_data() {
        return [
            { tag: "order", confirm: true, pif: false, words: {}, kind: "Order" },
            { tag: "quote", confirm: false, pif: false, words: {}, kind: "Quote" },
            { tag: "receipt", confirm: true, pif: true, words: {}, kind: "Receipt" },
            { tag: "account's word", confirm: true, pif: false, words: { order_s: "Job" }, kind: "Job" }
        ]
    }
    function test_kindWord(row) {
        for (var k in row.words)
            localSettings.setValue(k, row.words[k])
        openComplete(function (doc) {
            doc.confirm = row.confirm
            doc.props = { pif: row.pif }
        })
        compare(find("viewDocumentButton").text, "View\n" + row.kind)
        compare(find("sendToCustomerBox").text, "Send " + row.kind + " to customer")
    }

    function test_warnings() {
        openComplete(function (doc) {
            delete doc.custEmail
        })
        var sig = find("noSignatureWarning")
        verify(sig.visible)
        compare(sig.text, "Warning: There is no signature for this Order")
        var mail = find("noEmailWarning")
        verify(mail.visible)
        compare(mail.text, "Warning: No customer email address.\nOrder cannot be emailed to customer")
        verify(!find("sendToCustomerBox").visible)
        // The address is added on the customer page.
        mouseClick(mail)
        compare(state(), "Customer")
    }

    function test_noWarningsForASignedOrderWithAnAddress() {
        openComplete(function (doc) {
            doc.sig = "data:image/png;base64,iVBORw0KGgo="
        })
        verify(!find("noSignatureWarning").visible)
        verify(!find("noEmailWarning").visible)
        verify(find("sendToCustomerBox").visible)
        verify(find("sendToCustomerBox").checked)
    }

    function test_documentBoxesExcludeEachOther() {
        openComplete()
        var perItem = find("perItemPriceBox")
        var discounts = find("itemDiscountBox")
        var hide = find("hideDiscountBox")
        verify(!discounts.visible)
        click("perItemPriceBox")
        compare(order.perItemPrice, true)
        verify(discounts.visible)
        verify(!hide.enabled, "a hidden discount contradicts the prices per item")
        click("itemDiscountBox")
        compare(order.perItemDiscShow, true)
        click("perItemPriceBox")
        compare(order.perItemPrice, false)
        verify(hide.enabled)
        click("hideDiscountBox")
        compare(order.hideDiscount, true)
        verify(!perItem.enabled)
        chooseByKeys("extrasVisibility", "Show All Extras")
        compare(order.hideExtra, 2)
        verify(order.changed)
    }

    function test_pickListsHoldQueueing() {
        localSettings.setValue("list1_sl", "North,South")
        localSettings.setValue("list1lbl_s", "Area")
        localSettings.setValue("list2_sl", ["Van A", "Van B"])
        openComplete()
        var queue = find("queueButton")
        verify(find("completeList1").visible)
        verify(find("completeList2").visible)
        verify(!queue.enabled)
        chooseByKeys("completeList1", "South")
        // Saved at once.
        compare(rootFile().props.list1sel_s, "South")
        verify(!queue.enabled, "the second list still waits")
        chooseByKeys("completeList2", "Van B")
        compare(rootFile().props.list2sel_s, "Van B")
        verify(queue.enabled)
        click("queueButton")
        compare(state(), "Home")
        compare(postFile().props.list2sel_s, "Van B")
    }

    function test_storedPickListChoicesAreSelected() {
        localSettings.setValue("list1_sl", "North,South")
        openComplete(function (doc) {
            doc.props = { list1sel_s: "North" }
        })
        compare(find("completeList1").currentText, "North")
        verify(find("queueButton").enabled)
        verify(!find("completeList2").visible)
    }

    function test_priority_data() {
        return [
            { tag: "exporter's system", remote: "Blindata", shown: true },
            { tag: "any case", remote: "BLINDATA test", shown: true },
            { tag: "another system", remote: "Acme", shown: false },
            { tag: "none", remote: "", shown: false }
        ]
    }
    function test_priority(row) {
        localSettings.setValue("ediRemote", row.remote)
        openComplete()
        var combo = find("priorityCombo")
        compare(combo.visible, row.shown)
        if (!row.shown)
            return
        compare(combo.currentText, "Standard")
        chooseByKeys("priorityCombo", "Same day")
        compare(rootFile().props.delType_s, "Same day")
    }

    function test_queueUnchangedOrder() {
        openComplete()
        verify(!order.changed)
        click("queueButton")
        compare(state(), "Home")
        compare(order.orderID, "")
        verify(!testTools.exists(testTools.ordersFolder() + orderId), "gone from the orders in progress")
        var posted = postFile()
        compare(posted.orderID, orderId)
        compare(posted.date, "2026-03-02 14:00:00")
        compare(posted.toCust, true)
        compare(posted.custName, "Mrs Ann Jones")
        verify(posted.partnerQuoteRequested === undefined)
    }

    function test_sendBoxDecidesTheCustomerMail() {
        openComplete()
        click("sendToCustomerBox")
        click("queueButton")
        compare(state(), "Home")
        compare(postFile().toCust, false)
    }

    function test_partnerRequestRemovedWithoutPartnerRows() {
        openComplete(function (doc) {
            doc.partnerQuoteRequested = 1
        })
        verify(!find("partnerQuoteBox").visible)
        click("queueButton")
        compare(state(), "Home")
        verify(postFile().partnerQuoteRequested === undefined, JSON.stringify(postFile()))
    }

    function test_partnerRows_data() {
        return [
            { tag: "nothing asked", quote: false, order: false, stored: 0 },
            { tag: "quote", quote: true, order: false, stored: 1 },
            { tag: "order", quote: false, order: true, stored: 2 },
            { tag: "order after quote", quote: true, order: true, stored: 2 }
        ]
    }
    function test_partnerRows(row) {
        verify(testTools.writeFile(testTools.dataFolder() + "/partner_suppliers.ini",
                                   "[General]\nquotables=Roller, <i>roller</i> blinds\n"))
        verify(testTools.writeFile(testTools.dataFolder() + "/jo@example.com_tags.ini",
                                   "[General]\nquick_partner_orders=boolean:::true\n"))
        openComplete()
        var quote = find("partnerQuoteBox")
        var partnerOrder = find("partnerOrderBox")
        verify(quote.visible)
        verify(partnerOrder.visible)
        // A name from partner data is shown as it is, never as markup.
        compare(quote.contentItem.textFormat, Text.PlainText)
        compare(quote.contentItem.text, "You can save money on these <i>roller</i> blinds.\nRequest a quote from Vela Partners.")
        compare(partnerOrder.contentItem.text, "Order these <i>roller</i> blinds\nusing my Vela Partner buying rates.")
        if (row.quote)
            click("partnerQuoteBox")
        if (row.order)
            click("partnerOrderBox")
        compare(quote.checked, row.quote && !row.order)
        compare(partnerOrder.checked, row.order)
        click("queueButton")
        compare(state(), "Home")
        compare(postFile().partnerQuoteRequested, row.stored)
    }

    function test_partnerOrderBoxOnlyWhenOffered() {
        verify(testTools.writeFile(testTools.dataFolder() + "/partner_suppliers.ini",
                                   "[General]\nquotables=Roller, roller blinds\n"))
        openComplete()
        verify(find("partnerQuoteBox").visible)
        verify(!find("partnerOrderBox").visible)
    }

    function test_failedQueueKeepsThePage() {
        openComplete()
        // A folder where the queued file belongs: the save cannot write it.
        verify(pageTools.makeFolder(testTools.ordersFolder() + "post/" + orderId))
        click("queueButton")
        tryCompare(find("errorPopup"), "visible", true)
        verify(find("errorPopupText").text.indexOf("could not be queued") >= 0)
        compare(state(), "Complete")
        compare(order.orderID, orderId)
        verify(find("completePage").visible)
        find("errorPopup").close()

        verify(pageTools.removePath(testTools.ordersFolder() + "post/" + orderId))
        click("queueButton")
        compare(state(), "Home")
        compare(postFile().orderID, orderId)
    }
}
