import QtQuick 2.15
import QtTest 1.15
import "qrc:/CustomStyles" 1.0

// The lists of the orders page over saved orders in every state: columns,
// day groups with today's heading, the rows, the information popup, search
// and sort.
OrdersCase {
    name: "OrdersLists"

    readonly property var backupOrder: ({ id: "B-1", custAddress: "Bea Backup\n11 Copy Cl", date: "2036-12-01T12:00:00" })

    function initTestCase() {
        prepareAccount()
        orderMaker.reset()
        // The inbox: two visits today and one tomorrow, one from Bob.
        make(1, { id: "IN-1", custAddress: "Ivy Inn\n1 Inbox Rd", apmnt: "2036-12-17T14:00:00", apType: "Fitting",
                  confirmed: true, xfrom: "bob", custPhone: "01632 960001" })
        make(1, { id: "IN-2", custAddress: "Ian Early\n2 Inbox Rd", apmnt: "2036-12-17T09:00:00", apType: "Survey",
                  apmins: 90 })
        make(1, { id: "IN-3", custAddress: "Isla Later\n3 Inbox Rd", apmnt: "2036-12-18T11:00:00" })
        // In progress: yesterday's visit and an order without one.
        make(2, { id: "P-1", custAddress: "Pat Past\n4 Progress St", apmnt: "2036-12-16T10:00:00", confirmed: true })
        make(2, { id: "P-2", custAddress: "<b>Bold</b> & Co\n5 Progress St", custPhone: "0779 123 456",
                  custEmail: "bold@example.com", modified: "2036-12-15T08:00:00" })
        // Queued: by when they were queued; a transfer to Bob beside them.
        make(3, { id: "Q-1", custAddress: "Quinn\n6 Queue Ln", modified: "2036-12-17T08:00:00" })
        make(3, { id: "Q-2", custAddress: "Quentin\n7 Queue Ln", modified: "2036-12-16T16:00:00" })
        make(5, { id: "X-1", custAddress: "Xena\n8 Transfer Way", xto: "Bob Jones", date: "2036-12-17T07:00:00" })
        // Sent: one paid in full this morning, one earlier to a supplier.
        make(4, { id: "S-1", custAddress: "Sam Paid\n9 Sent Sq", confirmed: true, pif: true, date: "2036-12-17T09:15:00" })
        make(4, { id: "S-2", custAddress: "Sue Supplier\n10 Sent Sq", confirmed: true, supplierRcpt: "R-77",
                  date: "2036-12-10T12:00:00" })
        orderMaker.clearBackups()
        make(7, backupOrder)
        createWindow()
        win.width = 1280
        win.height = 720
        openPage()
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    function test_columns() {
        compare(find("inboxColumnTitle").text, "Inbox")
        compare(find("inProgressColumnTitle").text, "In Progress")
        compare(find("queuedColumnTitle").text, "Queued")
        compare(find("sentColumnTitle").text, "Sent")
        verify(!find("backupColumn").visible, "no backup column without back_b")
        waitIds("queuedColumn", ["Q-2", "X-1", "Q-1"])
        waitIds("sentColumn", ["S-2", "S-1"])

        localSettings.setValue("back_b", true)
        reopenPage()
        verify(find("backupColumn").visible)
        waitIds("backupColumn", ["B-1-b"])
        var w = find("inboxColumn").width
        verify(w >= 256, "each column at least 256 wide: " + w)
        compare(find("backupColumn").width, w)
        localSettings.setValue("back_b", false)
        reopenPage()
        verify(!find("backupColumn").visible)
    }

    // Rows stand under their day; today's heading is drawn in the today
    // colour with black text, the others dark with white text. Within a day
    // the earlier visit comes first in either sort order.
    function test_dayGroups() {
        var heads = headingsOf("inboxColumn", 2)
        compare(heads.map(function (h) { return h.text }), ["Wed 17 Dec 2036", "Thu 18 Dec 2036"])
        verify(Qt.colorEqual(heads[0].item.color, Style.todaycolor), "Style.todaycolor")
        verify(Qt.colorEqual(heads[0].item.children[0].color, Style.textBlack), "Style.textBlack")
        verify(Qt.colorEqual(heads[1].item.color, Style.darkBase), "Style.darkBase")
        verify(Qt.colorEqual(heads[1].item.children[0].color, "white"))
        waitIds("inboxColumn", ["IN-2", "IN-1", "IN-3"])
        compare(headingsOf("inProgressColumn", 2).map(function (h) { return h.text }), ["Mon 15 Dec 2036", "Tue 16 Dec 2036"])
        waitIds("inProgressColumn", ["P-2", "P-1"])
        // Queued orders are listed by the time they were queued.
        waitIds("queuedColumn", ["Q-2", "X-1", "Q-1"])
    }

    function test_sort() {
        var sort = find("sortButton")
        compare(sort.text, "Oldest ")
        click("sortButton")
        compare(sort.text, "Newest ")
        compare(localSettings.value("srtOrder_b"), false)
        waitIds("inboxColumn", ["IN-3", "IN-2", "IN-1"])
        waitIds("sentColumn", ["S-1", "S-2"])
        tryVerify(function () { return headingsOf("inboxColumn", 2)[0].text === "Thu 18 Dec 2036" }, 3000,
                  "tomorrow's heading first")
        click("sortButton")
        compare(sort.text, "Oldest ")
        compare(localSettings.value("srtOrder_b"), true)
        waitIds("inboxColumn", ["IN-2", "IN-1", "IN-3"])
        waitIds("sentColumn", ["S-2", "S-1"])
        // The order chosen is kept for the next visit.
        click("sortButton")
        reopenPage()
        compare(find("sortButton").text, "Newest ")
        waitIds("sentColumn", ["S-1", "S-2"])
        click("sortButton")
    }

    function test_rowDelegate() {
        var in1 = rowOf(1, "IN-1")
        compare(findIn(in1, "appTime").text, "2:00 pm")
        compare(findIn(in1, "rowLabel").text, "Ivy Inn, 1 Inbox Rd")
        verify(Qt.colorEqual(findIn(in1, "rowLabel").color, Style.fittingClr), "Style.fittingClr")
        verify(!findIn(in1, "rowLabel").font.underline, "a fitting is not underlined")
        verify(!findIn(in1, "paidMark").visible)

        var p1 = rowOf(2, "P-1")
        verify(Qt.colorEqual(findIn(p1, "rowLabel").color, Style.notafitting), "Style.notafitting")
        verify(findIn(p1, "rowLabel").font.underline, "a confirmed order is underlined")
        compare(findIn(p1, "appTime").text, "10:00 am")

        var s1 = rowOf(4, "S-1")
        verify(findIn(s1, "paidMark").visible, "paid in full is ticked")
        verify(Qt.colorEqual(findIn(s1, "rowLabel").color, Style.paidClr), "Style.paidClr")
        verify(!findIn(s1, "appTime").visible, "sent orders show no visit time")

        // Markup in an address is shown as typed.
        var p2 = findIn(rowOf(2, "P-2"), "rowLabel")
        compare(p2.text, "<b>Bold</b> & Co, 5 Progress St")
        compare(p2.textFormat, Text.PlainText)

        // An order without an address is listed by its ID.
        make(2, { id: "P-3", modified: "2036-12-17T09:00:00" })
        reopenPage()
        compare(findIn(rowOf(2, "P-3"), "rowLabel").text, "P-3")
        verify(findIn(rowOf(2, "P-3"), "menuButton:2:P-3").Accessible.name.indexOf("P-3") >= 0)
        verify(_myOrder.deleteOrder("P-3", 2))
        orderMaker.clearBackups()
        make(7, backupOrder)
        reopenPage()
    }

    function test_infoPopup() {
        var row = rowOf(1, "IN-1")
        mouseClick(row, row.width / 2, row.height / 2)
        var popup = find("infoPopup")
        tryCompare(popup, "opened", true)
        var text = find("infoText").text
        compare(text, savedOrders.infoText("IN-1", 1))
        verify(text.indexOf("From: Bob Jones") >= 0, text)
        verify(text.indexOf("IN-1 <font color=\"blue\" >Confirmed Order</font>") >= 0, text)
        // The inbox's popup opens right of the pointer.
        var p = row.mapToItem(page, row.width / 2, row.height / 2)
        verify(popup.x >= p.x - 1, "right of the pointer: " + popup.x + " " + p.x)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)

        // A sent order's popup opens left of the pointer, inside the page.
        var s = rowOf(4, "S-2")
        mouseClick(s, s.width - 20, s.height / 2)
        tryCompare(popup, "opened", true)
        var q = s.mapToItem(page, s.width - 20, s.height / 2)
        verify(popup.x + popup.width <= q.x + 1, "left of the pointer")
        verify(popup.y + popup.height <= page.height + 1)
        popup.close()

        // Values of the file are escaped.
        var bold = rowOf(2, "P-2")
        mouseClick(bold, bold.width / 2, bold.height / 2)
        tryCompare(popup, "opened", true)
        verify(find("infoText").text.indexOf("&lt;b&gt;Bold&lt;/b&gt; &amp; Co") >= 0, find("infoText").text)
        popup.close()
    }

    // The search looks into every list at once.
    function test_search_data() {
        return [
            { tag: "phone digits", text: "0779", inbox: [], progress: ["P-2"], queued: [], sent: [] },
            { tag: "name in any case", text: "quinn", inbox: [], progress: [], queued: ["Q-1"], sent: [] },
            { tag: "order ID", text: "S-2", inbox: [], progress: [], queued: [], sent: ["S-2"] },
            { tag: "e-mail", text: "bold@", inbox: [], progress: ["P-2"], queued: [], sent: [] },
            { tag: "street over lists", text: "Inbox Rd", inbox: ["IN-2", "IN-1", "IN-3"], progress: [], queued: [], sent: [] },
            { tag: "nothing", text: "zzz", inbox: [], progress: [], queued: [], sent: [] }
        ]
    }
    function test_search(d) {
        var field = typeInto("searchField", d.text)
        waitIds("inboxColumn", d.inbox)
        waitIds("inProgressColumn", d.progress)
        waitIds("queuedColumn", d.queued)
        waitIds("sentColumn", d.sent)
        field.selectAll()
        keyClick(Qt.Key_Delete)
        waitIds("inboxColumn", ["IN-2", "IN-1", "IN-3"])
        waitIds("queuedColumn", ["Q-2", "X-1", "Q-1"])
    }

    // Leaving the page forgets its search and its message.
    function test_searchForgottenOnLeaving() {
        typeInto("searchField", "Quinn")
        waitIds("inboxColumn", [])
        page.resultText = "an old message"
        win.mainPage.state = "Home"
        compare(find("searchField").text, "")
        openPage()
        compare(find("searchField").text, "")
        verify(find("searchField").activeFocus, "the page starts in its search field")
        compare(resultText(), "")
        waitIds("inboxColumn", ["IN-2", "IN-1", "IN-3"])
    }

    // The page covers Home: a click where a Home button lies below it
    // reaches nothing of Home.
    function test_pageCoversHome() {
        var names = ["newOrderButton", "viewOrdersButton", "sendOrdersButton"]
        for (var i = 0; i < names.length; ++i) {
            var b = find(names[i])
            var p = b.mapToItem(page, b.width / 2, b.height / 2)
            mouseClick(page, p.x, p.y)
            compare(state(), "SavedOrders", names[i])
            compare(_myOrder.orderID, "", names[i])
        }
    }

    // Keyboard: the lists are Tab stops, arrows move between rows, Enter
    // shows the information, Space opens the menu and Escape closes it.
    function test_keyboard() {
        var view = find("inboxColumnView")
        view.forceActiveFocus()
        view.currentIndex = 0
        keyClick(Qt.Key_Down)
        compare(view.currentIndex, 1)
        keyClick(Qt.Key_Return)
        var popup = find("infoPopup")
        tryCompare(popup, "opened", true)
        compare(find("infoText").text, savedOrders.infoText("IN-1", 1))
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        view.forceActiveFocus()
        keyClick(Qt.Key_Space)
        var menu = find("rowMenu")
        tryCompare(menu, "opened", true)
        compare(page.savedOrder.orderID, "IN-1")
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        // Tab goes on to the next list.
        view.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(find("inProgressColumnView").activeFocus, "Tab moves to the next list")
    }

    function test_accessibleNames() {
        var names = ["sortButton", "searchField", "searchHelp", "inboxRefreshButton", "sendButton", "inboxColumnView",
                     "menuButton:1:IN-1", "row:1:IN-1"]
        for (var i = 0; i < names.length; ++i)
            verify(findWaiting(names[i]).Accessible.name !== "", names[i] + " has an accessible name")
    }
}
