import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Moving between the window's states, and what the toolbar allows in each.
WindowCase {
    name: "Navigation"

    function init() {
        freshSettings(true)
        cloudRecorder.clearCalls()
        _myOrder.clear(true)
    }

    function cleanup() {
        destroyWindow()
    }

    function test_firstStartWithoutAccountOpensSettings() {
        freshSettings(false)
        createWindow()
        compare(state(), "SettingsState")
        var exit = find("settingsButton")
        compare(exit.text, "Exit Settings")
        verify(exit.enabled)

        // Without an account e-mail the settings page stays.
        click("settingsButton")
        compare(state(), "SettingsState")

        var email = find("emailField")
        mouseClick(email)
        tryVerify(function () { return email.activeFocus })
        typeText("jo@example.com")
        // The click on "Exit Settings" finishes the edit, which stores it.
        click("settingsButton")
        compare(localSettings.value("regem_s"), "jo@example.com")
        compare(state(), "Home")
        compare(find("settingsButton").text, "Settings")
    }

    function test_startWithAccountOpensHome() {
        createWindow()
        compare(state(), "Home")
        verify(find("homeButton").selected)
    }

    function test_toolbarInEachState_data() {
        return [
            { tag: "Home", state: "Home", settings: true, customer: false, survey: false, review: false, complete: false, selected: "homeButton" },
            { tag: "SettingsState", state: "SettingsState", settings: true, customer: false, survey: false, review: false, complete: false, selected: "settingsButton" },
            { tag: "Customer", state: "Customer", settings: false, customer: true, survey: true, review: true, complete: true, selected: "customerButton" },
            { tag: "Capture", state: "Capture", settings: false, customer: true, survey: true, review: true, complete: false, selected: "surveyButton" },
            { tag: "Review", state: "Review", settings: false, customer: true, survey: true, review: true, complete: true, selected: "reviewButton" },
            { tag: "Complete", state: "Complete", settings: false, customer: true, survey: true, review: true, complete: true, selected: "completeButton" },
            { tag: "SavedOrders", state: "SavedOrders", settings: false, customer: false, survey: false, review: false, complete: false, selected: "" },
            { tag: "WebPage", state: "WebPage", settings: false, customer: false, survey: false, review: false, complete: false, selected: "" }
        ]
    }
    function test_toolbarInEachState(d) {
        createWindow()
        if (d.customer) {
            // An open order with an item, as after "New Order" and a survey.
            click("newOrderButton")
            compare(state(), "Customer")
            _myOrder.addBlind("Kitchen")
            compare(orderItemsModel.count, 1)
            win.mainPage.state = "Capture"
        }
        win.mainPage.state = d.state
        compare(state(), d.state)
        compare(find("settingsButton").enabled, d.settings, "Settings")
        compare(find("customerButton").enabled, d.customer, "Customer")
        compare(find("surveyButton").enabled, d.survey, "Survey")
        compare(find("reviewButton").enabled, d.review, "Review")
        compare(find("completeButton").enabled, d.complete, "Complete")
        verify(find("homeButton").enabled, "Home")
        var names = ["homeButton", "customerButton", "surveyButton", "reviewButton", "completeButton", "settingsButton"]
        for (var i = 0; i < names.length; ++i)
            compare(find(names[i]).selected, names[i] === d.selected, names[i] + " selected")
        compare(find("orderFooter").visible, ["Customer", "Capture", "Review", "Complete"].indexOf(d.state) >= 0, "footer")
    }

    // However narrow the window, the two groups of toolbar buttons stand
    // side by side in a row that scrolls, never over each other.
    function test_toolbarButtonsNeverOverlap_data() {
        return [
            { tag: "wide", width: 1024, state: "Home" },
            { tag: "narrow", width: 560, state: "Home" },
            { tag: "narrow settings", width: 560, state: "SettingsState" },
            { tag: "narrowest", width: 400, state: "Home" }
        ]
    }
    function test_toolbarButtonsNeverOverlap(d) {
        createWindow()
        win.width = d.width
        win.mainPage.state = d.state
        tryCompare(win.contentItem, "width", d.width)
        waitForRendering(find("toolBar"))
        var last = find("completeButton"), first = find("bluetoothButton")
        var content = last.parent.parent
        var lastRight = last.mapToItem(content, last.width, 0).x
        var firstLeft = first.mapToItem(content, 0, 0).x
        verify(lastRight < firstLeft, lastRight + " before " + firstLeft)
        verify(content.width >= (d.state === "SettingsState" ? 640 : 600))
    }

    function test_newOrderWithoutItems() {
        createWindow()
        click("newOrderButton")
        compare(state(), "Customer")
        verify(_myOrder.orderID !== "")
        compare(find("orderFooter").text, _myOrder.orderID)
        verify(find("customerButton").enabled)
        verify(!find("surveyButton").enabled)
        verify(!find("reviewButton").enabled)
        verify(!find("completeButton").enabled)
        // The customer page itself is shown.
        verify(find("customerLoader").pageAvailable)
        verify(find("customerPage").visible)
    }

    function test_everyStateShowsItsPage_data() {
        return [
            { tag: "Customer", state: "Customer", loader: "customerLoader", page: "customerPage" },
            { tag: "Capture", state: "Capture", loader: "captureLoader", page: "capturePage" },
            { tag: "Review", state: "Review", loader: "reviewLoader", page: "reviewPage" },
            { tag: "Complete", state: "Complete", loader: "completeLoader", page: "completePage" },
            { tag: "SavedOrders", state: "SavedOrders", loader: "ordersLoader", page: "ordersList" },
            { tag: "Settings", state: "SettingsState", loader: "settingsLoader", page: "settingsPage" }
        ]
    }
    function test_everyStateShowsItsPage(d) {
        createWindow()
        click("newOrderButton")
        _myOrder.addBlind("Kitchen")
        win.mainPage.state = d.state
        var loader = find(d.loader)
        tryVerify(function () { return loader.item !== null }, 5000, d.loader + " loaded")
        verify(loader.pageAvailable)
        compare(loader.item.objectName, d.page)
        verify(loader.item.visible)
    }

    function test_leavingLoadsAndUnloads() {
        createWindow()
        click("newOrderButton")
        _myOrder.addBlind("Kitchen")
        win.mainPage.state = "Capture"
        verify(find("captureLoader").item)
        click("reviewButton")
        compare(state(), "Review")
        verify(!find("captureLoader").item, "capture unloaded when left")
        verify(find("reviewLoader").item)
        click("completeButton")
        compare(state(), "Complete")
        verify(!find("reviewLoader").item, "review unloaded")
        verify(find("completeLoader").item)
        click("customerButton")
        verify(!find("completeLoader").item, "complete unloaded")
        click("homeButton")
        compare(state(), "Home")
        compare(_myOrder.orderID, "", "order cleared on Home")
    }

    function test_sendOrdersPostsViewOrdersDoesNot() {
        createWindow()
        click("viewOrdersButton")
        compare(state(), "SavedOrders")
        compare(win.postNow, false)
        click("homeButton")
        click("sendOrdersButton")
        compare(state(), "SavedOrders")
        // Handed to the orders page on entry, then cleared.
        compare(win.postNow, false)
    }

    function test_settingsSavesAndClearsTheOrder() {
        createWindow()
        click("newOrderButton")
        var id = _myOrder.orderID
        _myOrder.custName = "Ann Able"
        _myOrder.changed = true
        click("homeButton")
        verify(testTools.exists(testTools.ordersFolder() + id), "saved on Home")
        compare(_myOrder.orderID, "")
        click("settingsButton")
        compare(state(), "SettingsState")
        verify(find("settingsLoader").item)
        click("settingsButton")
        compare(state(), "Home")
        verify(!find("settingsLoader").item, "settings page unloaded")
    }

    // An order whose save fails on the way Home stays open and the user is
    // told; whatever would replace or clear it next (another order, the
    // orders page, the settings page) saves it first and waits for that.
    function test_failedSaveKeepsTheOrder_data() {
        return [
            { tag: "New Order", button: "newOrderButton", blockedState: "Home", savedState: "Customer" },
            { tag: "View Orders", button: "viewOrdersButton", blockedState: "Home", savedState: "SavedOrders" },
            { tag: "Send Orders", button: "sendOrdersButton", blockedState: "Home", savedState: "SavedOrders" },
            { tag: "Settings", button: "settingsButton", blockedState: "SettingsState", savedState: "Home" }
        ]
    }
    function test_failedSaveKeepsTheOrder(d) {
        createWindow()
        click("newOrderButton")
        var id = _myOrder.orderID
        _myOrder.addBlind("Kitchen")
        // Away from the order's pages, which save it (and stay when that
        // fails) as they go: here only the window saves it.
        win.mainPage.state = "WebPage"
        _myOrder.custName = "Ann Able"
        _myOrder.changed = true
        var path = testTools.ordersFolder() + id
        verify(testTools.removePath(path))
        verify(testTools.makeFolder(path))
        var popup = find("errorPopup")

        click("homeButton")
        compare(state(), "Home")
        tryCompare(popup, "opened", true)
        compare(find("errorPopupText").text, "The order could not be saved.\nIt is still open: check that the data folder can be written to, then try again.")
        compare(_myOrder.orderID, id, "kept on Home")
        compare(_myOrder.custName, "Ann Able")
        compare(orderItemsModel.count, 1)
        verify(find("customerButton").enabled, "the order can be taken up again")
        popup.close()
        tryCompare(popup, "visible", false)

        click(d.button)
        compare(state(), d.blockedState)
        tryCompare(popup, "opened", true)
        compare(_myOrder.orderID, id, "kept by " + d.tag)
        compare(_myOrder.custName, "Ann Able")
        popup.close()
        tryCompare(popup, "visible", false)

        // Once the file can be written the same step saves and goes on.
        verify(testTools.removePath(path))
        click(d.button)
        compare(state(), d.savedState)
        verify(testTools.exists(path), "saved")
        verify(_myOrder.orderID !== id, "closed once saved")
        verify(!popup.visible)
    }

    // The customer page brings the user back to an order it could not
    // save, which needs the order still open once the window is Home.
    function test_failedSaveFromTheCustomerPageComesBack() {
        createWindow()
        click("newOrderButton")
        var id = _myOrder.orderID
        // As an edit on the page leaves it.
        _myOrder.custName = "Ann Able"
        _myOrder.changed = true
        var path = testTools.ordersFolder() + id
        verify(testTools.removePath(path))
        verify(testTools.makeFolder(path))
        click("homeButton")
        tryCompare(win.mainPage, "state", "Customer")
        compare(_myOrder.orderID, id)
        compare(_myOrder.custName, "Ann Able")
        tryCompare(find("errorPopup"), "opened", true)
        find("errorPopup").close()
        verify(testTools.removePath(path))
        click("homeButton")
        compare(state(), "Home")
        verify(testTools.exists(path))
        compare(_myOrder.orderID, "")
    }

    function test_busyToolbarAndClosing() {
        createWindow()
        win.commsBusy = true
        verify(!find("homeButton").enabled)
        win.close()
        verify(win.visible, "the window stays while sending runs")
        tryCompare(find("errorPopup"), "opened", true)
        verify(find("errorPopupText").text.indexOf("Sending is in progress") === 0)
        win.commsBusy = false
        verify(find("homeButton").enabled)
    }

    // A dropped order file, or one a second start handed over: it opens on
    // the customer page; while a posting runs it waits (the posting works
    // on the order object) and opens once the posting has finished; over an
    // open order that cannot be saved it does not open at all.
    function test_droppedOrderFile_data() {
        return [
            { tag: "idle", posting: false, blockSave: false, opensAtOnce: true },
            { tag: "while posting", posting: true, blockSave: false, opensAtOnce: false },
            { tag: "open order cannot be saved", posting: false, blockSave: true, opensAtOnce: false }
        ]
    }
    function test_droppedOrderFile(d) {
        var path = testTools.dataFolder() + "/tmp/dropped.vela"
        verify(testTools.writeFile(path, JSON.stringify({ orderID: "dr-1", custName: "Bea Bell",
                                                           custAddr: "Bea Bell\n2 Birch Road", items: [] })))
        verify(testTools.removePath(testTools.ordersFolder() + "dr-1"))
        createWindow()
        click("newOrderButton")
        var held = _myOrder.orderID
        // Away from the customer page, which saves the order as it goes.
        win.mainPage.state = "WebPage"
        _myOrder.custName = "Ann Able"
        _myOrder.changed = true
        var heldPath = testTools.ordersFolder() + held
        if (d.blockSave) {
            verify(testTools.removePath(heldPath))
            verify(testTools.makeFolder(heldPath))
        }
        win.commsBusy = d.posting
        var popup = find("errorPopup")

        compare(win.importOrderFile(path), d.opensAtOnce)
        if (d.opensAtOnce) {
            compare(state(), "Customer")
            compare(_myOrder.orderID, "dr-1")
            verify(testTools.exists(heldPath), "the open order saved first")
            return
        }
        compare(_myOrder.orderID, held, "the open order stays")
        compare(_myOrder.custName, "Ann Able")
        tryCompare(popup, "opened", true)
        if (d.blockSave) {
            verify(find("errorPopupText").text.indexOf("could not be saved") >= 0)
            verify(!testTools.exists(testTools.ordersFolder() + "dr-1"), "not opened")
            verify(testTools.removePath(heldPath))
            return
        }
        compare(find("errorPopupText").text, "Sending is in progress.\nThe order file opens when it has finished.")
        verify(Qt.colorEqual(find("errorPopupText").color, "blue"))
        compare(localSettings.value("imp"), path)
        verify(_myOrder.changed, "the posting's order is not saved under it")
        win.commsBusy = false
        tryCompare(win.mainPage, "state", "Customer")
        compare(_myOrder.orderID, "dr-1")
        verify(!localSettings.contains("imp"))
    }

    // Nothing moves the window while a posting runs, and if something did,
    // the order the posting holds would not be saved or cleared under it.
    function test_noOrderClearedWhilePosting_data() {
        return [ { tag: "Home", state: "Home" }, { tag: "Settings", state: "SettingsState" } ]
    }
    function test_noOrderClearedWhilePosting(d) {
        createWindow()
        click("newOrderButton")
        var id = _myOrder.orderID
        // Away from the customer page, which saves the order as it goes.
        win.mainPage.state = "WebPage"
        _myOrder.changed = true
        win.commsBusy = true
        win.mainPage.state = d.state
        compare(_myOrder.orderID, id)
        verify(_myOrder.changed, "not saved")
        win.commsBusy = false
    }

    // The popups that open near the top stand below the toolbar, centred,
    // instead of over its buttons.
    function test_popupsBelowTheToolbar_data() {
        return [
            { tag: "laser measure", state: "Home", open: "bluetoothButton", popup: "btDevicePopup" },
            { tag: "new data", state: "Home", announce: 1, popup: "newDataDialog" },
            { tag: "restore question", state: "SettingsState", open: "restoreLink", popup: "restoreConfirm" },
            { tag: "send logs", state: "SettingsState", open: "sendLogsLink", popup: "sendLogsDialog" },
            { tag: "quick fixes", state: "SettingsState", open: "quickFixesLink", popup: "quickFixPopup" }
        ]
    }
    function test_popupsBelowTheToolbar(d) {
        createWindow()
        win.mainPage.state = d.state
        if (d.announce)
            cloudRecorder.announceNewData(d.announce)
        else
            click(d.open)
        var popup = find(d.popup)
        tryCompare(popup, "opened", true)
        // Where the popup is drawn, in the window.
        var at = popup.background.mapToItem(null, 0, 0)
        verify(at.y >= find("toolBar").height, d.tag + " top " + at.y)
        compare(Math.round(at.x + popup.width / 2), Math.round(win.width / 2))
        popup.close()
        tryCompare(popup, "visible", false)
    }

    // A page shows a document in the window's web view by giving it the
    // HTML; an address opened there before does not come back in its place.
    function test_documentAfterAnAddress() {
        createWindow()
        win.weburl = "https://example.org/help"
        win.mainPage.state = "WebPage"
        var page = find("webViewPage")
        compare(String(page.url), "https://example.org/help")
        click("homeButton")
        var view = win.ensureWebView()
        view.noPrint = false
        view.orderID = "doc-1"
        view.html = "<p>The quote</p>"
        win.mainPage.state = "WebPage"
        compare(view.html, "<p>The quote</p>")
        compare(page.loadedHtml, "<p>The quote</p>")
        verify(String(page.url) !== "https://example.org/help", String(page.url))
        verify(find("printButton").visible, "a document can be printed")
    }

    function test_orderFileFromTheCommandLineOpensTheCustomerPage() {
        var path = testTools.dataFolder() + "/tmp/incoming.vela"
        verify(testTools.writeFile(path, JSON.stringify({ orderID: "cl-1", custName: "Ann Able",
                                                           custAddr: "Ann Able\n1 Acorn Road", items: [] })))
        localSettings.setValue("imp", path)
        createWindow()
        compare(state(), "Customer")
        compare(_myOrder.orderID, "cl-1")
        verify(!localSettings.contains("imp"), "imported once")
    }

    function test_missingOrderFileFromTheCommandLineStaysHome() {
        localSettings.setValue("imp", testTools.dataFolder() + "/tmp/gone.vela")
        createWindow()
        compare(state(), "Home")
        verify(!localSettings.contains("imp"))
    }

    function test_bluetoothButtonOpensTheMeterPopup() {
        createWindow()
        var button = find("bluetoothButton")
        verify(button.visible, "shown while the laser link exists")
        compare(button.awsomeTxt, "\uf294")
        win.weburl = "https://example.org/help"
        win.mainPage.state = "WebPage"
        verify(find("webViewLoader").visible)
        click("bluetoothButton")
        var loader = find("bluetoothLoader")
        verify(loader.active)
        verify(!find("webViewLoader").visible, "the web view makes way for the popup")
        if (loader.pageAvailable) {
            tryCompare(loader.item, "opened", true)
            loader.item.close()
            tryCompare(loader, "active", false)
            verify(find("webViewLoader").visible)
        }
    }
}
