import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import velanet.drive 1.0
import "qrc:/CustomStyles" 1.0
import "qml"
import "qml/comps"
import "qml/mainwindow.js" as Logic
import "qml/comps/links.js" as Links

// The application's one window: the toolbar that moves between the pages,
// the pages themselves, the web view, the window-level dialogs and the
// periodic cloud work.
//
// Pages find the window through the ids mainWindow and mainPage, move it
// with mainPage.state = "<state>" and report through errorPopup.show(text)
// or errorPopup.showOK(text). A page showing a document takes the web view
// from mainWindow.ensureWebView(), sets its html, orderID, orderOrWs and
// noPrint (false) and enters "WebPage"; an address goes into weburl
// instead. What the window calls on a page, when the
// page has it: the capture page's saveData(true) before it is left, the
// review page's saveData() (false keeps the window on the page), the
// orders page's refresh(postNow) on entry and stopTimers() when Home is
// entered.
ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: Style.apptitle
    width: Logic.defaultGeometry.width
    height: Logic.defaultGeometry.height
    minimumWidth: Logic.minimumWidth
    minimumHeight: Logic.minimumHeight
    // Shown by restorePos, where it belongs.
    visible: false

    // Set when the application closes itself ("Close Application").
    property bool closeApp: false
    // "Send Orders" asks the orders page to post.
    property bool postNow: false
    // The address the WebPage state opens.
    property string weburl: ""
    property alias mainPage: mainPage
    property int toolBarHeight: 50
    readonly property bool touchScreen: Style.touchScreen
    // Minute count of the last data check; 0 until the first.
    property int prevSync: 0
    // A posting, a transfer or a cloud call of the settings page runs: the
    // toolbar waits, and so does closing.
    property bool commsBusy: false
    // "Complete" as the state entered last allows it.
    property bool completeEnabled: false
    readonly property int itemCount: typeof orderItemsModel !== "undefined" && orderItemsModel ? orderItemsModel.count : 0
    readonly property bool orderHasId: _myOrder.orderID !== ""

    // The icon font of every icon button. Its regular-style companion is
    // not shipped: every glyph the screens draw is in this one.
    FontLoader { id: fontAwesome; source: "qrc:/res/fontawesome-webfont.ttf" }

    // ---- toolbar ---------------------------------------------------------

    header: ToolBar {
        id: toolBar
        objectName: "toolBar"
        height: mainWindow.toolBarHeight
        padding: 0
        background: Rectangle { color: Style.toolbarbg }

        Flickable {
            id: toolFlick
            anchors.fill: parent
            // At least the row's own width, so that a narrow window scrolls
            // the buttons rather than laying the two groups over each other.
            contentWidth: Math.max(width, mainPage.state === "SettingsState" ? 640 : 600,
                                   orderButtons.width + rightButtons.width + 3 * orderButtons.anchors.leftMargin)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true

            Item {
                id: toolContent
                width: toolFlick.contentWidth
                height: toolFlick.height
                enabled: !mainWindow.commsBusy

                RowLayout {
                    id: orderButtons
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    OToolBarButton {
                        id: homeButton
                        objectName: "homeButton"
                        text: "Home"
                        Accessible.name: text
                        selected: Logic.selectedButton(mainPage.state) === "Home"
                        onClicked: mainPage.state = "Home"
                    }
                    OToolBarButton {
                        id: customerButton
                        objectName: "customerButton"
                        text: "Customer"
                        Accessible.name: text
                        enabled: mainWindow.orderHasId
                        selected: Logic.selectedButton(mainPage.state) === "Customer"
                        onClicked: mainPage.state = "Customer"
                    }
                    OToolBarButton {
                        id: surveyButton
                        objectName: "surveyButton"
                        text: "Survey"
                        Accessible.name: text
                        enabled: Logic.surveyEnabled(mainPage.state, mainWindow.itemCount)
                        selected: Logic.selectedButton(mainPage.state) === "Survey"
                        onClicked: mainPage.state = "Capture"
                    }
                    OToolBarButton {
                        id: reviewButton
                        objectName: "reviewButton"
                        text: "Review"
                        Accessible.name: text
                        enabled: mainWindow.itemCount > 0
                        selected: Logic.selectedButton(mainPage.state) === "Review"
                        onClicked: mainPage.state = "Review"
                    }
                    OToolBarButton {
                        id: completeButton
                        objectName: "completeButton"
                        text: "Complete"
                        Accessible.name: text
                        enabled: mainWindow.completeEnabled
                        selected: Logic.selectedButton(mainPage.state) === "Complete"
                        onClicked: mainWindow.openComplete()
                    }
                }

                // The title sits in the middle of the room between the two
                // button groups, and only while it fits there.
                Image {
                    id: titleImage
                    objectName: "titleImage"
                    source: "qrc:/Images/VelaTitle.PNG"
                    height: parent.height - 16
                    fillMode: Image.PreserveAspectFit
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property real roomLeft: orderButtons.x + orderButtons.width + 8
                    readonly property real roomRight: rightButtons.x - 8
                    x: Math.round(roomLeft + (roomRight - roomLeft - width) / 2)
                    visible: roomRight - roomLeft >= width
                }

                RowLayout {
                    id: rightButtons
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    OToolBarButton {
                        id: bluetoothButton
                        objectName: "bluetoothButton"
                        text: "Bluetooth"
                        awsomeTxt: "\uf294"
                        Accessible.name: text
                        visible: !!btdevice
                        onClicked: mainWindow.openBluetooth()
                    }
                    OToolBarButton {
                        id: settingsButton
                        objectName: "settingsButton"
                        text: mainPage.state === "SettingsState" ? "Exit Settings" : "Settings"
                        Accessible.name: text
                        enabled: Logic.settingsEnabled(mainPage.state)
                        selected: Logic.selectedButton(mainPage.state) === "Settings"
                        onClicked: mainWindow.toggleSettings()
                    }
                }
            }
        }
    }

    footer: Label {
        objectName: "orderFooter"
        visible: Logic.footerShown(mainPage.state)
        text: Logic.footerText(_myOrder.orderNum, _myOrder.orderID)
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 12
        rightPadding: 8
        color: Style.darkGrey
    }

    // ---- pages -----------------------------------------------------------

    Item {
        id: mainPage
        objectName: "mainPage"
        anchors.fill: parent
        focus: true

        // The state shown before the current one, for what leaving it does.
        property string shownState: ""

        states: [
            State { name: "Home" },
            State { name: "Customer" },
            State { name: "Capture" },
            State { name: "Review" },
            State { name: "Complete" },
            State { name: "SavedOrders" },
            State { name: "WebPage" },
            State { name: "SettingsState" }
        ]

        onStateChanged: {
            if (state === shownState)
                return
            var left = shownState
            // A page that could not save what it shows keeps the window on
            // it; the state goes back once this change has been applied.
            if (!mainWindow.leaveState(left)) {
                Qt.callLater(function () { mainPage.state = left })
                return
            }
            shownState = state
            mainWindow.enterState(state)
        }

        HomePage {
            id: homePage
            anchors.fill: parent
            visible: mainPage.state === "Home"
            // An order that could not be saved on the way here is still
            // open; it is saved before anything replaces or clears it.
            onNewOrder: {
                if (!mainWindow.closeOpenOrder())
                    return
                _myOrder.newOrder()
                mainPage.state = "Customer"
            }
            onViewOrders: {
                if (mainWindow.closeOpenOrder())
                    mainPage.state = "SavedOrders"
            }
            onSendOrders: {
                if (!mainWindow.closeOpenOrder())
                    return
                mainWindow.postNow = true
                mainPage.state = "SavedOrders"
            }
            onPartnerSite: mainWindow.openExternal(Logic.partnerSiteUrl(localSettings))
            onSupportPortal: mainWindow.openExternal(Logic.helpDeskUrl(localSettings))
            onContactUs: mainWindow.openExternal(Logic.newTicketUrl(localSettings))
            onShowLogs: mainWindow.showLog()
            onReleaseNotes: mainWindow.openReleaseNotes()
        }

        PageLoader {
            id: customerLoader
            objectName: "customerLoader"
            anchors.fill: parent
            page: "AddressInput.qml"
            visible: mainPage.state === "Customer"
        }
        Connections {
            target: customerLoader.item
            ignoreUnknownSignals: true
            function onFinished() {
                completeLoader.active = false
                mainPage.state = "Home"
            }
            function onTradeChanged() { mainWindow.completeEnabled = false }
            function onCapture() { mainPage.state = "Capture" }
        }

        PageLoader {
            id: captureLoader
            objectName: "captureLoader"
            anchors.fill: parent
            page: "Capture.qml"
            visible: mainPage.state === "Capture"
        }

        PageLoader {
            id: reviewLoader
            objectName: "reviewLoader"
            anchors.fill: parent
            page: "Review.qml"
            visible: mainPage.state === "Review"
        }

        PageLoader {
            id: completeLoader
            objectName: "completeLoader"
            anchors.fill: parent
            page: "Complete.qml"
            visible: mainPage.state === "Complete"
        }
        Connections {
            target: completeLoader.item
            ignoreUnknownSignals: true
            function onFinished() { mainPage.state = "Home" }
            function onOpenCustomerPage() { mainPage.state = "Customer" }
        }

        PageLoader {
            id: ordersLoader
            objectName: "ordersLoader"
            anchors.fill: parent
            page: "OrdersList.qml"
            visible: mainPage.state === "SavedOrders"
        }
        Connections {
            target: ordersLoader.item
            ignoreUnknownSignals: true
            function onOpenCustomerPage() { mainPage.state = "Customer" }
            function onPosting() { mainWindow.commsBusy = true }
            function onEndPosting() { mainWindow.commsBusy = false }
        }

        PageLoader {
            id: settingsLoader
            objectName: "settingsLoader"
            anchors.fill: parent
            page: "VelaSettings.qml"
            visible: mainPage.state === "SettingsState"
        }
        Connections {
            target: settingsLoader.item
            ignoreUnknownSignals: true
            function onCommsRunning(running) { mainWindow.commsBusy = running }
        }

        // Made when first needed: the web engine behind it is slow to
        // start and most runs never show a page.
        Loader {
            id: webViewLoader
            objectName: "webViewLoader"
            anchors.fill: parent
            active: false
            // A native web view would cover the laser-measure popup.
            visible: mainPage.state === "WebPage" && !bluetoothLoader.active
            sourceComponent: OWebView {
                objectName: "mainWebView"
            }
        }
    }

    // ---- dialogs ---------------------------------------------------------

    ErrorPopup {
        id: errorPopup
        parent: Overlay.overlay
    }

    UpdatePopup {
        id: updatePopup
        parent: Overlay.overlay
        onInstallRequested: cloudComms.installLatestVersion()
        onQuitRequested: Qt.quit()
    }

    NewDataDialog {
        id: newDataDialog
        parent: Overlay.overlay
        comms: velaData
    }

    ImportOrderDialog {
        id: importDialog
        order: _myOrder
        onOpenCustomerPage: mainPage.state = "Customer"
    }

    // The release notes or an announcement; unloaded when closed.
    PageLoader {
        id: updateNotifyLoader
        objectName: "updateNotifyLoader"
        page: "comps/UpdateNotify.qml"
    }
    Connections {
        target: updateNotifyLoader.item
        ignoreUnknownSignals: true
        function onClosed() { updateNotifyLoader.active = false }
    }

    // The laser-measure popup; unloaded when closed.
    PageLoader {
        id: bluetoothLoader
        objectName: "bluetoothLoader"
        page: "BtDevice.qml"
    }
    Connections {
        target: bluetoothLoader.item
        ignoreUnknownSignals: true
        function onClosed() { bluetoothLoader.active = false }
    }

    // A ".vela" order file dropped anywhere on the window is imported.
    DropArea {
        objectName: "orderDropArea"
        anchors.fill: parent
        onEntered: drag.accepted = drag.hasUrls && String(drag.urls[0]).endsWith(".vela")
        onDropped: {
            if (!(drop.hasUrls && String(drop.urls[0]).endsWith(".vela")))
                return
            drop.accept()
            mainWindow.importOrderFile(String(drop.urls[0]))
        }
    }

    Connections {
        target: _myOrder
        function onCloseOrder() { mainPage.state = "Home" }
        function onOpenOrder(orderID) { mainPage.state = "Customer" }
        function onOpenOrderExist(orderID, path, ostate, msg) {
            mainPage.state = "Home"
            importDialog.ask(orderID, path, ostate, msg)
        }
    }

    Connections {
        target: velaData
        function onNewDataAvailable(inStock) {
            if (inStock !== 0)
                newDataDialog.ask(inStock)
        }
    }

    Connections {
        target: cloudComms
        function onVersionCheckResultReady() { mainWindow.versionResult(cloudComms.getVersionCheckResult()) }
    }

    // ---- timers ----------------------------------------------------------

    Timer {
        id: versionTimer
        objectName: "versionTimer"
        interval: 3600000
        repeat: true
        triggeredOnStart: true
        onTriggered: cloudComms.versionCheck()
    }

    Timer {
        id: homeTimer
        objectName: "homeTimer"
        interval: 100
        onTriggered: mainWindow.checkNotify(2)
    }

    // The first frame tells a waiting test or benchmark that the window is up.
    property bool firstFrameSeen: false
    onFrameSwapped: {
        if (!firstFrameSeen) {
            firstFrameSeen = true
            console.info("main window first frame")
        }
    }

    // ---- behaviour -------------------------------------------------------

    Component.onCompleted: {
        if (!touchScreen)
            restorePos()
        else
            visibility = Window.Windowed
        versionTimer.start()
        var imp = localSettings.value("imp")
        mainPage.state = localSettings.value("regem_s") === "" ? "SettingsState" : "Home"
        // An order file given on the command line; the order's signals move
        // to the Customer page once it has opened.
        if (imp !== "")
            _myOrder.incomingOrderFile(imp)
    }

    onClosing: {
        if (commsBusy) {
            // Closing in the middle would stop a posting or transfer between
            // its steps, with orders half sent.
            close.accepted = false
            errorPopup.show("Sending is in progress.\nPlease wait until it has finished before closing Vela Mobile.")
            return
        }
        // What the capture page shows but has not yet written into the order
        // (notes, a size still being typed) goes into it first.
        if (captureLoader.item && typeof captureLoader.item.saveData === "function")
            captureLoader.item.saveData(true)
        // An order that cannot be saved would lose its latest changes
        // unseen: the first close says so and stays; a second one goes.
        if (_myOrder.orderID !== "" && !_myOrder.saveOrder() && !closeUnsaved) {
            close.accepted = false
            closeUnsaved = true
            errorPopup.show(Logic.closeSaveFailedText)
            return
        }
        if (!touchScreen)
            savePos()
        Qt.quit()
    }
    // A close was refused because the open order could not be saved.
    property bool closeUnsaved: false

    function restorePos() {
        var stored = {}
        var keys = ["x", "y", "w", "h", "m", "pxr", "dw", "dh"]
        for (var i = 0; i < keys.length; ++i)
            stored[keys[i]] = localSettings.value("pos/" + keys[i])
        var g = Logic.restoredGeometry(stored, { width: Screen.desktopAvailableWidth, height: Screen.desktopAvailableHeight },
                                       Screen.devicePixelRatio)
        // Read once: a window that is killed opens at the default place next time.
        localSettings.remove("pos")
        x = g.x
        y = g.y
        width = g.width
        height = g.height
        visibility = g.visibility
    }

    function savePos() {
        localSettings.setValue("pos/x", x)
        localSettings.setValue("pos/y", y)
        localSettings.setValue("pos/w", width)
        localSettings.setValue("pos/h", height)
        localSettings.setValue("pos/m", visibility)
        localSettings.setValue("pos/pxr", Screen.devicePixelRatio)
        localSettings.setValue("pos/dw", Screen.desktopAvailableWidth)
        localSettings.setValue("pos/dh", Screen.desktopAvailableHeight)
        localSettings.sync()
    }

    function enterState(s) {
        completeEnabled = Logic.completeEnabledOnEntry(s, itemCount)
        switch (s) {
        case "Home":
            // Downloaded account settings may have changed these.
            homePage.partnerShown = localSettings.value("cuo_b", false) === true
            homePage.logsShown = localSettings.value("showlogs_b", true) === true
            reviewLoader.active = false
            completeLoader.active = false
            homePage.focusFirst()
            // A running posting holds its order in the order object.
            if (!commsBusy)
                closeOpenOrder()
            if (ordersLoader.item && typeof ordersLoader.item.stopTimers === "function")
                ordersLoader.item.stopTimers()
            homeTimer.restart()
            break
        case "Customer":
            reviewLoader.active = false
            completeLoader.active = false
            customerLoader.active = true
            break
        case "Capture":
            reviewLoader.active = false
            captureLoader.active = true
            break
        case "Review":
            completeLoader.active = false
            reviewLoader.active = true
            break
        case "Complete":
            reviewLoader.active = false
            completeLoader.active = true
            break
        case "SavedOrders":
            ordersLoader.active = true
            if (ordersLoader.item && typeof ordersLoader.item.refresh === "function")
                ordersLoader.item.refresh(postNow)
            postNow = false
            break
        case "WebPage":
            if (weburl !== "") {
                var view = ensureWebView()
                view.webView.stop()
                // A page opened by address is no document to print.
                view.noPrint = true
                view.html = ""
                view.initialUrl = weburl
            }
            break
        case "SettingsState":
            if (!commsBusy)
                closeOpenOrder()
            settingsLoader.active = true
            break
        }
    }

    // False when the state must not be left.
    function leaveState(s) {
        switch (s) {
        case "Review":
            // The page saves the order; a failed save is shown and the page stays.
            if (reviewLoader.item && typeof reviewLoader.item.saveData === "function"
                    && reviewLoader.item.saveData() === false)
                return false
            break
        case "Capture":
            // The page writes the shown item into the order before it goes,
            // and stays when the order could not be saved (it says why).
            if (captureLoader.item && typeof captureLoader.item.saveData === "function"
                    && captureLoader.item.saveData(true) === false)
                return false
            captureLoader.active = false
            break
        case "WebPage":
            // Stops a page's sound or video and frees it.
            if (webViewLoader.item)
                webViewLoader.item.initialUrl = "about:blank"
            // The address was for this showing: a page that shows a
            // document next must not get the last address in its place.
            weburl = ""
            break
        case "SettingsState":
            settingsLoader.active = false
            break
        }
        return true
    }

    // Saves the open order and closes it. When the save fails the user is
    // told and the order stays open (false), so nothing typed is lost.
    function closeOpenOrder() {
        if (_myOrder.orderID !== "" && !_myOrder.saveOrder()) {
            errorPopup.show(Logic.saveFailedText)
            return false
        }
        _myOrder.clear()
        return true
    }

    // An order file dropped on the window, or held back while a posting
    // ran. A posting works through its orders in the order object, so the
    // file waits in "imp" until it has finished; an open order is saved
    // and closed first, and one that cannot be saved is not replaced.
    function importOrderFile(path) {
        if (commsBusy) {
            localSettings.setValue("imp", path)
            errorPopup.showOK(Logic.importHeldText)
            return false
        }
        if (mainPage.state !== "Home")
            mainPage.state = "Home"
        else
            closeOpenOrder()
        if (_myOrder.orderID !== "")
            return false
        _myOrder.incomingOrderFile(path)
        return true
    }

    // After the page's own call has returned: what the file opens moves
    // the window, which the page that ran the posting must not see midway.
    onCommsBusyChanged: if (!commsBusy) Qt.callLater(importHeldOrderFile)

    function importHeldOrderFile() {
        var held = localSettings.value("imp")
        if (!commsBusy && held !== "")
            importOrderFile(String(held))
    }

    function openComplete() {
        if (Logic.completeChecksWarnings(mainPage.state) && _myOrder.anyFailWarnings()) {
            errorPopup.show("\n\nResolve all failing warnings to continue.\n\n")
            return
        }
        mainPage.state = "Complete"
    }

    function toggleSettings() {
        if (mainPage.state !== "SettingsState") {
            mainPage.state = "SettingsState"
            return
        }
        // A field still being edited finishes its edit (and stores the
        // account e-mail) before the check.
        mainPage.forceActiveFocus()
        if (localSettings.value("regem_s") !== "")
            mainPage.state = "Home"
    }

    function ensureWebView() {
        webViewLoader.active = true
        return webViewLoader.item
    }

    function openBluetooth() {
        bluetoothLoader.active = true
        var popup = bluetoothLoader.item
        if (!popup || !bluetoothLoader.pageAvailable)
            return
        popup.parent = Overlay.overlay
        popup.x = Math.round((mainWindow.width - popup.width) / 2)
        // Below the toolbar, whose buttons it would otherwise cover.
        popup.y = Style.dialogTop
        popup.open()
    }

    function openReleaseNotes() {
        if (updateNotifyLoader.active && updateNotifyLoader.item && typeof updateNotifyLoader.item.reload === "function") {
            updateNotifyLoader.item.reload()
            return
        }
        updateNotifyLoader.active = true
    }

    // Only web pages reach the browser: an address from the settings or
    // from downloaded data could otherwise start a program or open a file.
    function openExternal(url) {
        if (Links.openWebLink(url))
            return true
        console.warn("not opened, not a web address:", url)
        return false
    }

    function showLog() {
        var log = _myOrder.recentLogFile()
        if (Logic.isLogPath(log)) {
            weburl = Links.fileUrl(log)
        } else {
            // No log yet: the order object's text says so.
            weburl = ""
            var view = ensureWebView()
            view.noPrint = true
            view.html = log
        }
        mainPage.state = "WebPage"
    }

    function versionResult(result) {
        updatePopup.offer(result)
        // The first check after an update shows what is new.
        if (Utils.getVersion() !== Utils.getLastVersion()) {
            Utils.updateLastLaunch()
            openReleaseNotes()
        }
    }

    function checkNotify(act) {
        if (act !== 2 || mainPage.state !== "Home")
            return
        cloudComms.backupOrders(true)
        var minutes = Logic.minutesOf(Utils.currentMSecsSinceEpoch())
        if (!Logic.dataCheckDue(prevSync, minutes))
            return
        // A check that did not run (no account, no user, an account error,
        // too early) records nothing, so the next return to Home tries again.
        if (velaData.checkForDataUpdates() < 0)
            return
        prevSync = minutes
        if (localSettings.value("dbmod", false) === true) {
            var sync = dbSyncComponent.createObject(mainWindow)
            sync.syncDB()
            sync.destroy()
        }
    }

    Component {
        id: dbSyncComponent
        DCloudComms {}
    }
}
