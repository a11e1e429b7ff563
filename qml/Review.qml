import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "comps"
import "review.js" as R

// The order looked over before it is completed: every item with its price
// lines, margins and warnings, items left out or put back, the sort of the
// list, and the money of the order: additions, discount, deposit, balance
// and the paid-in-full mark. The customer signs from here.
//
// Every edit goes straight into the order object (so closing the window
// keeps it); the order is saved when the page is left, and a page whose
// save failed says so and stays.
Page {
    id: reviewPage
    objectName: "reviewPage"

    property var order: _myOrder
    // The window's message popup; absent when the page is shown on its own.
    property var errorSink: typeof errorPopup !== "undefined" ? errorPopup : null

    // ---- settings, read when the page opens --------------------------------
    readonly property bool showMargins: localSettings.value("margins_b", false) === true
    readonly property bool vatRegistered: localSettings.value("vr_b", false) === true
    readonly property var maxDiscountSetting: localSettings.value("maxd_d", 20)
    readonly property bool prodSort: localSettings.value("prodSort_b", false) === true
    readonly property string additionsText: settingText("additional_s", "Additions (-/+)")
    readonly property string agreementText: settingText("cconf_s", "")
    readonly property var vatSetting: localSettings.value("vr_d", 20)
    readonly property var paymentTypes: order.paymentTypes()

    // ---- page values -------------------------------------------------------
    property bool details: localSettings.value("revDet_b", true) === true
    property real fitting: 0
    property real discount: 0
    property real deposit: 0
    property bool confirmed: false
    property var props: ({})
    // A sum of the parts is pending after an include box changed.
    property bool summing: false
    property bool signing: signatureLoader.active
    // Nothing is written into the order until the page has read it.
    property bool ready: false

    readonly property bool paidInFull: props.pif === true
    readonly property real vat: R.vatRate(order.zeroVat, order.exVat, vatSetting)
    readonly property real totalValue: R.total(order.partsPrice, fitting)
    readonly property real balanceValue: R.balance(totalValue, discount, deposit)
    readonly property real trade: R.tradeCosts(order.itemsTradeCosts, order.optsTradeCosts, vat, vatRegistered)
    readonly property real marginValue: R.margin(totalValue, discount, trade)
    readonly property bool quoteOnly: R.quoteOnlyChecked(confirmed, deposit)
    readonly property bool discountAlert: R.discountAlert(discount, maxDiscountSetting)

    // Sizes of this page: the money columns of the grid and of the rows.
    readonly property int fieldWidth: 130
    readonly property int labelWidth: 130
    readonly property int comboWidth: 140
    readonly property int cellWidth: 90
    readonly property int thumbWidth: 240
    readonly property int thumbHeight: 80
    readonly property int payWidth: 60
    // Between the rows of the grid and the left column, and beside the
    // signature button.
    readonly property int rowGap: 6
    readonly property int thumbGap: 10

    background: Rectangle { color: "white" }

    function settingText(key, fallback) {
        var v = localSettings.value(key, fallback)
        return v === undefined || v === null || String(v) === "" ? fallback : String(v)
    }

    function now() {
        return new Date(Utils.currentMSecsSinceEpoch())
    }

    Component.onCompleted: {
        fitting = R.amount(order.fittingCost)
        discount = Math.min(R.maxDiscount, R.round5(R.readNumber(order.discount)))
        deposit = R.amount(order.deposit)
        confirmed = order.confirmed
        props = R.copy(order.properties)
        additionsField.text = R.moneyText(fitting)
        discountField.text = R.discountText(discount)
        depositField.text = R.moneyText(deposit)
        depositTypeCombo.currentIndex = paymentTypes.indexOf(order.paytype)
        balanceTypeCombo.currentIndex = paymentTypes.indexOf(String(props.pif_pt === undefined ? "" : props.pif_pt))

        // The rows keep their places while items are left out and put back.
        orderItemsProxyModel.dynamicSortFilter = false
        var sortIndex = R.sortIndex(localSettings.value("revSortOrd", "Room"))
        sortCombo.currentIndex = sortIndex
        order.sortOrdersBy(R.sortRole(sortIndex))
        applyWorksheetBox.checked = R.appliesToWorksheet(props)
        itemsView.model = orderItemsProxyModel

        ready = true
        order.sumPartsPrice()
        calcPrices()
        firstField().forceActiveFocus()
    }

    // However the page goes, the list is left sorting as it changes.
    Component.onDestruction: orderItemsProxyModel.dynamicSortFilter = true

    function firstField() {
        return details ? additionsField : depositField
    }

    // The money as it stands goes into the order at once; an order with a
    // deposit, or signed or marked by the user, is no quote.
    function store() {
        if (!ready)
            return
        order.fittingCost = fitting
        order.discount = discount
        order.deposit = deposit
        order.balance = balanceValue
        order.confirmed = !quoteOnly
        order.changed = true
    }

    // After any change of the parts, additions, discount or deposit. A
    // balance being typed is left as it is typed.
    function calcPrices() {
        if (!balanceField.activeFocus)
            balanceField.text = R.moneyText(balanceValue)
        store()
    }

    onBalanceValueChanged: calcPrices()

    // The discount a typed balance implies.
    function calcDiscount(typedBalance) {
        var d = R.discountFromBalance(totalValue, typedBalance, deposit)
        if (d === null)
            return
        discount = d
        discountField.text = R.discountText(d)
        order.date = now()
        store()
    }

    function setSort(index) {
        var role = R.sortRole(index)
        props = R.withProperty(props, "sortBy", role)
        order.properties = props
        order.sortOrdersBy(role)
        localSettings.setValue("revSortOrd", R.sortEntries[index].name)
        applyWorksheetBox.checked = R.appliesToWorksheet(props)
    }

    function setPaidInFull(paid) {
        props = R.propertiesPaid(props, paid)
        if (paid)
            confirmed = true
        else
            balanceTypeCombo.currentIndex = -1
        order.properties = props
        store()
    }

    // An include box changed: the sum runs a moment later, and the boxes
    // wait for it, so quick clicks cannot run ahead of the sum.
    function includeChanged() {
        summing = true
        sumTimer.restart()
    }

    Timer {
        id: sumTimer
        interval: 200
        onTriggered: {
            order.sumPartsPrice()
            reviewPage.summing = false
        }
    }

    function openSignature() {
        details = false
        signatureLoader.active = true
    }

    function closeSignature() {
        signatureLoader.active = false
    }

    function signatureAccepted(action) {
        order.date = now()
        // A signed order is no quote: it is stored as confirmed.
        confirmed = true
        if (action === "remove")
            order.signature = ""
        store()
        closeSignature()
    }

    // Leaving the page: the money and the sort choice go into the order and
    // the order is saved. False when the save failed (shown); the window
    // then keeps the page.
    function saveData() {
        if (sumTimer.running) {
            sumTimer.stop()
            order.sumPartsPrice()
            summing = false
        }
        // The edited field finishes its edit first.
        reviewPage.forceActiveFocus()
        store()
        closeSignature()
        props = R.propertiesOnLeaving(props, applyWorksheetBox.checked, prodSort)
        order.properties = props
        order.changed = true
        if (!order.saveOrder()) {
            if (errorSink)
                errorSink.show("The order could not be saved.\nCheck that the data folder can be written to, then try again.")
            return false
        }
        orderItemsProxyModel.dynamicSortFilter = true
        return true
    }

    // A money field of the grid: numbers as typed, right-aligned, greyed
    // while read-only.
    component MoneyField: OTextField {
        Layout.preferredWidth: reviewPage.fieldWidth
        horizontalAlignment: TextInput.AlignRight
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        textColor: readOnly ? Style.darkishGrey : Style.textBlack
        background: Rectangle {
            implicitHeight: Style.buttonHeight
            color: parent.readOnly ? Style.veryLightGrey : Style.fieldFill
            border.color: parent.activeFocus ? Style.orange : Style.midGrey
            border.width: parent.activeFocus ? 2 : 1
        }
    }

    // The sort and payment-type lists: the kit's combo, in the page's
    // text size.
    component ListCombo: OComboBox {
        font.pixelSize: Style.textSize
    }

    component GridLabel: Label {
        Layout.preferredWidth: reviewPage.labelWidth
        horizontalAlignment: Text.AlignRight
        font.pixelSize: Style.textSize
        color: Style.textBlack
        wrapMode: Text.WordWrap
    }

    ListView {
        id: itemsView
        objectName: "reviewList"
        anchors.fill: parent
        clip: true
        // Given its rows once they are sorted (Component.onCompleted).
        model: null
        interactive: !reviewPage.signing
        // No current row: the view never jumps to one when the list changes.
        currentIndex: -1
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "reviewScrollBar" }

        // The money and the choices above the rows scroll with them: they
        // sit in the place the header keeps free at the top of the list.
        header: Item {
            width: itemsView.width
            height: topSection.implicitHeight
        }

        ColumnLayout {
            id: topSection
            objectName: "reviewTop"
            // Declared children stay on the view itself; this one moves
            // with the rows.
            Component.onCompleted: parent = itemsView.contentItem
            y: itemsView.headerItem ? itemsView.headerItem.y : -implicitHeight
            width: itemsView.width
            spacing: Style.formSpacing

            // Side by side where there is room (the grid on the right, above
            // the price column), else one above the other.
            GridLayout {
                id: topGrid
                Layout.fillWidth: true
                Layout.margins: Style.pageMargin
                columnSpacing: Style.pageMargin
                rowSpacing: Style.pageMargin
                // From the room the page gives, not the grid's own width,
                // which follows its columns.
                readonly property bool wide: topSection.width - 2 * Style.pageMargin
                                             >= leftColumn.implicitWidth + moneyGrid.implicitWidth + 2 * columnSpacing
                columns: wide ? 3 : 1

                // ---- left: signature, quote, details, sort, margin ------------
                ColumnLayout {
                    id: leftColumn
                    Layout.alignment: Qt.AlignTop
                    spacing: reviewPage.rowGap

                    RowLayout {
                        spacing: reviewPage.thumbGap
                        OButton2 {
                            id: signatureButton
                            objectName: "signatureButton"
                            text: "Signature..."
                            Accessible.name: "Signature"
                            onClicked: reviewPage.openSignature()
                        }
                        Rectangle {
                            objectName: "signatureThumb"
                            implicitWidth: reviewPage.thumbWidth
                            implicitHeight: reviewPage.thumbHeight
                            color: Style.fieldFill
                            border.color: Style.midGrey
                            Accessible.role: Accessible.Button
                            Accessible.name: "Signature"
                            Image {
                                objectName: "signatureImage"
                                anchors.fill: parent
                                anchors.margins: 1
                                fillMode: Image.PreserveAspectFit
                                source: reviewPage.order.signature
                                cache: false
                            }
                            MouseArea {
                                objectName: "signatureThumbArea"
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: reviewPage.openSignature()
                            }
                        }
                    }

                    CheckBox {
                        id: quoteOnlyBox
                        objectName: "quoteOnlyBox"
                        text: "Quote only"
                        Accessible.name: text
                        checked: reviewPage.quoteOnly
                        enabled: R.quoteOnlyEnabled(reviewPage.deposit, reviewPage.paidInFull)
                        onToggled: {
                            reviewPage.confirmed = !checked
                            reviewPage.order.date = reviewPage.now()
                            reviewPage.store()
                            checked = Qt.binding(function () { return reviewPage.quoteOnly })
                        }
                    }

                    CheckBox {
                        id: detailsBox
                        objectName: "detailsBox"
                        text: "Details"
                        Accessible.name: text
                        checked: reviewPage.details
                        onToggled: reviewPage.details = checked
                    }

                    RowLayout {
                        objectName: "sortRow"
                        visible: reviewPage.details
                        spacing: Style.formSpacing
                        Label {
                            text: "Sort by"
                            font.pixelSize: Style.textSize
                        }
                        ListCombo {
                            id: sortCombo
                            objectName: "sortCombo"
                            Layout.preferredWidth: reviewPage.comboWidth + 20
                            model: R.sortNames()
                            Accessible.name: "Sort by"
                            onActivated: reviewPage.setSort(index)
                        }
                    }
                    CheckBox {
                        id: applyWorksheetBox
                        objectName: "applyWorksheetBox"
                        visible: reviewPage.details
                        text: "Apply to worksheet"
                        Accessible.name: text
                    }

                    RowLayout {
                        objectName: "marginRow"
                        visible: reviewPage.details && reviewPage.showMargins && R.marginShown(reviewPage.marginValue, reviewPage.trade)
                        spacing: Style.formSpacing
                        Label {
                            text: "Total Margin:"
                            font.pixelSize: Style.textSize
                        }
                        Label {
                            objectName: "marginValue"
                            text: R.moneyText(reviewPage.marginValue)
                            font.pixelSize: Style.textSize
                            font.bold: true
                        }
                        Label {
                            objectName: "marginPercent"
                            text: R.marginPercentText(reviewPage.marginValue, reviewPage.trade)
                            font.pixelSize: Style.textSize
                        }
                        HelpButton {
                            objectName: "marginHelp"
                            info: "An estimate of your margin.\nOnly prices calculated from price tables will show margins.\nThe margin is the profit minus your trade price, accounting for if you're VAT registered."
                        }
                    }
                }

                Item {
                    visible: topGrid.wide
                    Layout.fillWidth: true
                }

                // ---- right: the money grid ------------------------------------
                GridLayout {
                    id: moneyGrid
                    objectName: "moneyGrid"
                    Layout.alignment: Qt.AlignTop | Qt.AlignRight
                    columns: 3
                    columnSpacing: Style.formSpacing
                    rowSpacing: reviewPage.rowGap

                    // Additions
                    Item { visible: reviewPage.details; implicitWidth: 1 }
                    GridLabel {
                        objectName: "additionsLabel"
                        visible: reviewPage.details
                        text: reviewPage.additionsText
                    }
                    MoneyField {
                        id: additionsField
                        objectName: "additionsField"
                        visible: reviewPage.details
                        readOnly: reviewPage.paidInFull
                        Accessible.name: reviewPage.additionsText
                        onTextEdited: {
                            reviewPage.fitting = R.amount(text)
                            reviewPage.order.date = reviewPage.now()
                            reviewPage.store()
                        }
                        onEditingFinished: text = R.moneyText(reviewPage.fitting)
                    }

                    // Total
                    Item { visible: reviewPage.details; implicitWidth: 1 }
                    GridLabel {
                        visible: reviewPage.details
                        text: "Total"
                    }
                    MoneyField {
                        objectName: "totalField"
                        visible: reviewPage.details
                        readOnly: true
                        activeFocusOnTab: false
                        text: R.moneyText(reviewPage.totalValue)
                        Accessible.name: "Total"
                    }

                    // Discount
                    Item { visible: reviewPage.details; implicitWidth: 1 }
                    GridLabel {
                        objectName: "discountLabel"
                        visible: reviewPage.details
                        text: R.discountLabel(reviewPage.discountAlert)
                        color: reviewPage.discountAlert ? Style.textRed : Style.textBlack
                    }
                    MoneyField {
                        id: discountField
                        objectName: "discountField"
                        visible: reviewPage.details
                        readOnly: reviewPage.paidInFull
                        Accessible.name: "Discount %"
                        onTextEdited: {
                            reviewPage.discount = R.typedDiscount(text)
                            if (!R.keepsTypedDiscount(text))
                                text = R.discountText(reviewPage.discount)
                            reviewPage.order.date = reviewPage.now()
                            reviewPage.store()
                        }
                        onEditingFinished: text = R.discountText(reviewPage.discount)
                    }

                    // Price, in the short grid
                    Item { visible: !reviewPage.details; implicitWidth: 1 }
                    GridLabel {
                        visible: !reviewPage.details
                        text: "Price"
                    }
                    MoneyField {
                        objectName: "priceField"
                        visible: !reviewPage.details
                        readOnly: true
                        activeFocusOnTab: false
                        text: R.moneyText(R.price(reviewPage.totalValue, reviewPage.discount))
                        Accessible.name: "Price"
                    }

                    // Deposit
                    ListCombo {
                        id: depositTypeCombo
                        objectName: "depositTypeCombo"
                        Layout.preferredWidth: reviewPage.comboWidth
                        Layout.alignment: Qt.AlignRight
                        model: reviewPage.paymentTypes
                        // Keeps its place in the grid while hidden.
                        opacity: reviewPage.deposit > 0 ? 1 : 0
                        enabled: reviewPage.deposit > 0
                        Accessible.name: "Deposit payment type"
                        onActivated: {
                            reviewPage.order.paytype = reviewPage.paymentTypes[index]
                            reviewPage.order.changed = true
                        }
                    }
                    GridLabel {
                        text: "Deposit"
                    }
                    MoneyField {
                        id: depositField
                        objectName: "depositField"
                        readOnly: reviewPage.paidInFull
                        Accessible.name: "Deposit"
                        onTextEdited: {
                            reviewPage.deposit = R.amount(text)
                            reviewPage.store()
                        }
                        onEditingFinished: text = R.moneyText(reviewPage.deposit)
                    }

                    // Balance
                    RowLayout {
                        // Room for both, so the grid keeps its width when
                        // the payment type comes and goes.
                        Layout.preferredWidth: payButton.implicitWidth + spacing + reviewPage.comboWidth
                        spacing: reviewPage.rowGap
                        Item { Layout.fillWidth: true }
                        OButton2 {
                            id: payButton
                            objectName: "payButton"
                            text: "Pay?"
                            Accessible.name: "Pay"
                            visible: !reviewPage.quoteOnly
                            enabled: R.payEnabled(reviewPage.balanceValue)
                            implicitWidth: reviewPage.payWidth
                            onClicked: payDialog.open()
                        }
                        ListCombo {
                            id: balanceTypeCombo
                            objectName: "balanceTypeCombo"
                            Layout.preferredWidth: reviewPage.comboWidth
                            model: reviewPage.paymentTypes
                            visible: reviewPage.paidInFull
                            Accessible.name: "Balance payment type"
                            onActivated: {
                                reviewPage.props = R.withProperty(reviewPage.props, "pif_pt", reviewPage.paymentTypes[index])
                                reviewPage.order.properties = reviewPage.props
                                reviewPage.order.changed = true
                            }
                        }
                    }
                    GridLabel {
                        objectName: "balanceLabel"
                        text: R.balanceLabel(reviewPage.paidInFull)
                        textFormat: Text.StyledText
                    }
                    MoneyField {
                        id: balanceField
                        objectName: "balanceField"
                        readOnly: reviewPage.paidInFull
                        Accessible.name: "Balance"
                        onTextEdited: {
                            var b = R.amount(text)
                            if (b !== reviewPage.balanceValue)
                                reviewPage.calcDiscount(b)
                        }
                        onEditingFinished: text = R.moneyText(reviewPage.balanceValue)
                    }
                }
            }

            // Column heads of the price rows.
            RowLayout {
                objectName: "columnHeads"
                visible: reviewPage.details
                Layout.fillWidth: true
                Layout.leftMargin: Style.pageMargin
                Layout.rightMargin: Style.pageMargin
                spacing: 0
                Item { Layout.fillWidth: true }
                Repeater {
                    model: [{ t: "RRP", shown: true }, { t: "Discount", shown: true },
                            { t: "Margin", shown: reviewPage.showMargins }, { t: "Price", shown: true }]
                    Label {
                        objectName: "head" + modelData.t
                        visible: modelData.shown
                        text: modelData.t
                        Layout.preferredWidth: reviewPage.cellWidth
                        horizontalAlignment: Text.AlignRight
                        font.pixelSize: Style.textSize
                        font.bold: true
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Style.midGrey
            }
        }

        delegate: ReviewItem {
            width: itemsView.width
            number: index + 1
            item: model.qtObject
            details: reviewPage.details
            showMargins: reviewPage.showMargins
            cellWidth: reviewPage.cellWidth
            boxesEnabled: !reviewPage.summing
            onIncludeChanged: reviewPage.includeChanged()
        }
    }

    ConfirmDialog {
        id: payDialog
        objectName: "payDialog"
        question: R.payQuestion(reviewPage.paidInFull)
        onAccepted: reviewPage.setPaidInFull(!reviewPage.paidInFull)
    }

    Loader {
        id: signatureLoader
        objectName: "signatureLoader"
        active: false
        sourceComponent: Signature {
            agreementText: reviewPage.agreementText
            imageSize: Qt.size(reviewPage.thumbWidth, reviewPage.thumbHeight)
            onAccepted: reviewPage.signatureAccepted(action)
            onClosed: if (signatureLoader.active) reviewPage.closeSignature()
        }
        onLoaded: item.open()
    }
}
