import QtQuick 2.15
import QtTest 1.15
import "../reviewcase"

// The items of the review page over the catalogue fixture: their rows and
// margins, the include boxes, the sort, and what leaving the page writes.
//
// The three items (measured in this order):
//   A Lounge, Vertical 127 1800 x 1400: grid V1 45.00 at no markup or VAT,
//     so no margin;
//   B Kitchen, Roller blindco Epsilon 1600 x 2000, twice: grid B trade
//     102.00, 100% markup 204.00, with VAT 244.80; brackets 9.20 and a
//     metal chain 10.00 each;
//   C Lounge, Roller Acme Alpha 1200 x 1500: grid A 62.50 less 10% = 56.25,
//     50% markup 84.375, with VAT 101.25 rounded to 101.99, margin 28.13;
//     brackets 8.40.
// Parts 45.00 + 2 x 264.00 + 110.39 = 683.39; trade 305.25 for the items
// and 46.80 for the options (sold at trade).
ReviewCase {
    name: "ReviewItems"

    function init() {
        freshReviewSettings()
    }

    function cleanup() {
        // A folder a test stood in the order file's way goes with the test.
        if (_myOrder.orderID !== "")
            reviewFixture.removeFolder(reviewFixture.orderFilePath())
        destroyWindow()
        page = null
    }

    function titles() {
        var out = []
        for (var i = 0; i < rowCount(); ++i)
            out.push(findIn(rowAt(i), "itemTitle").text)
        return out
    }

    function detailRows(item) {
        var out = []
        var stack = [item]
        while (stack.length) {
            var o = stack.shift()
            for (var i = 0; i < o.children.length; ++i) {
                var c = o.children[i]
                if (c.objectName === "detailRow")
                    out.push(c)
                else
                    stack.push(c)
            }
        }
        return out
    }

    function cellsOf(row) {
        var names = ["rowDescription", "rowRrp", "rowDiscount", "rowMargin", "rowPrice"]
        var out = []
        for (var i = 0; i < names.length; ++i) {
            var cell = findIn(row, names[i])
            out.push(cell.visible ? cell.text : "-")
        }
        return out
    }

    function test_rowsAndTitles() {
        localSettings.setValue("margins_b", true)
        makeOrder(threeItems())
        openReview()
        // Room first (Kitchen before Lounge), measure order within a room.
        compare(titles(), ["Kitchen #1 x 2", "Lounge #1", "Lounge #2"])
        compare(findIn(rowAt(0), "itemTotal").text, "528.00")
        compare(findIn(rowAt(1), "itemTotal").text, "45.00")
        compare(findIn(rowAt(2), "itemTotal").text, "110.39")
        compare(findIn(rowAt(2), "itemNumber").text, "3")

        var b = detailRows(rowAt(0))
        compare(cellsOf(b[0]), ["Roller, blindco, Epsilon, Rose", "489.60", "", "204.00", "489.60"])
        compare(cellsOf(b[1]), ["Control: Chain Left", "", "", "", ""])
        compare(cellsOf(b[2]), ["Brackets : Ceiling", "18.40", "", "", "18.40"])
        compare(cellsOf(b[3]), ["Chain : Metal Chain", "20.00", "", "", "20.00"])
        var c = detailRows(rowAt(2))
        compare(cellsOf(c[0]), ["Roller, Acme Blinds, Alpha, White", "101.99", "", "28.13", "101.99"])

        compare(fieldText("totalField"), "683.39")
        verify(find("headMargin").visible)
        // Without details only the descriptions are shown.
        click("detailsBox")
        compare(cellsOf(detailRows(rowAt(0))[0]), ["Roller, blindco, Epsilon, Rose", "-", "-", "-", "-"])
        verify(!findIn(rowAt(0), "itemTotal").visible)
    }

    function test_marginsHiddenByDefault() {
        makeOrder(threeItems())
        openReview()
        verify(!find("marginRow").visible)
        verify(!find("headMargin").visible)
        compare(cellsOf(detailRows(rowAt(0))[0]), ["Roller, blindco, Epsilon, Rose", "489.60", "", "-", "489.60"])
    }

    // Trade 352.05 in all; a business that is not VAT registered pays
    // 422.46 for it.
    function test_totalMargin_data() {
        return [
            { tag: "not VAT registered", reg: false, margin: "260.93", pct: "(61.76%)" },
            { tag: "VAT registered", reg: true, margin: "331.34", pct: "(94.12%)" }
        ]
    }
    function test_totalMargin(d) {
        localSettings.setValue("margins_b", true)
        localSettings.setValue("vr_b", d.reg)
        makeOrder(threeItems())
        openReview()
        verify(find("marginRow").visible)
        compare(find("marginValue").text, d.margin)
        compare(find("marginPercent").text, d.pct)
        compare(find("marginHelp").info, "An estimate of your margin.\nOnly prices calculated from price tables will show margins.\nThe margin is the profit minus your trade price, accounting for if you're VAT registered.")
    }

    function test_marginFollowsTheDiscount() {
        localSettings.setValue("margins_b", true)
        localSettings.setValue("vr_b", true)
        makeOrder(threeItems())
        openReview()
        // 683.39 less 10% = 615.05; less 352.05
        retype("discountField", "10")
        compare(find("marginValue").text, "263.00")
    }

    function test_noMarginWithoutTradeCosts() {
        localSettings.setValue("margins_b", true)
        makePricedOrder(300)
        openReview()
        verify(!find("marginRow").visible)
    }

    // Vertical 127 at 1800 x 1400 sells at its trade price, 45.00. A VAT
    // registered business reclaims the VAT on it and makes nothing; one
    // that is not pays 54.00 for it and loses 9.00.
    function test_marginRowAtCost_data() {
        return [
            { tag: "at cost: no margin row", reg: true, shown: false },
            { tag: "below cost: the loss shown", reg: false, shown: true, margin: "-9.00", pct: "(-16.67%)" }
        ]
    }
    function test_marginRowAtCost(d) {
        localSettings.setValue("margins_b", true)
        localSettings.setValue("vr_b", d.reg)
        makeOrder([["Lounge", "Vertical 127", "Acme Blinds", "Louvre", "White", 1800, 1400]])
        openReview()
        compare(fieldText("totalField"), "45.00")
        compare(find("marginRow").visible, d.shown)
        if (!d.shown)
            return
        compare(find("marginValue").text, d.margin)
        compare(find("marginPercent").text, d.pct)
    }

    function test_includeBoxLeavesTheItemOut() {
        makeOrder(threeItems())
        openReview()
        var kitchen = rowAt(0)
        var box = findIn(kitchen, "includeBox")
        verify(box.checked)
        mouseClick(box)
        verify(!box.checked)
        verify(!box.enabled, "waits for the sum")
        verify(kitchen.item.bl_exclude)
        verify(kitchen.excluded)
        compare(String(findIn(kitchen, "itemTitle").color), "#939598", "greyed")
        verify(!findIn(rowAt(1), "includeBox").enabled, "every box waits")
        tryVerify(function () { return findIn(rowAt(0), "includeBox").enabled }, 2000, "enabled after the sum")
        compare(fieldText("totalField"), "155.39")
        compare(fieldText("balanceField"), "155.39")
        // The row keeps its place and its rows.
        compare(titles(), ["Kitchen #1 x 2", "Lounge #1", "Lounge #2"])
        compare(detailRows(rowAt(0)).length, 5)

        mouseClick(findIn(rowAt(0), "includeBox"))
        tryVerify(function () { return findIn(rowAt(0), "includeBox").enabled }, 2000)
        compare(fieldText("totalField"), "683.39")
        verify(!rowAt(0).excluded)
    }

    function test_includeLeftOutIsSaved() {
        makeOrder(threeItems())
        openReview()
        mouseClick(findIn(rowAt(0), "includeBox"))
        // Leaving at once still counts the change.
        leaveReview()
        compare(state(), "Customer")
        var doc = reviewFixture.orderFile()
        compare(doc.partsPrice, "155.39")
        compare(doc.finalPrice, "155.39")
        compare(doc.items[1].excl, true)
    }

    function test_warningsButton() {
        makeOrder([["Lounge", "Roller", "blindco", "Delta", "Linen", 1000, 2100],
                   ["Lounge", "Roller", "Acme Blinds", "Alpha", "White", 1200, 1500]])
        // The last item made is the one being edited: no control type is
        // a failing warning.
        _myOrder.getVelaOrderItem().bl_controls = ""
        _myOrder.processOrderItem(true)
        openReview()
        var first = findIn(rowAt(0), "warningsButton")
        verify(first.visible)
        var warnings0 = orderItemsModel.get(0).m_warnings
        var warnings1 = orderItemsModel.get(1).m_warnings
        verify(!Utils.anyFailWarnings(warnings0), JSON.stringify(warnings0))
        verify(Utils.anyFailWarnings(warnings1), JSON.stringify(warnings1))
        compare(first.text, "\uf071 " + warnings0.length)
        compare(first.Accessible.description, warnings0.join("\n"))
        compare(String(first.contentItem.color), "#fdb72e")
        var second = findIn(rowAt(1), "warningsButton")
        verify(second.visible)
        compare(String(second.contentItem.color), "#ff0000")
        mouseClick(second)
        var tip = findIn(second, "warningsTip")
        tryCompare(tip, "visible", true)
        compare(tip.contentItem.text, warnings1.join("\n"))
    }

    function test_sort_data() {
        return [
            { tag: "Room", name: "Room", role: "room", titles: ["Kitchen #1 x 2", "Lounge #1", "Lounge #2"] },
            { tag: "Measure order", name: "Measure order", role: "", titles: ["Lounge #1", "Kitchen #1 x 2", "Lounge #2"] },
            { tag: "Product", name: "Product", role: "bl_product", titles: ["Kitchen #1 x 2", "Lounge #2", "Lounge #1"] },
            { tag: "Supplier/Fabric", name: "Supplier/Fabric", role: "bl_supplier", titles: ["Lounge #1", "Lounge #2", "Kitchen #1 x 2"] }
        ]
    }
    function test_sort(d) {
        localSettings.setValue("revSortOrd", "Measure order")
        makeOrder(threeItems())
        openReview()
        var combo = find("sortCombo")
        compare(combo.currentText, "Measure order")
        combo.currentIndex = combo.find(d.name)
        combo.activated(combo.currentIndex)
        compare(titles(), d.titles)
        compare(localSettings.value("revSortOrd"), d.name)
        compare(_myOrder.properties.sortBy, d.role)
        verify(!find("applyWorksheetBox").checked, "the worksheet keeps its own sort")
        click("applyWorksheetBox")
        leaveReview()
        var props = reviewFixture.orderFile().props
        compare(props.sortBy, d.role)
        compare(props.sortWsBy, d.role)
    }

    function test_sortOpensAsStored() {
        localSettings.setValue("revSortOrd", "Supplier/Fabric")
        makeOrder(threeItems())
        openReview()
        compare(find("sortCombo").currentText, "Supplier/Fabric")
        compare(titles(), ["Lounge #1", "Lounge #2", "Kitchen #1 x 2"])
    }

    function test_worksheetSortOnLeaving_data() {
        return [
            { tag: "applied", stored: { sortBy: "bl_product", sortWsBy: "bl_product" }, prodSort: false, untick: false,
              want: { sortBy: "bl_product", sortWsBy: "bl_product" } },
            { tag: "unticked", stored: { sortBy: "bl_product", sortWsBy: "bl_product" }, prodSort: false, untick: true,
              want: { sortBy: "bl_product" } },
            { tag: "product sort of the documents", stored: { sortBy: "bl_product", sortWsBy: "room" }, prodSort: true,
              untick: false, want: {} }
        ]
    }
    function test_worksheetSortOnLeaving(d) {
        localSettings.setValue("prodSort_b", d.prodSort)
        makeOrder(threeItems())
        _myOrder.properties = d.stored
        openReview()
        compare(find("applyWorksheetBox").checked, d.stored.sortWsBy === d.stored.sortBy)
        if (d.untick)
            click("applyWorksheetBox")
        leaveReview()
        var props = reviewFixture.orderFile().props || {}
        compare(props.sortBy, d.want.sortBy)
        compare(props.sortWsBy, d.want.sortWsBy)
    }

    function test_leavingWritesTheOrderFile() {
        makePricedOrder(1000)
        var before = reviewFixture.orderFile()
        compare(before.confirm, false)
        openReview()
        retype("additionsField", "100")
        retype("discountField", "10")
        retype("depositField", "90")
        leaveReview()
        compare(state(), "Customer")
        var doc = reviewFixture.orderFile()
        compare(Number(doc.fitting), 100)
        compare(doc.discount, "10")
        compare(doc.deposit, "90.00")
        compare(doc.finalPrice, "900.00")
        compare(doc.confirm, true, "a deposit confirms the order")
        // Opened again, the order lists the deposit as its first payment,
        // as the payments dialog shows it.
        var id = _myOrder.orderID
        verify(_myOrder.loadOrder(id, 2, false))
        compare(_myOrder.totalPayments(), 90)
        compare(_myOrder.json.payments[0].a, "90.00")
    }

    function test_quoteStaysAQuote() {
        makePricedOrder(1000)
        openReview()
        retype("additionsField", "50")
        leaveReview()
        var doc = reviewFixture.orderFile()
        compare(doc.confirm, false)
        compare(Number(doc.fitting), 50)
        compare(doc.finalPrice, "1050.00")
    }

    function test_failedSaveKeepsThePage() {
        makePricedOrder(1000)
        openReview()
        retype("depositField", "25")
        // A folder where the order file goes: the save cannot replace it.
        var path = reviewFixture.orderFilePath()
        verify(reviewFixture.removeFile(path))
        verify(reviewFixture.makeFolder(path))
        var reviewPage = page
        leaveReview()
        wait(50)
        tryCompare(win.mainPage, "state", "Review")
        compare(find("reviewLoader").item, reviewPage, "the same page, as it was")
        compare(fieldText("depositField"), "25.00")
        var popup = find("errorPopup")
        tryCompare(popup, "opened", true)
        verify(find("errorPopupText").text.indexOf("could not be saved") >= 0)
        verify(find("reviewButton").selected)

        // Once the way is clear the page is left and the order saved.
        verify(reviewFixture.removeFolder(path))
        popup.close()
        leaveReview()
        compare(state(), "Customer")
        compare(reviewFixture.orderFile().deposit, "25.00")
    }

    function test_failedSaveKeepsThePageOnHome() {
        makePricedOrder(1000)
        openReview()
        retype("additionsField", "60")
        var path = reviewFixture.orderFilePath()
        verify(reviewFixture.removeFile(path))
        verify(reviewFixture.makeFolder(path))
        leaveReview("Home")
        wait(50)
        tryCompare(win.mainPage, "state", "Review")
        compare(_myOrder.fittingCost, 60, "the order is not cleared")
        verify(reviewFixture.removeFolder(path))
        leaveReview("Home")
        compare(state(), "Home")
    }
}
