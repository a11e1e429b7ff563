import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "../comps/html.js" as Html
import "tradecalc.js" as Calc

// The price calculator's panel: a trade price with its discount and markup,
// VAT and a customer discount, and what they make of the selling price and
// the margin. populate() fills it from a calculation map; accepted() writes
// the price and its map back when the user changed a figure.
ColumnLayout {
    id: panel
    objectName: "tradeCalc"

    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    property var settings: typeof localSettings !== "undefined" ? localSettings : null
    // -1: the item's own price; otherwise the option's row.
    property int optionIndex: -1
    property var orderItem: null
    property var currOption: null
    property var calcMap: ({})
    property real origPrice: 0

    // Set by any edit of the user's.
    property bool edited: false
    // The trade fields are always shown.
    readonly property bool margins_b: true
    // The discount is typed as a percentage instead of an amount.
    property bool percentMode: false
    property bool vatVisible: false
    property real vatRate: 20

    readonly property bool partner: orderItem ? orderItem.isVelaProduct() : false
    readonly property bool tradeEditable: !partner && (optionIndex < 0 || (currOption !== null && currOption.isAdded))

    readonly property var texts: ({ tradePrice: tradeField.text, tradeDisc: tradeDiscField.text,
                                    markup: markupField.text, discount: "0" })
    readonly property var base: Calc.values(texts, vatVisible ? vatRate : 0)
    readonly property real discountAmount: percentMode
                                          ? Calc.amountFromPercent(Calc.running(base).plusVat,
                                                                   Calc.num(discountField.text, Calc.ranges.discountPercent))
                                          : Calc.num(discountField.text, Calc.ranges.discount)
    readonly property var current: ({ trade: base.trade, tradeDisc: base.tradeDisc, markup: base.markup,
                                      vat: base.vat, discount: discountAmount, option: optionIndex >= 0,
                                      mapVat: Calc.mapNumber(calcMap, "vatRate") })
    readonly property var run: Calc.running(current)
    readonly property var shown: Calc.shown(run)

    readonly property string currencyText: Style.currency

    signal submit()

    function headerText() {
        if (!orderItem)
            return ""
        if (optionIndex < 0 || !currOption)
            return orderItem.itemInfo(-1)
        return Html.escapeHtml(currOption.optionGroup) + ": " + Html.escapeHtml(currOption.description)
                + "<br>" + orderItem.itemInfo(optionIndex) + "<br>Current Price: <b>"
                + Number(origPrice).toFixed(2) + "</b>"
    }

    function settingOn(key) {
        return settings ? settings.value(key, false) === true : false
    }

    function populate() {
        var f = Calc.fill(calcMap, settings ? settings.value("defMarkup_s", "") : "")
        vatRate = settings ? Calc.num(settings.value("vr_d", 20)) : 20
        vatVisible = Calc.vatShown(calcMap, settingOn("vat_show"), settingOn("vr_b"))
        percentMode = false
        tradeField.text = f.tradePrice
        tradeDiscField.text = f.tradeDisc
        markupField.text = f.markup
        discountField.text = f.discount
        header.text = headerText()
        edited = false
    }

    // False when nothing was changed.
    function accepted() {
        if (!edited || !order || !Calc.differs(current, calcMap))
            return false
        var map = Calc.editedMap(current)
        var price = run.finalPrice.toFixed(2)
        if (optionIndex >= 0) {
            if (!currOption)
                return false
            // The map first: pricing the edited option records its
            // discount against the figures it was priced from.
            currOption.optsCalcMap = map
            currOption.manualPrice = true
            currOption.price = price
            order.optionPriceEdited()
        } else {
            if (!orderItem)
                return false
            orderItem.calcMap = map
            order.manualBlindPrice(price, true)
        }
        return true
    }

    function focusFirst() {
        var first = tradeField.enabled ? tradeField : (tradeDiscField.enabled ? tradeDiscField : markupField)
        first.forceActiveFocus()
    }

    function togglePercent() {
        // The discount keeps its amount, typed the other way.
        var amount = discountAmount
        var percent = run.discountPercent
        percentMode = !percentMode
        discountField.text = percentMode ? (Math.abs(percent) < 0.00005 ? "" : percent.toFixed(4))
                                         : Calc.money(amount)
    }

    spacing: Style.formSpacing

    Label {
        objectName: "tradeCalcTitle"
        text: "Price Calculator"
        font.bold: true
        font.pixelSize: Style.largeSize
    }

    Label {
        id: header
        objectName: "tradeCalcHeader"
        Layout.fillWidth: true
        textFormat: Text.RichText
        wrapMode: Text.Wrap
    }

    GridLayout {
        columns: 3
        columnSpacing: Style.formSpacing
        rowSpacing: Style.formSpacing
        Layout.fillWidth: true

        Label { text: "Trade Price" }
        OTextField {
            id: tradeField
            objectName: "tradePriceField"
            Accessible.name: "Trade Price"
            Layout.fillWidth: true
            enabled: panel.tradeEditable
            validator: FigureValidator { bottom: Calc.ranges.tradePrice.bottom; top: Calc.ranges.tradePrice.top
                                         decimals: Calc.ranges.tradePrice.decimals }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            focus: true
            onTextEdited: panel.edited = true
            onAccepted: panel.submit()
        }
        Item { width: 1; height: 1 }

        Label { text: "Trade Discount %" }
        OTextField {
            id: tradeDiscField
            objectName: "tradeDiscField"
            Accessible.name: "Trade Discount %"
            Layout.fillWidth: true
            enabled: !panel.partner
            validator: FigureValidator { bottom: Calc.ranges.tradeDisc.bottom; top: Calc.ranges.tradeDisc.top
                                         decimals: Calc.ranges.tradeDisc.decimals }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: panel.edited = true
            onAccepted: panel.submit()
        }
        Label { objectName: "tradeWithDisc"; text: panel.shown.withDisc; textFormat: Text.PlainText }

        Label { text: "Markup %" }
        OTextField {
            id: markupField
            objectName: "markupField"
            Accessible.name: "Markup %"
            Layout.fillWidth: true
            validator: FigureValidator { bottom: Calc.ranges.markup.bottom; top: Calc.ranges.markup.top
                                         decimals: Calc.ranges.markup.decimals }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: panel.edited = true
            onAccepted: panel.submit()
        }
        Label { objectName: "plusMarkup"; text: panel.shown.plusMarkup }

        Label { text: "+VAT %"; visible: panel.vatVisible }
        OComboBox {
            id: vatCombo
            objectName: "vatCombo"
            Accessible.name: "+VAT %"
            visible: panel.vatVisible
            Layout.fillWidth: true
            level: -2
            model: [String(panel.vatRate)]
            onActivated: panel.edited = true
        }
        Label { objectName: "plusVat"; text: panel.shown.plusVat; visible: panel.vatVisible }

        Label { text: "Discount" }
        RowLayout {
            Layout.fillWidth: true
            OTextField {
                id: discountField
                objectName: "discountField"
                Accessible.name: panel.percentMode ? "Discount %" : "Discount"
                Layout.fillWidth: true
                validator: FigureValidator {
                    bottom: panel.percentMode ? Calc.ranges.discountPercent.bottom : Calc.ranges.discount.bottom
                    top: panel.percentMode ? Calc.ranges.discountPercent.top : Calc.ranges.discount.top
                    decimals: panel.percentMode ? Calc.ranges.discountPercent.decimals : Calc.ranges.discount.decimals
                }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: panel.edited = true
                onAccepted: panel.submit()
            }
            Button {
                id: percentToggle
                objectName: "discountModeButton"
                Accessible.name: panel.percentMode ? "Discount as an amount" : "Discount as a percentage"
                implicitWidth: Style.buttonHeight
                contentItem: Label {
                    text: panel.percentMode ? "%" : panel.currencyText
                    textFormat: Text.RichText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: panel.togglePercent()
            }
        }
        Label {
            objectName: "discountOther"
            // The other form of the discount: its share of the price with
            // VAT, or in percent mode the amount it comes to.
            text: panel.percentMode ? Calc.money(panel.discountAmount)
                                    : (panel.shown.discountPercent === "" ? "" : panel.shown.discountPercent + "%")
        }

        Label { text: "Final Price"; font.bold: true }
        Label {
            objectName: "finalPrice"
            text: panel.shown.finalPrice
            font.bold: true
            Accessible.name: "Final Price " + text
        }
        Item { width: 1; height: 1 }

        Label { text: "Margin"; visible: panel.margins_b }
        Label {
            objectName: "marginValue"
            visible: panel.margins_b
            text: panel.shown.margin
            Accessible.name: "Margin " + text
        }
        Item { width: 1; height: 1 }
    }
}
