import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml"
import "qrc:/qml/comps"
import "qrc:/qml/appointment.js" as Apt
import "qrc:/qml/orderpages.js" as Pages

// The customer page: who the order is for, how to reach them, the
// appointment and the order's notes. Every field writes into the open
// order; the order is saved when the page is left.
Page {
    id: page
    objectName: "customerPage"

    // Home, the capture page, and a change of the ex-VAT choice (after
    // which the order must pass the review page again before completing).
    signal finished()
    signal tradeChanged()
    signal capture()

    property var order: typeof _myOrder !== "undefined" ? _myOrder : null

    // The page's own sizes.
    readonly property int gap: 10
    readonly property int addressHeight: 150
    readonly property int emailPopupWidth: 420

    // Read from the settings each time the page is shown.
    property var accounts: []
    property bool showAppointments: true
    property bool exVatOffered: false
    property var pickList1: []
    property string pickList1Label: "Select"

    readonly property string appointmentText: order ? Apt.appointmentText(order.apType, order.appointment) : ""
    readonly property bool hasAppointment: order ? Apt.isValidDate(order.appointment) : false

    function settingsValue(key, fallback) {
        return typeof localSettings !== "undefined" ? localSettings.value(key, fallback) : fallback
    }

    function showError(text) {
        if (typeof errorPopup !== "undefined" && errorPopup)
            errorPopup.show(text)
        else
            console.warn(text)
    }

    readonly property string saveFailedText: "The order could not be saved.\nIt is still open on this page: check that the data folder can be written to, then try again."

    // What becoming visible reads afresh.
    function refresh() {
        if (typeof savedOrders !== "undefined" && savedOrders)
            savedOrders.setUserList()
        accounts = order ? order.bdAccounts() : []
        showAppointments = settingsValue("showAppointments_b", true) === true
        // A missing rate is the one the application started with.
        var rate = settingsValue("vr_d", typeof Utils !== "undefined" ? Utils.baseVATrate() : 0)
        exVatOffered = Pages.exVatShown(settingsValue("vr_b", ""), rate, settingsValue("uae_compliant", ""))
        pickList1 = Pages.pickEntries(typeof localSettings !== "undefined" ? localSettings.getList("list1_sl") : "")
        pickList1Label = Pages.textOr(settingsValue("list1lbl_s", "Select"), "Select")
        list1Combo.currentIndex = Pages.pickIndex(pickList1, order && order.properties ? order.properties.list1sel_s : "")
        accountCombo.currentIndex = order ? accounts.indexOf(order.bdaccnt) : -1
        addressArea.textarea.forceActiveFocus()
    }

    // The field being edited writes its text before anything else reads
    // the order.
    function commitFocused() {
        page.forceActiveFocus()
    }

    // Leaving the page saves the order; a failed save is shown and the user
    // stays here (or is brought back), so nothing typed is lost unseen.
    function saveOrder() {
        if (!order || order.orderID === "")
            return true
        commitFocused()
        order.changed = true
        if (order.saveOrder())
            return true
        showError(saveFailedText)
        return false
    }

    // Set while "Next..." has saved already, so hiding does not save again.
    property bool savedForLeaving: false

    function leave() {
        if (savedForLeaving) {
            savedForLeaving = false
            return
        }
        if (saveOrder())
            return
        // The window is changing its state right now and takes no other
        // change until it is done; the order is still open unless the
        // window closed it (Home).
        Qt.callLater(function () {
            if (order && order.orderID !== "" && typeof mainPage !== "undefined" && mainPage)
                mainPage.state = "Customer"
        })
    }

    // An edit is a change of the order: whoever saves it next (this page
    // or the window on its way Home) writes it.
    function store(name, value) {
        if (!order || order[name] === value)
            return
        order[name] = value
        order.changed = true
    }

    function storeAddress(text) {
        if (!order)
            return
        if (String(text).trim() === "") {
            store("custAddress", "")
            return
        }
        if (text === order.custAddress)
            return
        var email = order.custEmail
        store("custAddress", text)
        // A pasted contact block is split into the separate fields.
        order.processAddress(text)
        if (order.custEmail !== email)
            resetMailCheck()
    }

    // A new e-mail address is no longer the one the mail service refused,
    // so the orders page stops asking for it to be corrected. The check
    // result lives on the order object, where the orders page keeps it.
    function resetMailCheck() {
        if (order)
            order.mailCheckResult = 0
    }

    function setProperty(key, value) {
        var p = order.properties ? order.properties : {}
        if (value === "")
            delete p[key]
        else
            p[key] = value
        order.properties = p
        order.changed = true
    }

    // The ex-VAT choice changes every price, so the deposit goes; a
    // deposit already taken is dropped only when the user agrees. The
    // payments recorded are left as they are.
    function exVatChosen(want) {
        exVatBox.checked = Qt.binding(function () { return page.order ? page.order.exVat : false })
        if (!order || want === order.exVat)
            return
        if (Pages.depositToDrop(order.deposit)) {
            depositQuestion.wanted = want
            depositQuestion.question = "Changing how VAT is shown on the quote or invoice clears the deposit of "
                    + Style.currency + Number(order.deposit).toFixed(2)
                    + ".<p>The payments already recorded are kept.<p>Press 'Yes' to continue"
            depositQuestion.open()
            return
        }
        applyExVat(want)
    }

    function applyExVat(want) {
        order.exVat = want
        order.deposit = 0
        order.recalcPrices()
        order.changed = true
        tradeChanged()
    }

    function next() {
        nextButton.forceActiveFocus()
        if (!saveOrder())
            return
        savedForLeaving = true
        capture()
        // A window that did not leave the page (no capture page) saves next time.
        if (visible)
            savedForLeaving = false
    }

    onVisibleChanged: {
        if (visible)
            refresh()
        else
            leave()
    }
    Component.onCompleted: if (visible) refresh()

    background: Rectangle { color: Style.fieldFill }

    Flickable {
        id: flick
        objectName: "customerFlick"
        anchors.fill: parent
        contentWidth: width
        // The laid-out height: reading the implicit one here would lay the
        // wrapped texts out again while it is read.
        contentHeight: content.height + 2 * Style.pageMargin
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        RowLayout {
            id: content
            x: Style.pageMargin
            y: Style.pageMargin
            width: flick.width - 2 * Style.pageMargin
            spacing: Style.pageMargin

            // ---- the customer ------------------------------------------
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                spacing: 6

                Label {
                    text: "Name and Address:"
                    font.pixelSize: Style.textSize
                    font.bold: true
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: page.addressHeight
                    OTextArea2 {
                        id: addressArea
                        objectName: "customerAddress"
                        anchors.fill: parent
                        text: page.order ? page.order.custAddress : ""
                        textarea.objectName: "customerAddressText"
                        // Also the area's accessible name.
                        textarea.placeholderText: "Name and Address"
                        nextTab: emailField
                        onEditingFinished: page.storeAddress(text)
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: page.gap
                    rowSpacing: 6

                    Label { text: "Email"; font.pixelSize: Style.textSize }
                    OTextField {
                        id: emailField
                        objectName: "customerEmail"
                        Accessible.name: "Email"
                        Accessible.description: "Press Enter to change the e-mail address"
                        Layout.fillWidth: true
                        readOnly: true
                        placeholderText: "Email"
                        text: page.order ? page.order.custEmail : ""
                        textColor: text !== "" && typeof Utils !== "undefined" && !Utils.validEmail(text)
                                   ? Style.textRed : Style.textBlack
                        Keys.onReturnPressed: emailPopup.openFor()
                        Keys.onEnterPressed: emailPopup.openFor()
                        Keys.onSpacePressed: emailPopup.openFor()
                        MouseArea {
                            objectName: "customerEmailArea"
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: emailPopup.openFor()
                        }
                    }

                    Label {
                        text: "Phone Number"
                        font.pixelSize: Style.textSize
                        visible: phoneField.visible
                    }
                    OTextField {
                        id: phoneField
                        objectName: "customerPhone"
                        Accessible.name: "Phone Number"
                        Layout.fillWidth: true
                        visible: Style.theme === 0
                        placeholderText: "Phone Number"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: page.order ? page.order.custPhone : ""
                        onEditingFinished: page.store("custPhone", text.trim())
                    }

                    Label { text: "Postcode"; font.pixelSize: Style.textSize }
                    OTextField {
                        id: postcodeField
                        objectName: "customerPostcode"
                        Accessible.name: "Postcode"
                        Layout.fillWidth: true
                        placeholderText: "Postcode"
                        text: page.order ? page.order.custPcode : ""
                        onEditingFinished: page.store("custPcode", text.trim())
                    }

                    Label {
                        text: "Account:"
                        font.pixelSize: Style.textSize
                        visible: accountCombo.visible
                    }
                    OComboBox {
                        id: accountCombo
                        objectName: "accountCombo"
                        Accessible.name: "Account"
                        Layout.fillWidth: true
                        visible: page.accounts.length > 0
                        model: page.accounts
                        onActivated: page.store("bdaccnt", page.accounts[index])
                    }

                    Label {
                        text: page.pickList1Label
                        textFormat: Text.PlainText
                        font.pixelSize: Style.textSize
                        visible: list1Combo.visible
                    }
                    OComboBox {
                        id: list1Combo
                        objectName: "customerList1"
                        Accessible.name: page.pickList1Label
                        Layout.fillWidth: true
                        visible: page.pickList1.length > 0
                        model: page.pickList1
                        onActivated: if (page.order) page.setProperty("list1sel_s", page.pickList1[index])
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: page.gap
                    OButton2 {
                        id: appointmentButton
                        objectName: "customerAppointmentButton"
                        text: "Appointment:"
                        visible: page.showAppointments
                        onClicked: appointmentDialog.openForOrder()
                    }
                    Label {
                        text: "Appointment:"
                        font.pixelSize: Style.textSize
                        visible: !page.showAppointments && page.hasAppointment
                    }
                    Label {
                        objectName: "customerAppointmentText"
                        Layout.fillWidth: true
                        text: page.appointmentText
                        textFormat: Text.PlainText
                        font.pixelSize: Style.textSize
                        elide: Text.ElideRight
                        Accessible.name: text
                    }
                }

                CheckBox {
                    id: exVatBox
                    objectName: "exVatBox"
                    text: "Show ex VAT prices on quote/invoice"
                    Accessible.name: text
                    visible: page.exVatOffered
                    checked: page.order ? page.order.exVat : false
                    onToggled: page.exVatChosen(checked)
                }

                // At the foot of the left column, level with the last notes:
                // "Next..." and beside it the advertisement panel in its narrow
                // form, which takes the room left there, so that "Next..." stays
                // in view. Each showing of the page draws the next advertisement.
                Item { Layout.fillHeight: true; Layout.minimumHeight: Style.pageMargin }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.maximumHeight: Style.advertHeight
                    spacing: page.gap
                    OButton2 {
                        id: nextButton
                        objectName: "customerNext"
                        Layout.alignment: Qt.AlignBottom
                        text: "Next..."
                        onClicked: page.next()
                    }
                    Advertisement {
                        id: advertisement
                        objectName: "customerAdvertisement"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: Style.buttonHeight
                        Layout.preferredHeight: Style.buttonHeight
                        fat: false
                        fillMode: Image.PreserveAspectFit
                        horizontalAlignment: Image.AlignLeft
                        verticalAlignment: Image.AlignBottom
                    }
                }
            }

            // ---- notes -------------------------------------------------
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 6

                Label { text: "Appointment notes:"; font.pixelSize: Style.textSize; font.bold: true }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Pages.notesHeight(page.height)
                    OTextArea2 {
                        id: orderNotesArea
                        objectName: "orderNotesArea"
                        anchors.fill: parent
                        text: page.order ? page.order.orderNotes : ""
                        textarea.objectName: "orderNotesText"
                        textarea.placeholderText: "Appointment notes"
                        nextTab: quoteNotesArea.visible ? quoteNotesArea.textarea : jobNotesArea.textarea
                        onEditingFinished: page.store("orderNotes", text)
                    }
                }

                Label {
                    text: "Customer notes:"
                    font.pixelSize: Style.textSize
                    font.bold: true
                    visible: quoteNotesBox.visible
                }
                Item {
                    id: quoteNotesBox
                    Layout.fillWidth: true
                    Layout.preferredHeight: Pages.notesHeight(page.height)
                    visible: Style.theme === 0
                    OTextArea2 {
                        id: quoteNotesArea
                        objectName: "quoteNotesArea"
                        anchors.fill: parent
                        text: page.order ? page.order.quoteNotes : ""
                        textarea.objectName: "quoteNotesText"
                        textarea.placeholderText: "Customer notes"
                        nextTab: jobNotesArea.textarea
                        onEditingFinished: page.store("quoteNotes", text)
                    }
                }

                Label {
                    text: Style.theme === 0 ? "Worksheet notes:" : "Order Notes:"
                    font.pixelSize: Style.textSize
                    font.bold: true
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Pages.notesHeight(page.height)
                    OTextArea2 {
                        id: jobNotesArea
                        objectName: "jobNotesArea"
                        anchors.fill: parent
                        text: page.order ? page.order.jobNotes : ""
                        textarea.objectName: "jobNotesText"
                        textarea.placeholderText: Style.theme === 0 ? "Worksheet notes" : "Order Notes"
                        // The last field: Tab goes round to the first.
                        nextTab: addressArea.textarea
                        onEditingFinished: page.store("jobNotes", text)
                    }
                }

            }
        }
    }

    // ---- dialogs ---------------------------------------------------------

    AppointmentDialog {
        id: appointmentDialog
        onSaved: if (!ok) page.showError(page.saveFailedText)
    }

    // The e-mail address is changed in a field of its own, shown in lower
    // case as it is stored; Escape leaves the address as it was.
    Popup {
        id: emailPopup
        objectName: "customerEmailPopup"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Style.dialogTop
        width: page.emailPopupWidth
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape

        function openFor() {
            emailEdit.text = page.order ? page.order.custEmail : ""
            open()
        }

        function store() {
            var address = emailEdit.text.trim().toLowerCase()
            if (page.order && address !== page.order.custEmail) {
                page.store("custEmail", address)
                page.resetMailCheck()
            }
            close()
        }

        onOpened: emailEdit.forceActiveFocus()
        onClosed: emailField.forceActiveFocus()

        contentItem: RowLayout {
            spacing: 8
            OTextField {
                id: emailEdit
                objectName: "customerEmailEdit"
                Accessible.name: "Email"
                Layout.fillWidth: true
                placeholderText: "Email"
                font.capitalization: Font.AllLowercase
                inputMethodHints: Style.emailhints
                EnterKey.type: Qt.EnterKeyDone
                textColor: text !== "" && typeof Utils !== "undefined" && !Utils.validEmail(text.trim().toLowerCase())
                           ? Style.textRed : Style.textBlack
                onAccepted: emailPopup.store()
            }
            OButton2 {
                objectName: "customerEmailClose"
                text: "Close"
                onClicked: emailPopup.store()
            }
        }
    }

    ConfirmDialog {
        id: depositQuestion
        objectName: "depositQuestion"
        property bool wanted: false
        // The currency is an HTML entity, which only rich text knows.
        label.textFormat: Text.RichText
        onAccepted: page.applyExVat(wanted)
    }
}
