import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// A window test over the review page: an order made of items priced over
// the catalogue fixture, then the page opened from the toolbar as a user
// opens it.
WindowCase {
    id: rc

    property var page: null

    // Settings the review page reads, cleared before each window.
    function freshReviewSettings() {
        freshSettings(true)
        var keys = ["margins_b", "vr_b", "maxd_d", "prodSort_b", "additional_s", "cconf_s", "terms_s",
                    "agreechk_s", "revSortOrd", "payments_sl", "fit_d", "qprc_b"]
        for (var i = 0; i < keys.length; ++i)
            localSettings.remove(keys[i])
        localSettings.setValue("revDet_b", true)
    }

    // A new order in the window; items: [room, product, supplier, range,
    // colour, width, drop, options, multiple].
    function makeOrder(items) {
        if (!win)
            createWindow()
        _myOrder.newOrder()
        verify(reviewFixture.installCatalogue(), "catalogue fixture")
        for (var i = 0; i < items.length; ++i) {
            var it = items[i]
            verify(reviewFixture.addItem(it[0], it[1], it[2], it[3], it[4], it[5], it[6], it[7] || {}, it[8] || 1),
                   "item " + i)
        }
        verify(_myOrder.saveOrder(), "order saved")
        return _myOrder.orderID
    }

    // One hand-priced item: the money of the worked examples.
    function makePricedOrder(price) {
        makeOrder([["Lounge", "Allusion", "Acme Blinds", "Flow", "White", 1200, 1500]])
        _myOrder.manualBlindPrice(String(price))
        _myOrder.saveOrder()
    }

    // Measured in this order: A, B, C. By room B, A, C; by product B, C,
    // A; by supplier A, C, B.
    function threeItems() {
        return [["Lounge", "Vertical 127", "Acme Blinds", "Louvre", "White", 1800, 1400],
                ["Kitchen", "Roller", "blindco", "Epsilon", "Rose", 1600, 2000, { Chain: "Metal Chain" }, 2],
                ["Lounge", "Roller", "Acme Blinds", "Alpha", "White", 1200, 1500, { Brackets: "Ceiling" }]]
    }

    // As the window case's, for lists whose content starts above 0 (the
    // review list's money sits in its header).
    function reveal(item) {
        for (var p = item.parent; p; p = p.parent) {
            if (p.contentY === undefined || p.contentItem === undefined || p.flick === undefined)
                continue
            var pos = item.mapToItem(p.contentItem, 0, 0)
            var low = p.originY
            var high = Math.max(low, p.originY + p.contentHeight - p.height)
            if (pos.y < p.contentY || pos.y + item.height > p.contentY + p.height)
                p.contentY = Math.max(low, Math.min(pos.y - 20, high))
        }
    }

    function openReview() {
        click("reviewButton")
        compare(state(), "Review")
        var loader = find("reviewLoader")
        tryVerify(function () { return loader.item && loader.item.objectName === "reviewPage" }, 5000, "review page")
        page = loader.item
        waitForRendering(page, 5000)
        return page
    }

    function leaveReview(toState) {
        click(toState === "Home" ? "homeButton" : "customerButton")
    }

    // Types into a field as a user does: a click, select all, the keys.
    function retype(name, text) {
        var f = find(name)
        reveal(f)
        mouseClick(f)
        tryVerify(function () { return f.activeFocus }, 2000, name + " focused")
        f.selectAll()
        keyClick(Qt.Key_Delete)
        typeText(text)
        return f
    }

    // Shown to the user: visible, and not kept as an empty place.
    function shown(name) {
        var o = find(name)
        return o.visible && o.opacity > 0
    }

    function fieldText(name) {
        return find(name).text
    }

    // Row i of the list, scrolled into view. Rows out of view are made
    // afresh, so a row is asked for where it is used.
    function rowAt(i) {
        var list = find("reviewList")
        list.positionViewAtIndex(i, 2) // ListView.Contain
        var d = list.itemAtIndex(i)
        verify(d, "row " + i)
        return d
    }

    function rowCount() {
        return find("reviewList").count
    }
}
