import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "tradecalc.js" as Calc

// A retail form of the calculator: a selling price and a customer discount
// with the price they leave. Kept with the calculator; the dialog shows the
// trade panel.
ColumnLayout {
    id: panel
    objectName: "retailCalc"

    property bool edited: false
    readonly property var current: ({ trade: Calc.num(retailField.text, Calc.ranges.tradePrice), tradeDisc: 0,
                                      markup: 0, vat: 0, discount: Calc.num(discountField.text, Calc.ranges.discount) })
    readonly property var shown: Calc.shown(Calc.running(current))

    spacing: Style.formSpacing

    GridLayout {
        columns: 2
        columnSpacing: Style.formSpacing
        Label { text: "Retail Price" }
        OTextField {
            id: retailField
            objectName: "retailPriceField"
            Accessible.name: "Retail Price"
            Layout.fillWidth: true
            validator: FigureValidator { bottom: 0; top: Calc.ranges.tradePrice.top; decimals: 2 }
            onTextEdited: panel.edited = true
        }
        Label { text: "Discount" }
        OTextField {
            id: discountField
            objectName: "retailDiscountField"
            Accessible.name: "Discount"
            Layout.fillWidth: true
            validator: FigureValidator { bottom: Calc.ranges.discount.bottom; top: Calc.ranges.discount.top
                                         decimals: 2 }
            onTextEdited: panel.edited = true
        }
        Label { text: "Final Price"; font.bold: true }
        Label { objectName: "retailFinalPrice"; text: panel.shown.finalPrice; font.bold: true }
    }
}
