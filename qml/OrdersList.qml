import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "comps"
import "comps/links.js" as Links
import "orderslist.js" as Logic

// The saved orders side by side: the inbox, the orders in progress, the
// queue waiting to be sent or transferred, the sent orders and, when the
// account keeps them in view, the backups. Each row has a menu of what can
// be done with its order; the queue is sent from here, and the results of
// the cloud jobs are shown at the top.
//
// The window calls refresh(postNow) on entering the page (postNow after
// "Send Orders") and stopTimers() when Home is entered; the page tells it
// through posting()/endPosting() while the toolbar must wait.
Item {
    id: page
    objectName: "ordersList"

    // Today's day heading, drawn in the today colour.
    property string today: ""
    property bool showBackup: false
    property bool reopenSent: true
    property bool saveInS3: false
    // The order whose row menu was opened, as it was listed then. The menu's
    // actions look the order up again when they run: the lists may have
    // been rebuilt (and the order moved) in between.
    property var savedOrder: null
    property string resultText: ""
    property bool oldestFirst: true
    // A posting is running (sendOrders has not returned yet).
    property bool busy: false
    // Cancel was pressed: the order in hand is finished, then it stops.
    property bool stopping: false
    // The order the e-mail dialog sends again.
    property string mailOrderID: ""
    readonly property int theme: Style.theme
    readonly property int columns: Logic.columnCount(showBackup)
    readonly property int toPostCount: toPostOrdersModel ? toPostOrdersModel.count : 0
    readonly property alias emailDialog: emailDialog
    readonly property alias transferDialog: transferDialog

    // The page's own sizes.
    readonly property int searchWidth: 220
    readonly property int infoWidth: 360
    readonly property int infoPadding: 10

    // Nested cloud calls are counted, so that the toolbar is given back
    // only when the outermost one ends.
    property int workDepth: 0
    property bool refreshing: false
    property bool shownSinceHidden: false

    signal openCustomerPage()
    signal posting()
    signal endPosting()

    // ---- entering, leaving ---------------------------------------------------

    function refresh(postNow) {
        refreshing = true
        beginWork()
        if (!shownSinceHidden)
            showResets()
        shownSinceHidden = true
        // The order a running posting holds stays loaded.
        if (!busy)
            _myOrder.clear()
        resultText = ""
        readSettings()
        today = savedOrders.todayHeading()
        savedOrders.getReceived()
        savedOrders.getInProgress()
        savedOrders.getToPost()
        savedOrders.getPosted()
        if (showBackup)
            savedOrders.getBackup()
        if (postNow)
            postOrders()
        if (!busy)
            velaData.asyncGetTransfers()
        endWork()
        refreshing = false
    }

    function stopTimers() {
        inboxTimer.stop()
        connectionTimer.stop()
    }

    function readSettings() {
        showBackup = localSettings.value("back_b", false) === true
        saveInS3 = localSettings.value("saveins3_b", false) === true
        reopenSent = localSettings.value("reopenSent_b", true) !== false
        oldestFirst = localSettings.value("srtOrder_b", true) !== false
    }

    function showResets() {
        searchField.text = ""
        resultText = ""
        infoPopup.close()
        readSettings()
        searchField.forceActiveFocus()
    }

    onVisibleChanged: {
        if (!visible) {
            shownSinceHidden = false
            searchField.text = ""
            resultText = ""
            infoPopup.close()
            rowMenu.close()
        } else if (!shownSinceHidden) {
            showResets()
        }
    }

    Component.onDestruction: {
        stopTimers()
        documentLoader.active = false
    }

    function beginWork() {
        workDepth += 1
        if (workDepth === 1)
            posting()
    }

    function endWork() {
        if (workDepth <= 0)
            return
        workDepth -= 1
        if (workDepth === 0)
            endPosting()
    }

    function readList(state) {
        var reader = Logic.readerOf(state)
        if (reader !== "")
            savedOrders[reader]()
    }

    // ---- sending -------------------------------------------------------------------

    function postOrders() {
        if (toPostCount === 0 && !saveInS3)
            return
        if (busy) {
            // The engine refuses a second run and says so.
            velaData.sendOrders()
            return
        }
        resultText = ""
        busy = true
        stopping = false
        beginWork()
        velaData.sendOrders()
        busy = false
        stopping = false
        // The posting leaves its last order loaded; it is filed now and not
        // for editing from the toolbar. The e-mail dialog keeps the order it
        // asks about.
        if (!emailDialog.visible)
            _myOrder.clear()
        // What was sent, what is left and what came in, as it is now.
        savedOrders.getToPost()
        savedOrders.getPosted()
        savedOrders.getReceived()
        if (showBackup)
            savedOrders.getBackup()
        endWork()
    }

    function sendOrCancel() {
        if (!busy) {
            postOrders()
            return
        }
        if (stopping)
            return
        stopping = true
        velaData.stopPosting()
    }

    function handleResult(text) {
        // Results of other pages' cloud work are theirs to show.
        if (!visible && !busy && !refreshing)
            return
        var r = Logic.resultOf(text)
        resultText = r.shown
        savedOrders.getToPost()
        savedOrders.getPosted()
        savedOrders.getReceived()
        if (r.accountError) {
            resultText = String(text)
            return
        }
        if (r.shown !== "" && r.mailFailure) {
            var f = Logic.mailFailure(text, _myOrder.orderID)
            mailOrderID = f.orderID
            resultText = f.message
            openEmailDialog(false, f.check)
        }
    }

    Connections {
        target: velaData
        function onAsyncResult(text) { page.handleResult(text) }
    }

    // ---- the e-mail dialog ---------------------------------------------------------

    // The check result lives on the order object, where the customer page
    // resets it; it holds for the order it was given for.
    property string mailCheckOrder: ""

    function setMailCheck(value, orderID) {
        _myOrder.mailCheckResult = value
        mailCheckOrder = orderID
        emailDialog.mailCheck = value
    }

    function mailCheck() {
        var v = _myOrder.mailCheckResult
        return v === undefined ? 0 : v
    }

    function labels() {
        return {
            receipt: String(localSettings.value("orderR_s", "Receipt")),
            order: String(localSettings.value("order_s", "Order")),
            quote: String(localSettings.value("orderQ_s", "Quote"))
        }
    }

    // Opens the e-mail dialog for mailOrderID (or the open order): queued
    // after a failed posting, sent when resending. `check`, when given, is
    // the e-mail check result of the failure.
    function openEmailDialog(resending, check) {
        var state = resending ? Logic.Posted : Logic.ForPosting
        var want = mailOrderID
        if (want !== "" && _myOrder.orderID !== want) {
            // A running posting holds its own order; it is not swapped.
            if (busy)
                return
            if (!savedOrders.hasOrder(want, state) || !_myOrder.loadOrder(want, state, false)) {
                _myOrder.clear()
                resultText = Logic.goneText(want, state)
                return
            }
        } else if (_myOrder.orderID === "") {
            return
        }
        mailOrderID = _myOrder.orderID
        if (check !== undefined && check >= 0)
            setMailCheck(check, mailOrderID)
        emailDialog.mailCheck = mailCheckOrder === mailOrderID ? mailCheck() : 0
        emailDialog.show(resending, _myOrder, labels())
    }

    function sendFromDialog(address) {
        var resending = emailDialog.resending
        var state = resending ? Logic.Posted : Logic.ForPosting
        var a = Logic.normalisedEmail(address)
        emailDialog.close()
        resultText = ""
        if (_myOrder.orderID === "") {
            if (!savedOrders.hasOrder(mailOrderID, state) || !_myOrder.loadOrder(mailOrderID, state, false)) {
                resultText = Logic.goneText(mailOrderID, state)
                return
            }
        }
        var id = _myOrder.orderID
        if (a !== "")
            _myOrder.sendEmailToCustomer = true
        if (a !== _myOrder.custEmail)
            setMailCheck(0, id)
        _myOrder.custEmail = a
        if (!_myOrder.saveOrder(resending ? 2 : 1)) {
            resultText = "Order " + id + " could not be put in the queue for sending."
            return
        }
        if (resending) {
            savedOrders.getToPost()
            savedOrders.getPosted()
        }
        postOrders()
    }

    OrdersEmailDialog {
        id: emailDialog
        resultText: page.resultText
        saveInS3: page.saveInS3
        sendEnabled: !page.busy
        onSendRequested: page.sendFromDialog(address)
        onCancelRequested: _myOrder.clear()
        onAboutToHide: page.resultText = ""
    }

    // ---- the row menu and its actions ----------------------------------------------------

    function openMenu(order, source, byKey) {
        if (busy || workDepth > 0)
            return
        infoPopup.close()
        savedOrder = order
        var items = Logic.menuItems(order.orderState, order.pif)
        openItem.text = Logic.openItemText(order.orderState, order.confirmed, order.fitting)
        openItem.shown = items.open
        transferItem.shown = items.transfer
        deleteItem.shown = items.remove
        resendItem.shown = items.resend
        viewDocumentItem.text = Logic.viewItemText(order.confirmed, order.pif)
        rowMenu.parent = source
        rowMenu.x = source.width
        rowMenu.y = 0
        rowMenu.open()
        // From the keyboard the menu starts on its first entry, so that the
        // arrows and Return work on it at once; a click leaves none marked.
        if (!byKey)
            return
        for (var i = 0; i < rowMenu.count; ++i) {
            var entry = rowMenu.itemAt(i)
            if (entry && entry.shown === true) {
                rowMenu.currentIndex = i
                return
            }
        }
    }

    // The order the menu was opened for, if it is still where it was listed;
    // otherwise the page says so and shows the list as it is now.
    function menuOrder() {
        var o = savedOrder
        if (!o)
            return null
        if (!savedOrders.hasOrder(o.orderID, o.orderState)) {
            readList(o.orderState)
            resultText = Logic.goneText(o.orderID, o.orderState)
            return null
        }
        return o
    }

    function loadMenuOrder(o, move) {
        if (_myOrder.loadOrder(o.orderID, o.orderState, move))
            return true
        _myOrder.clear()
        readList(o.orderState)
        resultText = "Order " + o.orderID + " could not be read."
        return false
    }

    function openSelected() {
        var o = menuOrder()
        if (!o)
            return
        if (o.orderState === Logic.Posted || o.orderState === Logic.Backup) {
            var w = Logic.reopenWarning(saveInS3, reopenSent)
            reopenDialog.questionText = w.text
            reopenDialog.start(w.delay)
            return
        }
        if (loadMenuOrder(o, true))
            openCustomerPage()
    }

    function reopenConfirmed() {
        var o = menuOrder()
        if (!o || !loadMenuOrder(o, true))
            return
        // A changed order is signed again, unless the account keeps signatures.
        if (localSettings.value("keep_sig", false) !== true) {
            _myOrder.signature = ""
            _myOrder.agreeChk = false
        }
        openCustomerPage()
    }

    function copySelected() {
        var o = menuOrder()
        if (!o || !loadMenuOrder(o, false))
            return
        _myOrder.copyOrder()
        openCustomerPage()
    }

    function viewDocument(kind) {
        var o = menuOrder()
        if (!o || !loadMenuOrder(o, false))
            return
        var html = _myOrder.documentHTML(kind)
        _myOrder.clear()
        documentOverlay.show(o.orderID, o.orderState, kind, html)
    }

    function showOnMap() {
        var o = menuOrder()
        if (!o || !loadMenuOrder(o, false))
            return
        var address = _myOrder.custAddress
        _myOrder.clear()
        var url = Logic.mapUrl(localSettings.value("mapurl_s", ""), address)
        if (url === "") {
            resultText = "Order " + o.orderID + " has no address to show on the map."
            return
        }
        Links.openWebLink(url)
    }

    function deleteSelected() {
        var o = menuOrder()
        if (!o)
            return
        var done = _myOrder.deleteOrder(o.orderID, o.orderState)
        _myOrder.clear()
        readList(o.orderState)
        // The deleted order lives on as its backup copy.
        if (showBackup)
            savedOrders.getBackup()
        if (!done)
            resultText = "Order " + o.orderID + " could not be deleted."
    }

    function resendSelected() {
        var refusal = Logic.resendRefusal(reopenSent, saveInS3)
        if (refusal !== "") {
            messageDialog.question = refusal
            messageDialog.standardButtons = Dialog.Close
            messageDialog.open()
            return
        }
        var o = menuOrder()
        if (!o || !loadMenuOrder(o, false))
            return
        mailOrderID = o.orderID
        openEmailDialog(true)
    }

    function transferTo(user) {
        transferDialog.close()
        var o = menuOrder()
        if (!o || !loadMenuOrder(o, false))
            return
        var done = _myOrder.xferOrderTo(user)
        _myOrder.clear()
        readList(o.orderState)
        if (Logic.transferReachesInbox(o.orderState, Utils.user2Uid(user), localSettings.value("userID_s", "")))
            savedOrders.getReceived()
        refresh(false)
        if (!done)
            resultText = "Order " + o.orderID + " could not be transferred to " + user + "."
    }

    // What a question's Yes does.
    property string pendingQuestion: ""

    function ask(kind, question) {
        pendingQuestion = kind
        confirmDialog.question = question
        confirmDialog.open()
    }

    function answerYes() {
        var kind = pendingQuestion
        pendingQuestion = ""
        if (kind === "copy")
            copySelected()
        else if (kind === "delete")
            deleteSelected()
    }

    Menu {
        id: rowMenu
        objectName: "rowMenu"

        component RowMenuItem: MenuItem {
            property bool shown: true
            visible: shown
            height: shown ? implicitHeight : 0
            Accessible.name: text
        }

        RowMenuItem {
            id: openItem
            objectName: "menuOpen"
            onTriggered: page.openSelected()
        }
        RowMenuItem {
            objectName: "menuCopy"
            text: "Copy and open"
            onTriggered: page.ask("copy", "Make a copy of this order with a new order ref?")
        }
        MenuSeparator {}
        RowMenuItem {
            id: viewDocumentItem
            objectName: "menuViewDocument"
            onTriggered: page.viewDocument(0)
        }
        RowMenuItem {
            objectName: "menuViewWorksheet"
            text: "View Worksheet"
            onTriggered: page.viewDocument(1)
        }
        RowMenuItem {
            id: transferItem
            objectName: "menuTransfer"
            text: "Transfer to..."
            onTriggered: if (page.savedOrder) transferDialog.ask(Logic.rowLabel(page.savedOrder.custAddr, page.savedOrder.orderID))
        }
        MenuSeparator {}
        RowMenuItem {
            objectName: "menuMap"
            text: "View on map"
            onTriggered: page.showOnMap()
        }
        MenuSeparator {
            visible: false
            height: 0
        }
        RowMenuItem {
            id: deleteItem
            objectName: "menuDelete"
            text: "Delete"
            onTriggered: page.ask("delete", "Do you really want to delete this order?")
        }
        RowMenuItem {
            id: resendItem
            objectName: "menuResend"
            text: "Resend..."
            onTriggered: page.resendSelected()
        }
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "ordersConfirmDialog"
        onAccepted: page.answerYes()
        onRejected: page.pendingQuestion = ""
    }

    // A message with a single Close button.
    ConfirmDialog {
        id: messageDialog
        objectName: "ordersMessageDialog"
    }

    DelayedDialog {
        id: reopenDialog
        objectName: "reopenDialog"
        okText: "I'm Sure"
        onAccepted: page.reopenConfirmed()
    }

    OrdersTransferDialog {
        id: transferDialog
        onTransferRequested: page.transferTo(user)
    }

    // ---- the information popup ------------------------------------------------------------

    function showInfo(order, source, x, y) {
        if (workDepth > 0 && !busy)
            return
        var p = source.mapToItem(page, x, y)
        infoPopup.html = savedOrders.infoText(order.orderID, order.orderState)
        infoPopup.orderState = order.orderState
        infoPopup.pointer = p
        infoPopup.open()
    }

    Popup {
        id: infoPopup
        objectName: "infoPopup"
        property string html
        property int orderState: 0
        property point pointer
        parent: page
        width: Math.min(page.infoWidth, page.width)
        x: Logic.popupX(orderState, pointer.x, width)
        y: Logic.popupY(pointer.y, height, page.height)
        padding: page.infoPadding
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Label {
            objectName: "infoText"
            // Built by the saved-order collection, which escapes every value
            // of the order file.
            text: infoPopup.html
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        background: Rectangle {
            color: Style.fieldFill
            border.color: Style.darkGrey
            radius: Style.buttonRadius
        }
    }

    // ---- timers ---------------------------------------------------------------------------

    function refreshInbox() {
        savedOrders.getInProgress()
        savedOrders.getToPost()
        savedOrders.getPosted()
        // Fetched a moment later, so the lists above are drawn first.
        inboxTimer.start()
    }

    Timer {
        id: inboxTimer
        objectName: "inboxTimer"
        interval: 10
        onTriggered: {
            if (page.busy)
                return
            page.beginWork()
            velaData.asyncGetTransfers()
            page.endWork()
            savedOrders.getReceived()
            connectionTimer.start()
        }
    }

    // Until the internet is back, the page says it is not there.
    Timer {
        id: connectionTimer
        objectName: "connectionTimer"
        interval: 30000
        repeat: true
        onTriggered: {
            // A posting in progress tells for itself.
            if (page.busy)
                return
            page.beginWork()
            var online = velaData.checkInternet()
            page.endWork()
            if (online) {
                page.resultText = ""
                stop()
            } else {
                page.resultText = "No Internet Connection"
            }
        }
    }

    // ---- layout ---------------------------------------------------------------------------

    // The page is opaque to the pointer: nothing of the window below it is
    // reached through an empty part of it.
    Rectangle {
        anchors.fill: parent
        color: Style.fieldFill
        MouseArea {
            objectName: "pageCoverArea"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            OButton2 {
                id: sortButton
                objectName: "sortButton"
                text: Logic.sortButtonText(page.oldestFirst)
                Accessible.name: text.trim() + " first"
                enabled: page.workDepth === 0
                contentItem: RowLayout {
                    spacing: 4
                    Text {
                        text: sortButton.text
                        font: sortButton.font
                        color: Style.textColor
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Text {
                        text: Style.fa_angleDown
                        font.family: Style.iconFont
                        font.pixelSize: Style.iconSize
                        color: Style.textColor
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
                onClicked: {
                    page.oldestFirst = !page.oldestFirst
                    savedOrders.sortLists(page.oldestFirst)
                    localSettings.setValue("srtOrder_b", page.oldestFirst)
                }
            }

            Label {
                id: resultLabel
                objectName: "resultText"
                Layout.fillWidth: true
                text: page.resultText
                textFormat: Text.PlainText
                color: Style.textRed
                font.bold: true
                font.pixelSize: Style.textSize
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            OTextField {
                id: searchField
                objectName: "searchField"
                placeholderText: "type search text  "
                Accessible.name: "Search orders"
                Layout.preferredWidth: page.searchWidth
                onTextChanged: savedOrders.search(text)
            }

            HelpButton {
                objectName: "searchHelp"
                info: "Search for match in Name, Address, Email, Phone or Order number"
            }
        }

        Flickable {
            id: columnsFlick
            objectName: "columnsFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: columnsRow.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar {
                objectName: "columnsScrollBar"
                policy: columnsFlick.contentWidth > columnsFlick.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            readonly property int columnWidth: Logic.columnWidth(width, page.columns)

            Row {
                id: columnsRow
                height: columnsFlick.height
                spacing: 0

                OrdersListColumn {
                    id: inboxColumn
                    objectName: "inboxColumn"
                    width: columnsFlick.columnWidth
                    height: parent.height
                    heading: "Inbox"
                    listModel: receivedOrdersProxyModel
                    today: page.today
                    menusEnabled: page.workDepth === 0
                    onMenuRequested: page.openMenu(order, source, byKey)
                    onInfoRequested: page.showInfo(order, source, x, y)
                    extras: [
                        ToolButton {
                            id: refreshButton
                            objectName: "inboxRefreshButton"
                            text: Style.fa_refresh
                            font.family: Style.iconFont
                            font.pixelSize: Style.iconSize
                            implicitWidth: Style.toolButtonSize
                            implicitHeight: Style.toolButtonSize
                            padding: 0
                            contentItem: Text {
                                text: refreshButton.text
                                font: refreshButton.font
                                color: Style.textColor
                                opacity: refreshButton.enabled ? 1 : Style.disabledOpacity
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            Accessible.name: "Refresh"
                            ToolTip.visible: hovered
                            ToolTip.text: "Check for orders sent to you"
                            ToolTip.delay: Style.toolTipDelay
                            enabled: page.workDepth === 0
                            onClicked: page.refreshInbox()
                        }
                    ]
                }

                OrdersListColumn {
                    id: inProgressColumn
                    objectName: "inProgressColumn"
                    width: columnsFlick.columnWidth
                    height: parent.height
                    heading: "In Progress"
                    listModel: inProgressOrdersProxyModel
                    today: page.today
                    menusEnabled: page.workDepth === 0
                    onMenuRequested: page.openMenu(order, source, byKey)
                    onInfoRequested: page.showInfo(order, source, x, y)
                }

                OrdersListColumn {
                    id: queuedColumn
                    objectName: "queuedColumn"
                    width: columnsFlick.columnWidth
                    height: parent.height
                    heading: "Queued"
                    listModel: toPostOrdersProxyModel
                    today: page.today
                    menusEnabled: page.workDepth === 0
                    onMenuRequested: page.openMenu(order, source, byKey)
                    onInfoRequested: page.showInfo(order, source, x, y)
                    extras: [
                        ProgressBar {
                            objectName: "busyBar"
                            indeterminate: true
                            visible: page.busy
                            implicitWidth: Style.buttonWidth / 2
                            Accessible.name: "Sending"
                        },
                        OButton2 {
                            id: sendButton
                            objectName: "sendButton"
                            text: page.busy ? (page.stopping ? "Stopping..." : "Cancel") : "Send"
                            implicitHeight: Style.toolButtonSize
                            enabled: page.busy ? !page.stopping : page.toPostCount > 0 && page.workDepth === 0
                            onClicked: page.sendOrCancel()
                        }
                    ]
                }

                OrdersListColumn {
                    id: sentColumn
                    objectName: "sentColumn"
                    width: columnsFlick.columnWidth
                    height: parent.height
                    heading: Logic.sentHeading(page.theme === 1)
                    listModel: postedOrdersProxyModel
                    today: page.today
                    menusEnabled: page.workDepth === 0
                    onMenuRequested: page.openMenu(order, source, byKey)
                    onInfoRequested: page.showInfo(order, source, x, y)
                    extras: [
                        ComboBox {
                            objectName: "sentFilter"
                            visible: page.theme === 1
                            model: Logic.postedFilters
                            Accessible.name: "Sent to"
                            implicitHeight: Style.toolButtonSize
                            onActivated: savedOrders.postedFilter(index)
                        }
                    ]
                }

                OrdersListColumn {
                    id: backupColumn
                    objectName: "backupColumn"
                    visible: page.showBackup
                    width: visible ? columnsFlick.columnWidth : 0
                    height: parent.height
                    heading: "Backup"
                    listModel: backupOrdersProxyModel
                    today: page.today
                    menusEnabled: page.workDepth === 0
                    onMenuRequested: page.openMenu(order, source, byKey)
                    onInfoRequested: page.showInfo(order, source, x, y)
                }
            }
        }
    }

    // ---- the document overlay ---------------------------------------------------------------

    Rectangle {
        id: documentOverlay
        objectName: "documentOverlay"
        anchors.fill: parent
        visible: false
        color: Style.midGrey

        property string orderID
        property int orderState
        property int kind
        property string html

        function show(id, state, docKind, text) {
            orderID = id
            orderState = state
            kind = docKind
            html = text
            documentLoader.active = true
            visible = true
            closeDocumentButton.forceActiveFocus()
        }

        function hide() {
            visible = false
            documentLoader.active = false
            html = ""
        }

        // Nothing behind the cover is reached while it shows.
        MouseArea {
            objectName: "documentCoverArea"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }

        Loader {
            id: documentLoader
            objectName: "documentLoader"
            anchors.fill: parent
            anchors.margins: Style.pageMargin
            anchors.topMargin: Style.pageMargin + Style.buttonHeight
            active: false
            sourceComponent: OWebView {
                objectName: "documentView"
                orderID: documentOverlay.orderID
                orderState: documentOverlay.orderState
                orderOrWs: documentOverlay.kind
                html: documentOverlay.html
            }
        }

        OButton2 {
            id: closeDocumentButton
            objectName: "documentCloseButton"
            text: "Close"
            anchors.top: parent.top
            anchors.topMargin: Style.pageMargin / 2
            anchors.left: parent.left
            anchors.leftMargin: Style.pageMargin
            onClicked: documentOverlay.hide()
            Keys.onEscapePressed: documentOverlay.hide()
        }
    }
}
