.pragma library
.import "../comps/fields.js" as Fields

// Money sums of the payments dialog, kept apart from the dialog so they can
// be checked as a table.

function round2(v) {
    return Math.round(v * 100) / 100
}

// A payment's amount as typed or stored: anything that is no finite number
// ("", "abc", "Infinity", "1e999") is no amount, as the order reads it.
function amount(text) {
    var a = parseFloat(Fields.withoutThousandsCommas(text))
    return isFinite(a) ? a : NaN
}

// What is still to pay: the parts and fitting, less the order discount,
// less what has been paid.
function balance(partsPrice, fittingCost, discountPercent, paid) {
    return round2((Number(partsPrice) + Number(fittingCost)) * (1 - Number(discountPercent) / 100) - Number(paid))
}

// Money compared to a half penny, never exactly.
function remains(balanceValue) {
    return Number(balanceValue) > 0.005
}

function totalPaid(rows) {
    var t = 0
    for (var i = 0; i < rows.length; ++i) {
        var a = amount(rows[i].a)
        if (!isNaN(a))
            t += a
    }
    return round2(t)
}

function share(balanceValue, percent) {
    return round2(Number(balanceValue) * Number(percent) / 100)
}

// Entries with an amount, oldest first; entries without a date go last.
function sortedEntries(payments) {
    var rows = []
    for (var i = 0; i < payments.length; ++i) {
        if (payments[i].a !== undefined)
            rows.push(payments[i])
    }
    rows.sort(function (x, y) {
        var dx = x.d ? Date.parse(x.d) : Infinity
        var dy = y.d ? Date.parse(y.d) : Infinity
        if (dx === dy)
            return 0
        return dx < dy ? -1 : 1
    })
    return rows
}

// Rows worth saving: a zero or empty amount is dropped.
function rowsToSave(rows) {
    var out = []
    for (var i = 0; i < rows.length; ++i) {
        var a = amount(rows[i].a)
        if (!isNaN(a) && Math.abs(a) >= 0.005)
            out.push(rows[i])
    }
    return out
}

function amountText(v) {
    var n = typeof v === "number" ? v : amount(v)
    return (isFinite(n) ? n : 0).toFixed(2)
}
