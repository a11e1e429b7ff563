import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0

// The price calculator of the item (optionIndex -1) or of one option (its
// row in the item's options view): Ok takes the figures typed into the
// panel, Reset goes back to the catalogue's price. Loaded when it is wanted
// and discarded when closed.
Dialog {
    id: dlg
    objectName: "priceCalc"

    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    property int optionIndex: -1
    property var orderItem: null
    property var currOption: null
    // A copy of the calculation map being edited.
    property var calcMap: ({})
    property real origPrice: 0
    readonly property alias tradeCalc: trade

    function populate() {
        orderItem = order ? order.getVelaOrderItem() : null
        currOption = null
        if (!orderItem) {
            calcMap = {}
            origPrice = 0
        } else if (optionIndex < 0) {
            origPrice = orderItem.item_price
            calcMap = orderItem.calcMap
        } else {
            currOption = order.getOption(optionIndex)
            if (currOption) {
                var p = parseFloat(currOption.price)
                origPrice = isFinite(p) ? p : 0
                calcMap = currOption.optsCalcMap
            }
        }
        trade.populate()
    }

    // Back to the catalogue's price: the hand-set price, its band and its
    // calculator figures go.
    function resetPrice() {
        if (!order || !orderItem)
            return
        if (optionIndex >= 0) {
            if (!currOption)
                return
            currOption.manualPrice = false
            order.optionSelected(currOption.optionGroup, currOption.description, optionIndex)
        } else {
            orderItem.manualPrice = false
            orderItem.bl_bandOverride = ""
            orderItem.calcMap = {}
        }
        order.processOrderItem(true)
        populate()
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: Math.min(Style.calcMaxWidth, parent.width)
    height: Math.min(implicitHeight, Style.calcMaxHeight, parent.height)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: populate()
    onOpened: trade.focusFirst()
    onAccepted: trade.accepted()
    onReset: resetPrice()

    contentItem: Flickable {
        id: flick
        clip: true
        implicitHeight: trade.implicitHeight
        contentWidth: width
        contentHeight: trade.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        TradeCalc {
            id: trade
            width: flick.width
            optionIndex: dlg.optionIndex
            orderItem: dlg.orderItem
            currOption: dlg.currOption
            calcMap: dlg.calcMap
            origPrice: dlg.origPrice
            onSubmit: dlg.accept()
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "calcOk"
            text: Style.okText
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "calcReset"
            text: "Reset"
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.ResetRole
        }
        Button {
            objectName: "calcCancel"
            text: Style.cancelText
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
