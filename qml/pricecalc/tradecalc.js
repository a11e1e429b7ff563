.pragma library
.import "../comps/fields.js" as Fields

// The price calculator's arithmetic: how a trade price, trade discount,
// markup, VAT and a customer discount make the selling price and the margin,
// how the fields are filled from a calculation map, and the map an accepted
// edit leaves. The order object recomputes every stored figure from that
// map, so what is shown here must be what it will compute.

// Field ranges. The markup is a percentage on top of the trade cost and
// may well exceed 100.
var ranges = {
    tradePrice: { bottom: 0, top: 10000, decimals: 2 },
    tradeDisc: { bottom: 0, top: 100, decimals: 2 },
    markup: { bottom: 0, top: 10000, decimals: 2 },
    discount: { bottom: -1000, top: 1000, decimals: 2 },
    discountPercent: { bottom: -100, top: 100, decimals: 4 }
}

// A field's number: a text that is no finite number (empty, "inf",
// "1e999", "abc") counts 0, and a number is held within the field's range.
function num(text, range) {
    var t = Fields.withoutThousandsCommas(text).trim()
    var n = t === "" ? 0 : Number(t)
    if (!isFinite(n))
        n = 0
    if (range) {
        if (n < range.bottom)
            n = range.bottom
        if (n > range.top)
            n = range.top
    }
    return n
}

function round2(v) {
    return Math.round(v * 100) / 100
}

// Money with 2 decimals; nothing for a zero result.
function money(v) {
    var r = round2(Number(v))
    if (!isFinite(r) || Math.abs(r) < 0.005)
        return ""
    return r.toFixed(2)
}

function mapNumber(map, key) {
    var n = map ? Number(map[key]) : 0
    return isFinite(n) ? n : 0
}

function mapBool(map, key) {
    if (!map || map[key] === undefined || map[key] === null)
        return false
    var v = map[key]
    if (typeof v === "string")
        return v.toLowerCase() === "true"
    return !!v
}

// The share of the customer's discount (which includes VAT) that the
// margin loses. The item's review row takes the VAT out of it at the rate
// the item is priced with, and the calculator of the item shows the margin
// that row will show. An option's discount counts less the VAT share at the
// rate of the map it was opened with.
function marginDiscount(discount, vat, option, mapVatRate) {
    if (option)
        return discount * (1 - num(mapVatRate) / 100)
    return discount / (1 + vat / 100)
}

// The running values of the calculator from its field values
// { trade, tradeDisc, markup, vat, discount } (numbers; vat 0 when the VAT
// choice is hidden), with option true and mapVat the opened map's VAT rate
// for the calculator of an option. The margin is the selling price before
// VAT, less the trade cost and the discount's share (marginDiscount).
function running(v) {
    var withDisc = v.trade * (1 - v.tradeDisc / 100)
    var plusMarkup = withDisc * (1 + v.markup / 100)
    var vatFactor = 1 + v.vat / 100
    var plusVat = plusMarkup * vatFactor
    var finalPrice = round2(plusVat - v.discount)
    var margin = plusMarkup - withDisc - marginDiscount(v.discount, v.vat, !!v.option, v.mapVat)
    var percent = plusVat !== 0 ? v.discount / plusVat * 100 : 0
    return {
        withDisc: withDisc,
        plusMarkup: plusMarkup,
        plusVat: plusVat,
        finalPrice: finalPrice,
        margin: margin,
        discountPercent: percent
    }
}

// The running values as the calculator shows them.
function shown(r) {
    var percent = Math.round(r.discountPercent * 10) / 10
    return {
        withDisc: money(r.withDisc),
        plusMarkup: money(r.plusMarkup),
        plusVat: money(r.plusVat),
        finalPrice: money(r.finalPrice),
        margin: money(r.margin),
        discountPercent: Math.abs(percent) < 0.05 ? "" : percent.toFixed(1)
    }
}

// A discount typed as a percentage of the price with VAT, as an amount.
function amountFromPercent(plusVat, percent) {
    return round2(plusVat * percent / 100)
}

function fieldText(v, decimals) {
    var n = Number(v)
    if (!isFinite(n) || n === 0)
        return ""
    return n.toFixed(decimals)
}

// Whether the VAT choice is shown: always with `vat_show`, else with `vr_b`
// unless the map says its price holds no VAT.
function vatShown(map, vatShow, vrB) {
    if (vatShow)
        return true
    return !!vrB && !(map && map.applyVat !== undefined && !mapBool(map, "applyVat"))
}

// The fields' texts from a calculation map. A map of a trade price fills the
// trade fields; otherwise they start empty with the default markup.
function fill(map, defaultMarkup) {
    var f = {}
    if (mapBool(map, "trade")) {
        f.tradePrice = fieldText(mapNumber(map, "tradePrice"), 2)
        f.tradeDisc = fieldText(mapNumber(map, "tradeDisc"), 2)
        f.markup = fieldText(mapNumber(map, "markup"), 2)
    } else {
        f.tradePrice = ""
        f.tradeDisc = ""
        f.markup = fieldText(num(defaultMarkup), 2)
    }
    f.discount = fieldText(mapNumber(map, "custDiscVal"), 2)
    return f
}

// The field values as numbers, each within its range.
function values(texts, vat) {
    return {
        trade: num(texts.tradePrice, ranges.tradePrice),
        tradeDisc: num(texts.tradeDisc, ranges.tradeDisc),
        markup: num(texts.markup, ranges.markup),
        vat: num(vat),
        discount: num(texts.discount, ranges.discount)
    }
}

// An accepted calculator changes the price only when some figure differs
// from the map it was opened with.
function differs(v, map) {
    function near(a, b) { return Math.abs(a - b) < 0.000001 }
    return !near(v.trade, mapNumber(map, "tradePrice")) || !near(v.tradeDisc, mapNumber(map, "tradeDisc"))
            || !near(v.markup, mapNumber(map, "markup")) || !near(v.discount, mapNumber(map, "custDiscVal"))
            || !near(v.vat, mapNumber(map, "vatRate"))
}

// The calculation map an accepted edit leaves: the figures that make the
// final price, VAT applied at the chosen rate and no rounding, so that the
// review and the documents recompute exactly the price charged.
function editedMap(v) {
    return {
        trade: true,
        tradePrice: v.trade,
        tradeDisc: v.tradeDisc,
        markup: v.markup,
        custDiscVal: v.discount,
        vatRate: v.vat,
        applyVat: true
    }
}
