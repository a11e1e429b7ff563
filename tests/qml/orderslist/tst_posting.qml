import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15

// Sending the queue from the orders page against the loopback mail service
// and object store: "Send Orders" on Home, a refused customer address and
// its correction, Cancel, a second "Send Orders" while one runs, resending
// a sent order, an account error, and the internet check.
OrdersCase {
    name: "OrdersPosting"

    // What the window's toolbar was at each result of the run.
    property var busyAtResults: []
    // A step a test runs from inside the posting, at the first result.
    property var atFirstResult: null

    Connections {
        target: velaData
        function onAsyncResult(text) {
            if (!win)
                return
            busyAtResults.push({ text: text, busy: win.commsBusy })
            if (atFirstResult) {
                var step = atFirstResult
                atFirstResult = null
                step(text)
            }
        }
    }

    function initTestCase() {
        prepareAccount()
        orderMaker.reset()
        createWindow()
        win.width = 1280
        win.height = 720
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    function init() {
        win.mainPage.state = "Home"
        prepareAccount()
        orderMaker.reset()
        peers.resetMail()
        busyAtResults = []
        atFirstResult = null
    }

    function queue(id, name, email, extra) {
        var f = { id: id, custAddress: name + "\n1 Post Rd\nTown", custEmail: email, confirmed: true }
        for (var k in extra)
            f[k] = extra[k]
        return make(3, f)
    }

    function mailsTo() {
        return peers.mails().map(function (m) { return m.to })
    }

    // "Send Orders" on Home sends every queued order: the queue empties,
    // the sent list shows them, the toolbar waits while it runs and is
    // given back after.
    function test_sendOrdersFromHome() {
        queue("A-1", "Ann Able", "ann@example.com")
        queue("B-2", "Bob Brown", "bob@example.com")
        queue("C-3", "Cat Cole", "cat@example.com")
        click("sendOrdersButton")
        compare(state(), "SavedOrders")
        page = find("ordersList")
        settle()
        waitIds("queuedColumn", [])
        rowOf(4, "A-1")
        rowOf(4, "B-2")
        rowOf(4, "C-3")
        compare(orderMaker.files().filter(function (f) { return f.indexOf("posted/") === 0 }),
                ["posted/A-1", "posted/B-2", "posted/C-3"])
        compare(mailsTo(), ["orders@blinds.example", "ann@example.com", "orders@blinds.example", "bob@example.com",
                            "orders@blinds.example", "cat@example.com"])
        compare(resultText(), "")
        verify(busyAtResults.length > 0)
        for (var i = 0; i < busyAtResults.length; ++i)
            verify(busyAtResults[i].busy, "toolbar waits at " + JSON.stringify(busyAtResults[i]))
        verify(!win.commsBusy, "toolbar given back")
        verify(find("homeButton").enabled)
        // The last order sent is not left open for editing.
        compare(_myOrder.orderID, "")
        verify(!find("customerButton").enabled)
        compare(find("sendButton").text, "Send")
        verify(!find("sendButton").enabled, "nothing left to send")
        verify(!page.busy)
    }

    // "View Orders" sends nothing.
    function test_viewOrdersSendsNothing() {
        queue("A-1", "Ann Able", "ann@example.com")
        openPage()
        rowOf(3, "A-1")
        compare(peers.mailRequests(), 0)
        verify(find("sendButton").enabled)
        // The page's own Send does.
        click("sendButton")
        waitIds("queuedColumn", [])
        rowOf(4, "A-1")
        compare(mailsTo(), ["orders@blinds.example", "ann@example.com"])
    }

    // The service refuses the customer's address: the order stays queued,
    // the page names it and opens the e-mail dialog with the hint; the
    // corrected address sends the order once more, and only once.
    function test_refusedAddressIsCorrected() {
        queue("B-2", "Bob Brown", "invalid@example.com")
        queue("C-3", "Cat Cole", "cat@example.com")
        click("sendOrdersButton")
        page = find("ordersList")
        var dlg = find("emailDialog")
        tryCompare(dlg, "opened", true)
        compare(resultText(), "Invalid email address (order B-2)")
        compare(find("emailHeading").text, "Send the Order")
        compare(find("emailInfoLine").text, "Bob Brown, 1 Post Rd")
        compare(find("emailResult").text, "Invalid email address (order B-2)")
        compare(find("emailField").text, "invalid@example.com")
        verify(find("emailHint").visible, "asks to check the address")
        // The check result is kept on the order object, for the customer
        // page too, also through a garbage collection.
        gc()
        compare(_myOrder.mailCheckResult, 1)
        compare(_myOrder.orderID, "B-2", "the order asked about stays open")
        compare(find("emailSendButton").text, "Try again")
        verify(!find("emailS3Note").visible)
        // Nothing went to the customer; the business had its copy.
        compare(mailsTo(), ["orders@blinds.example", "invalid@example.com"])
        verify(orderMaker.files().indexOf("post/B-2") >= 0)
        verify(orderMaker.files().indexOf("post/C-3") >= 0, "the orders behind it wait")
        verify(!win.commsBusy)

        peers.resetMail()
        typeInto("emailField", "  Bob@Example.com ")
        keyClick(Qt.Key_Return)
        tryCompare(dlg, "visible", false)
        waitIds("queuedColumn", [])
        compare(mailsTo(), ["orders@blinds.example", "bob@example.com", "orders@blinds.example", "cat@example.com"])
        compare(orderMaker.read("posted/B-2").custEmail, "bob@example.com")
        compare(_myOrder.mailCheckResult, 0)
        compare(resultText(), "")
    }

    // Cancel lets the order in hand finish and stops: the rest stays queued.
    // Until the run returns the page says "Stopping..." and keeps Send, the
    // row menus and the toolbar waiting.
    function test_cancelStopsAfterTheOrderInHand() {
        queue("A-1", "Ann Able", "ann@example.com")
        queue("B-2", "Bob Brown", "bob@example.com")
        queue("C-3", "Cat Cole", "cat@example.com")
        openPage()
        rowOf(3, "C-3")
        var seen = {}
        atFirstResult = function (text) {
            var send = find("sendButton")
            seen.before = send.text
            mouseClick(send)
            seen.after = send.text
            seen.enabled = send.enabled
            seen.toolbar = win.commsBusy
            seen.menu = find("menuButton:3:C-3").enabled
            seen.sort = find("sortButton").enabled
        }
        click("sendButton")
        compare(seen.before, "Cancel")
        compare(seen.after, "Stopping...")
        verify(!seen.enabled, "no second Cancel")
        verify(seen.toolbar, "toolbar still waits")
        verify(!seen.menu, "row menus wait")
        verify(!seen.sort)
        tryVerify(function () { return idsOf("queuedColumn").sort().join(",") === "B-2,C-3" }, 3000, "the rest queued")
        var files = orderMaker.files()
        verify(files.indexOf("posted/A-1") >= 0, JSON.stringify(files))
        verify(files.indexOf("post/B-2") >= 0 && files.indexOf("post/C-3") >= 0, JSON.stringify(files))
        compare(mailsTo(), ["orders@blinds.example", "ann@example.com"])
        compare(find("sendButton").text, "Send")
        verify(find("sendButton").enabled)
        verify(!win.commsBusy)
        verify(findWaiting("menuButton:3:C-3").enabled)
    }

    // A second "Send Orders" while one runs sends nothing twice: the engine
    // refuses and the page shows why. (The window goes Home while a posting
    // runs when an order file is dropped on it.)
    function test_secondSendOrdersRefused() {
        queue("A-1", "Ann Able", "ann@example.com")
        queue("B-2", "Bob Brown", "bob@example.com")
        openPage()
        rowOf(3, "B-2")
        var refusal = ""
        atFirstResult = function (text) {
            win.mainPage.state = "Home"
            click("sendOrdersButton")
            refusal = resultText()
        }
        click("sendButton")
        compare(refusal, "Orders are already being sent.")
        compare(state(), "SavedOrders")
        waitIds("queuedColumn", [])
        compare(mailsTo(), ["orders@blinds.example", "ann@example.com", "orders@blinds.example", "bob@example.com"])
        verify(!win.commsBusy)
    }

    // A sent order is sent again from its menu with the address given.
    function test_resend() {
        make(4, { id: "S-1", custAddress: "Sam Sent\n9 Sent Sq", confirmed: true, pif: true, custEmail: "sam@example.com",
                  date: "2036-12-16T09:00:00" })
        openPage()
        menuAction(4, "S-1", "menuResend")
        var dlg = find("emailDialog")
        tryCompare(dlg, "opened", true)
        compare(find("emailHeading").text, "Resend the Receipt")
        compare(find("emailSendButton").text, "Send")
        compare(find("emailField").text, "sam@example.com")
        verify(!find("emailHint").visible)
        typeInto("emailField", "sam.new@example.com")
        mouseClick(find("emailSendButton"))
        tryCompare(dlg, "visible", false)
        rowOf(4, "S-1")
        waitIds("queuedColumn", [])
        compare(mailsTo(), ["orders@blinds.example", "sam.new@example.com"])
        compare(orderMaker.read("posted/S-1").custEmail, "sam.new@example.com")
    }

    // Cancel in the dialog sends nothing and closes the order.
    function test_resendCancelled() {
        make(4, { id: "S-1", custAddress: "Sam Sent\n9 Sent Sq", confirmed: true, custEmail: "sam@example.com",
                  date: "2036-12-16T09:00:00" })
        openPage()
        menuAction(4, "S-1", "menuResend")
        var dlg = find("emailDialog")
        tryCompare(dlg, "opened", true)
        compare(find("emailHeading").text, "Resend the Order")
        keyClick(Qt.Key_Escape)
        tryCompare(dlg, "visible", false)
        compare(_myOrder.orderID, "")
        compare(peers.mailRequests(), 0)
        verify(orderMaker.files().indexOf("posted/S-1") >= 0)
    }

    // Tracked accounts resend the e-mails only, and the dialog says so.
    function test_resendNoteWhenTracked() {
        make(4, { id: "S-1", custAddress: "Sam Sent\n9 Sent Sq", confirmed: true, custEmail: "sam@example.com",
                  date: "2036-12-16T09:00:00" })
        openPage()
        page.saveInS3 = true
        page.mailOrderID = "S-1"
        page.openEmailDialog(true)
        var dlg = find("emailDialog")
        tryCompare(dlg, "opened", true)
        compare(_myOrder.orderID, "S-1")
        verify(find("emailS3Note").visible)
        compare(find("emailS3Note").text, "Resending from a sent quote will only resend the emails.")
        dlg.reject()
        tryCompare(dlg, "visible", false)
        page.saveInS3 = false
    }

    // An account error ends the run and is shown in full; it opens no
    // e-mail dialog although it speaks of the account's e-mail.
    function test_accountError() {
        queue("A-1", "Ann Able", "ann@example.com")
        localSettings.remove("userID_s")
        click("sendOrdersButton")
        page = find("ordersList")
        compare(resultText(), "You must enter values for your Vela Account email and your User ID")
        verify(!find("emailDialog").visible)
        verify(!win.commsBusy)
        verify(orderMaker.files().indexOf("post/A-1") >= 0)
        compare(peers.mailRequests(), 0)
        localSettings.setValue("userID_s", "anna")
    }

    // The inbox's refresh checks the internet until it is back.
    function test_noInternetConnection() {
        openPage()
        var timer = find("connectionTimer")
        timer.interval = 100
        localSettings.setValue("netCheckEndpoint_s", peers.webBase + "/status/503")
        click("inboxRefreshButton")
        tryCompare(find("resultText"), "text", "No Internet Connection", 5000)
        verify(timer.running, "keeps checking")
        verify(!win.commsBusy)
        localSettings.setValue("netCheckEndpoint_s", peers.webBase + "/head-only")
        tryCompare(find("resultText"), "text", "", 5000)
        tryCompare(timer, "running", false)
        // Home stops the checks.
        click("inboxRefreshButton")
        tryCompare(timer, "running", true)
        win.mainPage.state = "Home"
        verify(!timer.running)
        timer.interval = 30000
    }

    // The result of a cloud job while the page is hidden is not its own.
    function test_resultIgnoredWhileHidden() {
        openPage()
        win.mainPage.state = "Home"
        cloudRecorder.announceResult("Invalid email address")
        verify(!find("emailDialog").visible)
        openPage()
        compare(resultText(), "")
        // Shown, a result is shown.
        cloudRecorder.announceResult("Failed to move order to posted:X-9")
        compare(resultText(), "Failed to move order to posted:X-9")
        cloudRecorder.announceResult("Successfully signed in")
        compare(resultText(), "")
    }

    // A result in the form "ID|check|message" names the order to send
    // again and whether its address should be checked.
    function test_mailFailureForm() {
        queue("Q-7", "Quinn", "quinn@example.com")
        openPage()
        _myOrder.loadOrder("Q-7", 3, false)
        cloudRecorder.announceResult("Q-7|1|The mail service refused the address")
        var dlg = find("emailDialog")
        tryCompare(dlg, "opened", true)
        compare(resultText(), "The mail service refused the address (order Q-7)")
        verify(find("emailHint").visible)
        compare(_myOrder.mailCheckResult, 1)
        compare(find("emailField").text, "quinn@example.com")
        dlg.reject()
        tryCompare(dlg, "visible", false)
        // For an order that is not open, it is loaded from the queue; the
        // check is the one given for it now.
        cloudRecorder.announceResult("Q-7|0|The mail was not sent")
        tryCompare(dlg, "opened", true)
        compare(_myOrder.orderID, "Q-7")
        verify(!find("emailHint").visible)
        compare(_myOrder.mailCheckResult, 0)
        dlg.reject()
        tryCompare(dlg, "visible", false)
        // An order that is no longer queued is named, and no dialog opens.
        cloudRecorder.announceResult("Z-1|1|The mail was refused")
        verify(!dlg.visible)
        compare(resultText(), "Order Z-1 is no longer in the Queue.")
    }
}
