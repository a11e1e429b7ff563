import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml"
import "qrc:/qml/comps"
import "qrc:/qml/orderpages.js" as Pages

// The complete page: the finished order's documents are looked over and
// their options chosen, and the order is queued for sending.
Page {
    id: page
    objectName: "completePage"

    // Home, after the order is queued; the customer page, to add what the
    // order lacks.
    signal finished()
    signal openCustomerPage()

    property var order: typeof _myOrder !== "undefined" ? _myOrder : null

    // The page's own sizes.
    readonly property int gap: 10
    readonly property int viewButtonWidth: 140
    readonly property int viewButtonHeight: 70
    readonly property int comboWidth: 260
    readonly property int partnerTextWidth: 560
    readonly property int indent: 30

    function settingsValue(key, fallback) {
        return typeof localSettings !== "undefined" ? localSettings.value(key, fallback) : fallback
    }
    function settingsList(key) {
        return typeof localSettings !== "undefined" ? localSettings.getList(key) : ""
    }

    function showError(text) {
        if (typeof errorPopup !== "undefined" && errorPopup)
            errorPopup.show(text)
        else
            console.warn(text)
    }

    // Now, from the application's clock.
    function now() {
        return typeof Utils !== "undefined" && Utils.currentMSecsSinceEpoch
               ? new Date(Utils.currentMSecsSinceEpoch()) : new Date()
    }

    readonly property string kind: order ? Pages.documentKind(order.confirmed, order.properties,
                                                               settingsValue("order_s", "Order"),
                                                               settingsValue("orderR_s", "Receipt"),
                                                               settingsValue("orderQ_s", "Quote")) : ""

    // Filled when the page is made: the window makes it afresh on every
    // entry into the complete state.
    property string partnerNames: ""
    property bool partnerOrdersOffered: false
    property var pickList1: []
    property var pickList2: []
    property string pickList1Label: "Select"
    property string pickList2Label: "Select"
    property bool priorityOffered: false

    readonly property bool partnerShown: partnerNames !== ""
    readonly property bool queueAllowed: Pages.queueAllowed([
        { shown: list1Combo.visible, index: list1Combo.currentIndex },
        { shown: list2Combo.visible, index: list2Combo.currentIndex }
    ])

    readonly property string saveFailedText: "The order could not be saved.\nIt is still open on this page: check that the data folder can be written to, then try again."
    readonly property string queueFailedText: "The order could not be queued for sending.\nIt is still open on this page: check that the data folder can be written to, then try again."

    function setup() {
        partnerNames = order ? order.partnerQuotablesPretty() : ""
        partnerOrdersOffered = typeof Utils !== "undefined" && Utils.partnerOrderEnabled()
        pickList1 = Pages.pickEntries(settingsList("list1_sl"))
        pickList2 = Pages.pickEntries(settingsList("list2_sl"))
        pickList1Label = Pages.textOr(settingsValue("list1lbl_s", "Select"), "Select")
        pickList2Label = Pages.textOr(settingsValue("list2lbl_s", "Select"), "Select")
        var props = order && order.properties ? order.properties : {}
        list1Combo.currentIndex = Pages.pickIndex(pickList1, props.list1sel_s)
        list2Combo.currentIndex = Pages.pickIndex(pickList2, props.list2sel_s)
        priorityOffered = Pages.priorityShown(settingsValue("ediRemote", ""))
        priorityCombo.currentIndex = Pages.priorityIndex(props.delType_s)
        sendBox.checked = order ? order.sendEmailToCustomer : false
    }

    FontMetrics { id: metrics }

    // The width of a text's longest line.
    function textWidth(text, font) {
        metrics.font = font
        var lines = String(text).split("\n")
        var w = 0
        for (var i = 0; i < lines.length; ++i)
            w = Math.max(w, metrics.advanceWidth(lines[i]))
        return Math.ceil(w)
    }

    function focusFirst() {
        if (docOverlay.visible)
            docClose.forceActiveFocus()
        else
            viewButton.forceActiveFocus()
    }

    // A choice that the documents and the supplier export read is saved
    // at once; a failed save is shown, the choice stays in the open order.
    function storeChoice(key, value) {
        if (!order)
            return
        var p = order.properties ? order.properties : {}
        if (value === "")
            delete p[key]
        else
            p[key] = value
        order.properties = p
        order.changed = true
        if (!order.saveOrder())
            showError(saveFailedText)
    }

    // A document option: the open order changes and is saved when it is
    // queued or left.
    function documentOption(name, value) {
        if (!order || order[name] === value)
            return
        order[name] = value
        order.changed = true
    }

    function viewDocument(type) {
        if (!order)
            return
        docView.orderID = order.orderID
        docView.orderOrWs = type
        // The same document again is loaded again: the order may have changed.
        docView.html = ""
        docView.html = order.documentHTML(type)
        docOverlay.visible = true
        docClose.forceActiveFocus()
    }

    function closeDocument() {
        docOverlay.visible = false
        docView.html = ""
        viewButton.forceActiveFocus()
    }

    // Queues the order: the send choice and today's date go into it, the
    // partner request is recorded (or removed), and the order file moves
    // to the sending queue. When a save fails the order stays open here.
    function queueForSending() {
        if (!order || !queueAllowed)
            return false
        order.sendEmailToCustomer = sendBox.checked
        order.date = now()
        order.saveQuotable(partnerShown, Pages.partnerChoice(quoteBox.checked, partnerOrderBox.checked))
        // The date is a change of its own: the order file is written with it
        // before it moves.
        order.changed = true
        if (!order.saveOrder() || !order.saveOrder(1)) {
            showError(queueFailedText)
            return false
        }
        order.clear()
        finished()
        return true
    }

    Component.onCompleted: {
        setup()
        // The window places the page only after making it.
        Qt.callLater(focusFirst)
    }
    onVisibleChanged: if (visible) focusFirst()

    background: Rectangle { color: Style.fieldFill }

    Flickable {
        id: flick
        objectName: "completeFlick"
        anchors.fill: parent
        contentWidth: width
        // The laid-out height: reading the implicit one here would lay the
        // wrapped texts out again while it is read.
        contentHeight: content.height + 2 * Style.pageMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: content
            x: Style.pageMargin
            y: Style.pageMargin
            width: flick.width - 2 * Style.pageMargin
            spacing: page.gap

            RowLayout {
                spacing: Style.pageMargin
                OButton {
                    id: viewButton
                    objectName: "viewDocumentButton"
                    Accessible.name: "View " + page.kind
                    implicitWidth: page.viewButtonWidth
                    implicitHeight: page.viewButtonHeight
                    text: "View\n" + page.kind
                    border.color: activeFocus ? Style.orange : "transparent"
                    border.width: 2
                    onClicked: page.viewDocument(0)
                }
                OButton {
                    id: worksheetButton
                    objectName: "viewWorksheetButton"
                    Accessible.name: "View WorkSheet"
                    implicitWidth: page.viewButtonWidth
                    implicitHeight: page.viewButtonHeight
                    text: "View\nWorkSheet"
                    border.color: activeFocus ? Style.orange : "transparent"
                    border.width: 2
                    onClicked: page.viewDocument(1)
                }
            }

            // ---- warnings ----------------------------------------------
            Label {
                objectName: "noSignatureWarning"
                Layout.fillWidth: true
                visible: page.order ? (page.order.confirmed && page.order.signature === "") : false
                text: "Warning: There is no signature for this " + page.kind
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Style.textRed
                font.bold: true
                font.pixelSize: Style.textSize
            }
            Label {
                id: noEmailWarning
                objectName: "noEmailWarning"
                Layout.fillWidth: true
                visible: page.order ? page.order.custEmail === "" : false
                text: "Warning: No customer email address.\n" + page.kind + " cannot be emailed to customer"
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Style.textRed
                font.bold: true
                font.pixelSize: Style.textSize
                font.underline: noEmailMouse.containsMouse || activeFocus
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.description: "Opens the customer page"
                Keys.onReturnPressed: page.openCustomerPage()
                Keys.onEnterPressed: page.openCustomerPage()
                // The address is entered on the customer page.
                MouseArea {
                    id: noEmailMouse
                    objectName: "noEmailArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.openCustomerPage()
                }
            }

            // ---- the documents -----------------------------------------
            CheckBox {
                id: sendBox
                objectName: "sendToCustomerBox"
                text: "Send " + page.kind + " to customer"
                Accessible.name: text
                visible: page.order ? page.order.custEmail !== "" : false
            }

            CheckBox {
                id: perItemBox
                objectName: "perItemPriceBox"
                text: "Include each item price"
                Accessible.name: text
                checked: page.order ? page.order.perItemPrice : false
                enabled: page.order ? Pages.perItemEnabled(page.order.perItemPrice, page.order.hideDiscount) : false
                onClicked: {
                    page.order.perItemPrices(checked)
                    page.order.changed = true
                    checked = Qt.binding(function () { return page.order ? page.order.perItemPrice : false })
                }
            }
            CheckBox {
                id: itemDiscBox
                objectName: "itemDiscountBox"
                Layout.leftMargin: page.indent
                text: "Show item discounts"
                Accessible.name: text
                visible: page.order ? page.order.perItemPrice : false
                checked: page.order ? page.order.perItemDiscShow : false
                onClicked: {
                    page.documentOption("perItemDiscShow", checked)
                    checked = Qt.binding(function () { return page.order ? page.order.perItemDiscShow : false })
                }
            }
            CheckBox {
                id: hideDiscountBox
                objectName: "hideDiscountBox"
                text: "Hide discount"
                Accessible.name: text
                checked: page.order ? page.order.hideDiscount : false
                enabled: page.order ? Pages.hideDiscountEnabled(page.order.perItemPrice, page.order.hideDiscount) : false
                onClicked: {
                    page.documentOption("hideDiscount", checked)
                    checked = Qt.binding(function () { return page.order ? page.order.hideDiscount : false })
                }
            }

            RowLayout {
                spacing: page.gap
                Label { text: "Extras visibility"; font.pixelSize: Style.textSize }
                OComboBox {
                    id: extrasCombo
                    objectName: "extrasVisibility"
                    Accessible.name: "Extras visibility"
                    Layout.preferredWidth: page.comboWidth
                    model: ["Hide Default Extras", "Hide All Extras", "Show All Extras"]
                    currentIndex: page.order ? page.order.hideExtra : 0
                    onActivated: page.documentOption("hideExtra", index)
                }
            }

            // ---- partners ----------------------------------------------
            RowLayout {
                visible: page.partnerShown
                spacing: 6
                CheckBox {
                    id: quoteBox
                    objectName: "partnerQuoteBox"
                    // As wide as its longest line, so the help button stands beside it.
                    Layout.preferredWidth: page.textWidth(text, font) + contentItem.leftPadding + leftPadding + rightPadding + 1
                    Layout.maximumWidth: page.partnerTextWidth
                    text: Pages.partnerQuoteText(page.partnerNames)
                    Accessible.name: text
                    // The names come from downloaded partner data: shown as text.
                    contentItem: Label {
                        leftPadding: quoteBox.indicator.width + quoteBox.spacing
                        text: quoteBox.text
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        verticalAlignment: Text.AlignVCenter
                    }
                    onToggled: if (checked) partnerOrderBox.checked = false
                }
                HelpButton {
                    objectName: "partnerQuoteHelp"
                    info: "Vela Partners supply these products at rates agreed for Vela users.\nTick this box and a partner is asked to send you their quote for them."
                }
            }
            RowLayout {
                visible: page.partnerShown && page.partnerOrdersOffered
                spacing: 6
                CheckBox {
                    id: partnerOrderBox
                    objectName: "partnerOrderBox"
                    // As wide as its longest line, so the help button stands beside it.
                    Layout.preferredWidth: page.textWidth(text, font) + contentItem.leftPadding + leftPadding + rightPadding + 1
                    Layout.maximumWidth: page.partnerTextWidth
                    text: Pages.partnerOrderText(page.partnerNames)
                    Accessible.name: text
                    contentItem: Label {
                        leftPadding: partnerOrderBox.indicator.width + partnerOrderBox.spacing
                        text: partnerOrderBox.text
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        verticalAlignment: Text.AlignVCenter
                    }
                    onToggled: if (checked) quoteBox.checked = false
                }
                HelpButton {
                    objectName: "partnerOrderHelp"
                    info: "Vela Partners supply these products at rates agreed for Vela users.\nTick this box and these items are ordered from the partner at your partner buying rates."
                }
            }

            // ---- the account's lists and the delivery priority ---------
            GridLayout {
                columns: 2
                columnSpacing: page.gap
                rowSpacing: page.gap / 2

                Label {
                    text: page.pickList1Label
                    textFormat: Text.PlainText
                    font.pixelSize: Style.textSize
                    visible: list1Combo.visible
                }
                OComboBox {
                    id: list1Combo
                    objectName: "completeList1"
                    Accessible.name: page.pickList1Label
                    Layout.preferredWidth: page.comboWidth
                    visible: page.pickList1.length > 0
                    model: page.pickList1
                    onActivated: page.storeChoice("list1sel_s", page.pickList1[index])
                }
                Label {
                    text: page.pickList2Label
                    textFormat: Text.PlainText
                    font.pixelSize: Style.textSize
                    visible: list2Combo.visible
                }
                OComboBox {
                    id: list2Combo
                    objectName: "completeList2"
                    Accessible.name: page.pickList2Label
                    Layout.preferredWidth: page.comboWidth
                    visible: page.pickList2.length > 0
                    model: page.pickList2
                    onActivated: page.storeChoice("list2sel_s", page.pickList2[index])
                }
                Label {
                    text: "Priority"
                    font.pixelSize: Style.textSize
                    visible: priorityCombo.visible
                }
                OComboBox {
                    id: priorityCombo
                    objectName: "priorityCombo"
                    Accessible.name: "Priority"
                    Layout.preferredWidth: page.comboWidth
                    visible: page.priorityOffered
                    model: Pages.priorities
                    onActivated: page.storeChoice("delType_s", Pages.priorities[index])
                }
            }

            OButton2 {
                id: queueButton
                objectName: "queueButton"
                Layout.topMargin: page.gap
                text: "Queue For Sending"
                enabled: page.queueAllowed
                onClicked: page.queueForSending()
            }
        }
    }

    // ---- the document view -------------------------------------------

    Rectangle {
        id: docOverlay
        objectName: "documentOverlay"
        anchors.fill: parent
        visible: false
        color: Style.fieldFill
        z: 10

        Keys.onEscapePressed: page.closeDocument()

        // "Close" has a bar of its own, so it never covers the document.
        Rectangle {
            id: docBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Style.buttonHeight + Style.pageMargin
            color: Style.lightGrey

            OButton2 {
                id: docClose
                objectName: "documentClose"
                text: "Close"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: Style.pageMargin
                onClicked: page.closeDocument()
                Keys.onEscapePressed: page.closeDocument()
            }
        }

        OWebView {
            id: docView
            objectName: "documentView"
            anchors.top: docBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            orderState: 2
            noPrint: false
        }
    }
}
