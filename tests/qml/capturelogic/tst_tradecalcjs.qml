import QtQuick 2.15
import QtTest 1.15
import "../../../qml/pricecalc/tradecalc.js" as Calc

// The price calculator's arithmetic as tables.
TestCase {
    name: "TradeCalcJs"

    function test_running_data() {
        return [
            { tag: "trade, discount, markup, VAT and a customer discount",
              v: { trade: 100, tradeDisc: 10, markup: 100, vat: 20, discount: 6 },
              withDisc: 90, plusMarkup: 180, plusVat: 216, finalPrice: 210, margin: 85, percent: 2.7778 },
            { tag: "VAT hidden", v: { trade: 100, tradeDisc: 0, markup: 50, vat: 0, discount: 0 },
              withDisc: 100, plusMarkup: 150, plusVat: 150, finalPrice: 150, margin: 50, percent: 0 },
            { tag: "markup above a hundred", v: { trade: 40, tradeDisc: 0, markup: 150, vat: 20, discount: 0 },
              withDisc: 40, plusMarkup: 100, plusVat: 120, finalPrice: 120, margin: 60, percent: 0 },
            { tag: "a surcharge", v: { trade: 50, tradeDisc: 0, markup: 0, vat: 0, discount: -5 },
              withDisc: 50, plusMarkup: 50, plusVat: 50, finalPrice: 55, margin: 5, percent: -10 },
            { tag: "nothing", v: { trade: 0, tradeDisc: 0, markup: 0, vat: 20, discount: 0 },
              withDisc: 0, plusMarkup: 0, plusVat: 0, finalPrice: 0, margin: 0, percent: 0 },
            // An option's discount counts less its VAT share at the rate of
            // its map: 180 - 90 - 6 x 0.8.
            { tag: "an option with a customer discount",
              v: { trade: 100, tradeDisc: 10, markup: 100, vat: 20, discount: 6, option: true, mapVat: 20 },
              withDisc: 90, plusMarkup: 180, plusVat: 216, finalPrice: 210, margin: 85.2, percent: 2.7778 },
            { tag: "an option priced without VAT",
              v: { trade: 8.4, tradeDisc: 0, markup: 0, vat: 0, discount: 1.4, option: true, mapVat: 20 },
              withDisc: 8.4, plusMarkup: 8.4, plusVat: 8.4, finalPrice: 7, margin: -1.12, percent: 16.6667 },
            { tag: "an option whose map has no VAT rate",
              v: { trade: 100, tradeDisc: 10, markup: 100, vat: 20, discount: 6, option: true },
              withDisc: 90, plusMarkup: 180, plusVat: 216, finalPrice: 210, margin: 84, percent: 2.7778 },
            // The item's discount counts without its VAT, as its review row.
            { tag: "an item priced without VAT",
              v: { trade: 8.4, tradeDisc: 0, markup: 0, vat: 0, discount: 1.4 },
              withDisc: 8.4, plusMarkup: 8.4, plusVat: 8.4, finalPrice: 7, margin: -1.4, percent: 16.6667 }
        ]
    }
    function test_running(d) {
        var r = Calc.running(d.v)
        fuzzyCompare(r.withDisc, d.withDisc, 0.0001)
        fuzzyCompare(r.plusMarkup, d.plusMarkup, 0.0001)
        fuzzyCompare(r.plusVat, d.plusVat, 0.0001)
        compare(r.finalPrice, d.finalPrice)
        fuzzyCompare(r.margin, d.margin, 0.0001)
        fuzzyCompare(r.discountPercent, d.percent, 0.0001)
    }

    function test_shown() {
        var s = Calc.shown(Calc.running({ trade: 100, tradeDisc: 10, markup: 100, vat: 20, discount: 6 }))
        compare(s.withDisc, "90.00")
        compare(s.plusVat, "216.00")
        compare(s.finalPrice, "210.00")
        compare(s.margin, "85.00")
        compare(s.discountPercent, "2.8")
        // Zero results are empty.
        var z = Calc.shown(Calc.running({ trade: 0, tradeDisc: 0, markup: 0, vat: 0, discount: 0 }))
        compare(z.finalPrice, "")
        compare(z.margin, "")
        compare(z.discountPercent, "")
    }

    function test_num_data() {
        return [
            { tag: "empty", text: "", range: null, want: 0 },
            { tag: "inf", text: "inf", range: null, want: 0 },
            { tag: "Infinity", text: "Infinity", range: null, want: 0 },
            { tag: "too large", text: "1e999", range: null, want: 0 },
            { tag: "letters", text: "abc", range: null, want: 0 },
            { tag: "decimal", text: "12.5", range: null, want: 12.5 },
            { tag: "thousands commas", text: "1,250.50", range: null, want: 1250.5 },
            { tag: "markup above a hundred", text: "150", range: Calc.ranges.markup, want: 150 },
            { tag: "trade price beyond its top", text: "20000", range: Calc.ranges.tradePrice, want: 10000 },
            { tag: "negative discount percent", text: "-5", range: Calc.ranges.tradeDisc, want: 0 },
            { tag: "surcharge", text: "-5", range: Calc.ranges.discount, want: -5 }
        ]
    }
    function test_num(d) {
        compare(Calc.num(d.text, d.range), d.want)
    }

    function test_fill_data() {
        return [
            { tag: "trade map", map: { trade: true, tradePrice: 100, tradeDisc: 10, markup: 50, custDiscVal: 6 },
              def: "40", tradePrice: "100.00", tradeDisc: "10.00", markup: "50.00", discount: "6.00" },
            { tag: "texts from a file", map: { trade: "true", tradePrice: "100", tradeDisc: "0", markup: "50" },
              def: "40", tradePrice: "100.00", tradeDisc: "", markup: "50.00", discount: "" },
            { tag: "not trade", map: { trade: false, tradePrice: 80 }, def: "40",
              tradePrice: "", tradeDisc: "", markup: "40.00", discount: "" },
            { tag: "empty map", map: {}, def: "", tradePrice: "", tradeDisc: "", markup: "", discount: "" },
            { tag: "no trade price", map: { trade: true, tradePrice: 0, markup: 20 }, def: "",
              tradePrice: "", tradeDisc: "", markup: "20.00", discount: "" }
        ]
    }
    function test_fill(d) {
        var f = Calc.fill(d.map, d.def)
        compare(f.tradePrice, d.tradePrice)
        compare(f.tradeDisc, d.tradeDisc)
        compare(f.markup, d.markup)
        compare(f.discount, d.discount)
    }

    function test_vatShown_data() {
        return [
            { tag: "always", map: { applyVat: false }, show: true, vr: false, want: true },
            { tag: "VAT prices", map: { applyVat: true }, show: false, vr: true, want: true },
            { tag: "map says nothing", map: {}, show: false, vr: true, want: true },
            { tag: "price without VAT", map: { applyVat: false }, show: false, vr: true, want: false },
            { tag: "as text", map: { applyVat: "false" }, show: false, vr: true, want: false },
            { tag: "off", map: {}, show: false, vr: false, want: false }
        ]
    }
    function test_vatShown(d) {
        compare(Calc.vatShown(d.map, d.show, d.vr), d.want)
    }

    function test_differs_data() {
        var map = { tradePrice: 100, tradeDisc: 10, markup: 50, custDiscVal: 0, vatRate: 20 }
        return [
            { tag: "same figures", map: map, v: { trade: 100, tradeDisc: 10, markup: 50, discount: 0, vat: 20 }, want: false },
            { tag: "markup", map: map, v: { trade: 100, tradeDisc: 10, markup: 60, discount: 0, vat: 20 }, want: true },
            { tag: "discount", map: map, v: { trade: 100, tradeDisc: 10, markup: 50, discount: 5, vat: 20 }, want: true },
            { tag: "VAT rate", map: map, v: { trade: 100, tradeDisc: 10, markup: 50, discount: 0, vat: 0 }, want: true },
            { tag: "texts from a file", map: { tradePrice: "100", tradeDisc: "10", markup: "50", vatRate: "20" },
              v: { trade: 100, tradeDisc: 10, markup: 50, discount: 0, vat: 20 }, want: false }
        ]
    }
    function test_differs(d) {
        compare(Calc.differs(d.v, d.map), d.want)
    }

    function test_editedMap() {
        var m = Calc.editedMap({ trade: 100, tradeDisc: 10, markup: 50, discount: 6, vat: 20 })
        compare(m.trade, true)
        compare(m.tradePrice, 100)
        compare(m.tradeDisc, 10)
        compare(m.markup, 50)
        compare(m.custDiscVal, 6)
        compare(m.vatRate, 20)
        compare(m.applyVat, true)
        verify(m.doRound === undefined)
    }

    function test_amountFromPercent_data() {
        return [
            { tag: "ten percent", plusVat: 216, pct: 10, want: 21.6 },
            { tag: "negative price", plusVat: -50, pct: 10, want: -5 },
            { tag: "rounded", plusVat: 33.33, pct: 33.3333, want: 11.11 }
        ]
    }
    function test_amountFromPercent(d) {
        compare(Calc.amountFromPercent(d.plusVat, d.pct), d.want)
    }
}
