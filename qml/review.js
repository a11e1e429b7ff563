.pragma library
.import "comps/fields.js" as Fields

// The money of the review page and the small rules of its rows and of the
// signature page, kept apart from the pages so that each is checked as a
// table. Amounts are kept to the penny, the discount to 5 decimals.

// ---- numbers as typed and shown ------------------------------------------

// A typed number: thousands separators are dropped. Anything that is not a
// finite number (empty, letters, "inf", "1e999") counts as 0, so no
// infinity or NaN can ever reach the order or its file.
function readNumber(text) {
    if (typeof text === "number")
        return isFinite(text) ? text : 0
    var v = parseFloat(Fields.withoutThousandsCommas(text))
    return isFinite(v) ? v : 0
}

// Rounds half away from zero at the given number of decimals; the nudge
// keeps amounts such as 1.005 (just below in binary) on the side they are
// written on.
function roundTo(value, decimals) {
    var v = readNumber(value)
    var f = Math.pow(10, decimals)
    var r = Math.round(Math.abs(v) * f * (1 + Number.EPSILON)) / f
    return v < 0 && r !== 0 ? -r : r
}

function round2(value) {
    return roundTo(value, 2)
}

function round5(value) {
    return roundTo(value, 5)
}

function amount(text) {
    return round2(readNumber(text))
}

// A discount is a percentage of the price: never more than all of it.
var maxDiscount = 100

function typedDiscount(text) {
    return Math.min(maxDiscount, round5(readNumber(text)))
}

// Amounts are shown with 2 decimals, and not at all when there is nothing
// (a field stays empty rather than showing 0.00).
function moneyText(value) {
    var v = round2(value)
    return Math.abs(v) < 0.005 ? "" : v.toFixed(2)
}

// The discount with up to 5 decimals, trailing zeros dropped.
function discountText(value) {
    var v = round5(value)
    return v === 0 ? "" : String(v)
}

// Whether a discount field keeps what is being typed. A half-typed number
// ("-", "12.", "10.0" on the way to 10.05) stays as it is; the text is only
// replaced when what is kept differs from what was typed (above 100, or
// not a number at all).
function keepsTypedDiscount(text) {
    var t = String(text)
    if (t === "" || t === "-")
        return true
    if (!/^-?[0-9,]*\.?[0-9]*$/.test(t))
        return false
    return readNumber(t) <= maxDiscount
}

// ---- the money grid ------------------------------------------------------

// The VAT rate the page works with: none on a zero-rated order or one
// priced without VAT, otherwise the account's rate (20 when unset).
function vatRate(zeroVat, exVat, settingValue) {
    if (zeroVat || exVat)
        return 0
    if (settingValue === undefined || settingValue === null || String(settingValue).trim() === "")
        return 20
    return readNumber(settingValue)
}

// What the items cost the business. A business that is not VAT registered
// cannot reclaim the VAT on its trade prices, so it is part of the cost.
function tradeCosts(itemsTradeCosts, optsTradeCosts, vat, vatRegistered) {
    var t = readNumber(itemsTradeCosts) + readNumber(optsTradeCosts)
    return round2(vatRegistered ? t : t * (1 + readNumber(vat) / 100))
}

function total(partsPrice, fittingCost) {
    return round2(readNumber(partsPrice) + readNumber(fittingCost))
}

function priceAfterDiscount(totalValue, discount) {
    var t = readNumber(totalValue)
    return t - t * readNumber(discount) / 100
}

function balance(totalValue, discount, deposit) {
    return round2(priceAfterDiscount(totalValue, discount) - readNumber(deposit))
}

// "Price" of the short grid: what the customer pays in all.
function price(totalValue, discount) {
    return round2(priceAfterDiscount(totalValue, discount))
}

function margin(totalValue, discount, trade) {
    return round2(priceAfterDiscount(totalValue, discount) - readNumber(trade))
}

// Only prices from price tables carry trade costs; without them there is
// no margin to speak of (and no percentage of nothing). Sold at cost there
// is no margin either, and no row with an empty amount.
function marginShown(marginValue, trade) {
    return readNumber(trade) > 0.005 && Math.abs(readNumber(marginValue)) >= 0.005
}

function marginPercentText(marginValue, trade) {
    var t = readNumber(trade)
    if (!(t > 0.005))
        return ""
    return "(" + round2(readNumber(marginValue) / t * 100) + "%)"
}

// The discount a typed balance implies, or null when there is none to
// take: with no total there is nothing to take a percentage of. A balance
// below nothing would be more than the whole price off, so the discount
// stops at 100 as a typed one does; a balance of the full price gives 0.
function discountFromBalance(totalValue, typedBalance, deposit) {
    var t = readNumber(totalValue)
    if (!(t > 0.005))
        return null
    var d = (t - (readNumber(typedBalance) + readNumber(deposit))) * 100 / t
    if (!isFinite(d))
        return null
    return Math.min(maxDiscount, round5(d))
}

// The "Discount %" label warns, in red capitals, of a discount above the
// account's most.
function discountAlert(discount, maxd) {
    var m = maxd === undefined || maxd === null || String(maxd).trim() === "" ? 20 : readNumber(maxd)
    return readNumber(discount) > m
}

function discountLabel(alert) {
    var t = "Discount %"
    return alert ? t.toUpperCase() : t
}

// ---- quote, payment ------------------------------------------------------

// A quote only until the customer pays something or signs.
function quoteOnlyChecked(confirmed, deposit) {
    return !confirmed && Math.abs(readNumber(deposit)) < 0.005
}

function quoteOnlyEnabled(deposit, paidInFull) {
    return Math.abs(readNumber(deposit)) < 0.005 && !paidInFull
}

function payEnabled(balanceValue) {
    return Math.abs(readNumber(balanceValue)) >= 0.005
}

function balanceLabel(paidInFull) {
    return paidInFull ? "<b>Balance</b><br><i>Paid in full" : "<b>Balance"
}

function payQuestion(paidInFull) {
    return paidInFull ? "Change to not paid?"
                      : "<b>Mark the order as paid in full?</b><p>The invoice document will become a receipt."
}

function copy(map) {
    var out = {}
    if (map) {
        for (var k in map)
            out[k] = map[k]
    }
    return out
}

// The order's properties after "Pay?": paid in full, or back to not paid
// without the balance's payment type.
function propertiesPaid(props, paid) {
    var p = copy(props)
    if (paid) {
        p.pif = true
    } else {
        delete p.pif
        delete p.pif_pt
    }
    return p
}

function withProperty(props, key, value) {
    var p = copy(props)
    p[key] = value
    return p
}

// ---- sorting -------------------------------------------------------------

// The sorts the page offers, by the name kept in revSortOrd and the item
// role the list is sorted on ("" keeps the order the items were measured in).
var sortEntries = [
    { name: "Room", role: "room" },
    { name: "Measure order", role: "" },
    { name: "Product", role: "bl_product" },
    { name: "Supplier/Fabric", role: "bl_supplier" }
]

function sortNames() {
    var names = []
    for (var i = 0; i < sortEntries.length; ++i)
        names.push(sortEntries[i].name)
    return names
}

// The entry of a stored name; an unknown or missing name is "Room".
function sortIndex(name) {
    for (var i = 0; i < sortEntries.length; ++i) {
        if (sortEntries[i].name === String(name))
            return i
    }
    return 0
}

function sortRole(index) {
    return index >= 0 && index < sortEntries.length ? sortEntries[index].role : sortEntries[0].role
}

// The worksheet follows the customer document's sort when both name the
// same role.
function appliesToWorksheet(props) {
    var p = props || {}
    return p.sortWsBy === p.sortBy
}

// The properties stored when the page is left. With the product sort of
// the account's documents (prodSort_b) neither document keeps a sort of
// its own.
function propertiesOnLeaving(props, applyToWorksheet, prodSort) {
    var p = copy(props)
    if (prodSort) {
        delete p.sortWsBy
        delete p.sortBy
    } else if (applyToWorksheet && p.sortBy !== undefined) {
        p.sortWsBy = p.sortBy
    } else {
        delete p.sortWsBy
    }
    return p
}

// ---- item rows -----------------------------------------------------------

// "Lounge #2 x 3": the room, the item's place among the room's items and,
// for more than one, how many.
function itemTitle(room, indexInRoom, multiple) {
    var t = String(room) + " #" + indexInRoom
    if (Number(multiple) > 1)
        t += " x " + multiple
    return t
}

function itemTotal(itemPrice, extrasPrice, multiple) {
    var q = Number(multiple) > 1 ? Number(multiple) : 1
    return round2((readNumber(itemPrice) + readNumber(extrasPrice)) * q)
}

// The cells of one review row: description, RRP, discount, margin, price
// (a row of one cell has empty money cells).
function rowCells(text) {
    var parts = String(text).split("|")
    var cells = []
    for (var i = 0; i < 5; ++i)
        cells.push(i < parts.length ? parts[i] : "")
    return cells
}

function warningsText(warnings) {
    var list = []
    if (warnings) {
        for (var i = 0; i < warnings.length; ++i)
            list.push(String(warnings[i]))
    }
    return list.join("\n")
}

function warningsButtonText(count) {
    return "\uf071 " + count
}

// ---- signature -----------------------------------------------------------

// What "OK" does with the signing area: a drawn signature is taken as the
// new one, a cleared area removes it, and an area left untouched keeps the
// signature the order already has instead of replacing it with a blank.
function signatureAction(drawn, cleared) {
    if (drawn)
        return "take"
    return cleared ? "remove" : "keep"
}

// The signing area: at most 600 wide less the margins, a third as high.
function signingWidth(pageWidth) {
    return Math.max(0, Math.min(600, Number(pageWidth)) - 40)
}

function signingHeight(pageWidth) {
    return Math.round(signingWidth(pageWidth) / 3)
}
