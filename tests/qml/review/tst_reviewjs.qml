import QtQuick 2.15
import QtTest 1.15
import "../../../qml/review.js" as R

// The review page's money and row rules as tables.
TestCase {
    name: "ReviewJs"

    function test_readNumber_data() {
        return [
            { tag: "plain", text: "12.5", want: 12.5 },
            { tag: "thousands separators", text: "1,234.56", want: 1234.56 },
            { tag: "separators anywhere", text: "1,0,0", want: 100 },
            { tag: "negative", text: "-40", want: -40 },
            { tag: "empty", text: "", want: 0 },
            { tag: "letters", text: "abc", want: 0 },
            { tag: "minus alone", text: "-", want: 0 },
            { tag: "infinity", text: "Infinity", want: 0 },
            { tag: "minus infinity", text: "-Infinity", want: 0 },
            { tag: "inf as stored by old files", text: "-inf", want: 0 },
            { tag: "too large for a number", text: "1e999", want: 0 },
            { tag: "number value", text: 7.25, want: 7.25 },
            { tag: "NaN value", text: NaN, want: 0 },
            { tag: "infinite value", text: Infinity, want: 0 },
            { tag: "undefined", text: undefined, want: 0 }
        ]
    }
    function test_readNumber(d) {
        compare(R.readNumber(d.text), d.want)
    }

    function test_rounding_data() {
        return [
            { tag: "half penny up", v: 1.005, d2: 1.01 },
            { tag: "below half", v: 2.344, d2: 2.34 },
            { tag: "negative half away from zero", v: -2.345, d2: -2.35 },
            { tag: "no minus zero", v: -0.001, d2: 0 },
            { tag: "not a number", v: NaN, d2: 0 }
        ]
    }
    function test_rounding(d) {
        compare(R.round2(d.v), d.d2)
        verify(!(1 / R.round2(d.v) === -Infinity), "never minus zero")
    }

    // parts 1000, additions 100, discount 10, deposit 90
    function test_moneyGrid_data() {
        return [
            { tag: "worked order", parts: 1000, fit: 100, disc: 10, dep: 90, total: 1100, price: 990, balance: 900 },
            { tag: "nothing off, nothing paid", parts: 450, fit: 50, disc: 0, dep: 0, total: 500, price: 500, balance: 500 },
            { tag: "additions taken off", parts: 450, fit: -50, disc: 0, dep: 0, total: 400, price: 400, balance: 400 },
            { tag: "paid more than the price", parts: 100, fit: 0, disc: 0, dep: 150, total: 100, price: 100, balance: -50 },
            { tag: "balance to the penny", parts: 99.99, fit: 0, disc: 33.33333, dep: 0, total: 99.99, price: 66.66, balance: 66.66 },
            { tag: "all off", parts: 200, fit: 0, disc: 100, dep: 0, total: 200, price: 0, balance: 0 },
            { tag: "no items", parts: 0, fit: 0, disc: 10, dep: 0, total: 0, price: 0, balance: 0 }
        ]
    }
    function test_moneyGrid(d) {
        var t = R.total(d.parts, d.fit)
        compare(t, d.total)
        compare(R.price(t, d.disc), d.price)
        compare(R.balance(t, d.disc, d.dep), d.balance)
    }

    // total 1100, deposit 90 unless said
    function test_discountFromBalance_data() {
        return [
            { tag: "worked balance", total: 1100, bal: 800, dep: 90, want: 19.09091 },
            { tag: "full price is no discount", total: 1100, bal: 1010, dep: 90, want: 0 },
            { tag: "more than all off stops at 100", total: 1100, bal: -500, dep: 90, want: 100 },
            { tag: "balance above the price is a surcharge", total: 1000, bal: 1100, dep: 0, want: -10 },
            { tag: "no total: none taken", total: 0, bal: 800, dep: 0, want: null },
            { tag: "a fraction of a penny is no total", total: 0.004, bal: 0, dep: 0, want: null },
            { tag: "negative total: none taken", total: -100, bal: 50, dep: 0, want: null },
            { tag: "just above a half penny", total: 0.01, bal: 0, dep: 0, want: 100 }
        ]
    }
    function test_discountFromBalance(d) {
        compare(R.discountFromBalance(d.total, d.bal, d.dep), d.want)
    }

    function test_typedDiscount_data() {
        return [
            { tag: "ten", text: "10", want: 10 },
            { tag: "five decimals kept", text: "12.345678", want: 12.34568 },
            { tag: "above all stops at 100", text: "150", want: 100 },
            { tag: "separators", text: "1,50", want: 100 },
            { tag: "surcharge", text: "-5", want: -5 },
            { tag: "letters", text: "ten", want: 0 },
            { tag: "infinite", text: "1e999", want: 0 }
        ]
    }
    function test_typedDiscount(d) {
        compare(R.typedDiscount(d.text), d.want)
    }

    function test_keepsTypedDiscount_data() {
        return [
            { tag: "empty", text: "", want: true },
            { tag: "minus on its way", text: "-", want: true },
            { tag: "point on its way", text: "12.", want: true },
            { tag: "zero on its way to 10.05", text: "10.0", want: true },
            { tag: "plain", text: "25", want: true },
            { tag: "all", text: "100", want: true },
            { tag: "above all", text: "150", want: false },
            { tag: "letters", text: "1x", want: false },
            { tag: "exponent", text: "1e3", want: false }
        ]
    }
    function test_keepsTypedDiscount(d) {
        compare(R.keepsTypedDiscount(d.text), d.want)
    }

    function test_shownTexts_data() {
        return [
            { tag: "zero amount is empty", money: 0, moneyText: "", disc: 0, discText: "" },
            { tag: "under a half penny is empty", money: 0.004, moneyText: "", disc: 0.000001, discText: "" },
            { tag: "two decimals", money: 900, moneyText: "900.00", disc: 10, discText: "10" },
            { tag: "rounded", money: 12.345, moneyText: "12.35", disc: 19.0909090909, discText: "19.09091" },
            { tag: "negative", money: -50, moneyText: "-50.00", disc: -2.5, discText: "-2.5" },
            { tag: "not a number", money: NaN, moneyText: "", disc: Infinity, discText: "" }
        ]
    }
    function test_shownTexts(d) {
        compare(R.moneyText(d.money), d.moneyText)
        compare(R.discountText(d.disc), d.discText)
    }

    function test_vatAndTrade_data() {
        return [
            { tag: "account rate, not registered", zero: false, ex: false, setting: 20, reg: false, items: 100, opts: 20, vat: 20, trade: 144 },
            { tag: "registered reclaims the VAT", zero: false, ex: false, setting: 20, reg: true, items: 100, opts: 20, vat: 20, trade: 120 },
            { tag: "zero-rated order", zero: true, ex: false, setting: 20, reg: false, items: 100, opts: 0, vat: 0, trade: 100 },
            { tag: "priced without VAT", zero: false, ex: true, setting: 20, reg: false, items: 100, opts: 0, vat: 0, trade: 100 },
            { tag: "rate as text", zero: false, ex: false, setting: "17.5", reg: false, items: 200, opts: 0, vat: 17.5, trade: 235 },
            { tag: "unset rate is 20", zero: false, ex: false, setting: "", reg: false, items: 10, opts: 0, vat: 20, trade: 12 },
            { tag: "trade to the penny", zero: false, ex: false, setting: 20, reg: false, items: 10.004, opts: 0, vat: 20, trade: 12 }
        ]
    }
    function test_vatAndTrade(d) {
        var vat = R.vatRate(d.zero, d.ex, d.setting)
        compare(vat, d.vat)
        compare(R.tradeCosts(d.items, d.opts, vat, d.reg), d.trade)
    }

    function test_margin_data() {
        return [
            { tag: "price less trade", total: 1100, disc: 10, trade: 495, margin: 495, pct: "(100%)", shown: true },
            { tag: "a third", total: 400, disc: 0, trade: 300, margin: 100, pct: "(33.33%)", shown: true },
            { tag: "no trade costs: no margin", total: 400, disc: 0, trade: 0, margin: 400, pct: "", shown: false },
            { tag: "loss", total: 100, disc: 50, trade: 80, margin: -30, pct: "(-37.5%)", shown: true },
            { tag: "sold at cost: no margin", total: 120, disc: 0, trade: 120, margin: 0, pct: "(0%)", shown: false },
            { tag: "a penny is a margin", total: 120.01, disc: 0, trade: 120, margin: 0.01, pct: "(0.01%)", shown: true }
        ]
    }
    function test_margin(d) {
        var m = R.margin(d.total, d.disc, d.trade)
        compare(m, d.margin)
        compare(R.marginPercentText(m, d.trade), d.pct)
        compare(R.marginShown(m, d.trade), d.shown)
    }

    function test_discountAlert_data() {
        return [
            { tag: "at the most", disc: 20, maxd: 20, alert: false, label: "Discount %" },
            { tag: "above the most", disc: 20.5, maxd: 20, alert: true, label: "DISCOUNT %" },
            { tag: "unset most is 20", disc: 25, maxd: "", alert: true, label: "DISCOUNT %" },
            { tag: "most as text", disc: 25, maxd: "30", alert: false, label: "Discount %" }
        ]
    }
    function test_discountAlert(d) {
        var a = R.discountAlert(d.disc, d.maxd)
        compare(a, d.alert)
        compare(R.discountLabel(a), d.label)
    }

    function test_quoteAndPay_data() {
        return [
            { tag: "new quote", conf: false, dep: 0, pif: false, bal: 500, checked: true, enabled: true, pay: true },
            { tag: "deposit makes an order", conf: false, dep: 50, pif: false, bal: 450, checked: false, enabled: false, pay: true },
            { tag: "confirmed without deposit", conf: true, dep: 0, pif: false, bal: 500, checked: false, enabled: true, pay: true },
            { tag: "paid in full", conf: true, dep: 0, pif: true, bal: 500, checked: false, enabled: false, pay: true },
            { tag: "nothing left to pay", conf: true, dep: 500, pif: false, bal: 0, checked: false, enabled: false, pay: false },
            { tag: "a fraction of a penny deposit", conf: false, dep: 0.004, pif: false, bal: 500, checked: true, enabled: true, pay: true }
        ]
    }
    function test_quoteAndPay(d) {
        compare(R.quoteOnlyChecked(d.conf, d.dep), d.checked)
        compare(R.quoteOnlyEnabled(d.dep, d.pif), d.enabled)
        compare(R.payEnabled(d.bal), d.pay)
    }

    function test_paidTexts() {
        compare(R.balanceLabel(false), "<b>Balance")
        compare(R.balanceLabel(true), "<b>Balance</b><br><i>Paid in full")
        compare(R.payQuestion(false), "<b>Mark the order as paid in full?</b><p>The invoice document will become a receipt.")
        compare(R.payQuestion(true), "Change to not paid?")
    }

    function test_propertiesPaid_data() {
        return [
            { tag: "mark", props: { sortBy: "room" }, paid: true, want: { sortBy: "room", pif: true } },
            { tag: "unmark drops the balance type", props: { pif: true, pif_pt: "cash", sortBy: "room" }, paid: false,
              want: { sortBy: "room" } }
        ]
    }
    function test_propertiesPaid(d) {
        var before = JSON.stringify(d.props)
        compare(R.propertiesPaid(d.props, d.paid), d.want)
        compare(JSON.stringify(d.props), before, "the page's map is not changed in place")
    }

    function test_sortEntries_data() {
        return [
            { tag: "Room", name: "Room", index: 0, role: "room" },
            { tag: "Measure order", name: "Measure order", index: 1, role: "" },
            { tag: "Product", name: "Product", index: 2, role: "bl_product" },
            { tag: "Supplier/Fabric", name: "Supplier/Fabric", index: 3, role: "bl_supplier" },
            { tag: "unknown is Room", name: "Colour", index: 0, role: "room" },
            { tag: "unset is Room", name: undefined, index: 0, role: "room" }
        ]
    }
    function test_sortEntries(d) {
        compare(R.sortIndex(d.name), d.index)
        compare(R.sortRole(d.index), d.role)
    }

    function test_propertiesOnLeaving_data() {
        return [
            { tag: "applied", props: { sortBy: "bl_product" }, apply: true, prod: false,
              want: { sortBy: "bl_product", sortWsBy: "bl_product" }, applies: false },
            { tag: "not applied", props: { sortBy: "bl_product", sortWsBy: "room" }, apply: false, prod: false,
              want: { sortBy: "bl_product" }, applies: false },
            { tag: "measure order applied", props: { sortBy: "" }, apply: true, prod: false,
              want: { sortBy: "", sortWsBy: "" }, applies: false },
            { tag: "nothing chosen", props: {}, apply: true, prod: false, want: {}, applies: true },
            { tag: "product sort of the documents", props: { sortBy: "room", sortWsBy: "room", pif: true }, apply: true,
              prod: true, want: { pif: true }, applies: true }
        ]
    }
    // applies: whether the box starts ticked; apply: whether it is when the
    // page is left.
    function test_propertiesOnLeaving(d) {
        compare(R.appliesToWorksheet(d.props), d.applies)
        compare(R.propertiesOnLeaving(d.props, d.apply, d.prod), d.want)
    }

    function test_itemRows_data() {
        return [
            { tag: "one", room: "Lounge", n: 1, mult: 1, price: 99.5, extras: 10, title: "Lounge #1", total: 109.5 },
            { tag: "several", room: "Kitchen", n: 2, mult: 3, price: 100, extras: 16.7, title: "Kitchen #2 x 3", total: 350.1 },
            { tag: "none counts as one", room: "Hall", n: 1, mult: 0, price: 40, extras: 0, title: "Hall #1", total: 40 }
        ]
    }
    function test_itemRows(d) {
        compare(R.itemTitle(d.room, d.n, d.mult), d.title)
        compare(R.itemTotal(d.price, d.extras, d.mult), d.total)
    }

    function test_rowCells_data() {
        return [
            { tag: "price row", text: "Roller, Acme|432.00|6.00|170.00|420.00", want: ["Roller, Acme", "432.00", "6.00", "170.00", "420.00"] },
            { tag: "control row", text: "Control: Chain Left", want: ["Control: Chain Left", "", "", "", ""] },
            { tag: "data row", text: "Ref: 12|||", want: ["Ref: 12", "", "", "", ""] }
        ]
    }
    function test_rowCells(d) {
        compare(R.rowCells(d.text), d.want)
    }

    function test_warnings() {
        compare(R.warningsText(["Fail: too wide", "Check drop"]), "Fail: too wide\nCheck drop")
        compare(R.warningsButtonText(2), "\uf071 2")
        compare(R.warningsText([]), "")
    }

    function test_signatureAction_data() {
        return [
            { tag: "drawn", drawn: true, cleared: false, want: "take" },
            { tag: "cleared", drawn: false, cleared: true, want: "remove" },
            { tag: "cleared then drawn", drawn: true, cleared: false, want: "take" },
            { tag: "untouched keeps the one there is", drawn: false, cleared: false, want: "keep" }
        ]
    }
    function test_signatureAction(d) {
        compare(R.signatureAction(d.drawn, d.cleared), d.want)
    }

    function test_signingArea_data() {
        return [
            { tag: "wide window", w: 1024, width: 560, height: 187 },
            { tag: "narrow window", w: 400, width: 360, height: 120 }
        ]
    }
    function test_signingArea(d) {
        compare(R.signingWidth(d.w), d.width)
        compare(R.signingHeight(d.w), d.height)
    }
}
