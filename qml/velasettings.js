.pragma library

// Rules of the settings page that are not layout: the input rules of the
// own order numbering, the VAT box's text, and which stored values a field
// may write back. Kept apart from VelaSettings.qml so that each can be
// checked as a table.

function text(v) {
    return v === undefined || v === null ? "" : String(v)
}

// ---- own order numbering -------------------------------------------------

var affixMaxLength = 8
var numberMaxLength = 12

// Prefix and suffix go into order IDs and file names: letters, digits, "_"
// and "-" only, at most 8 of them. Anything else is dropped.
function cleanAffix(input) {
    return text(input).replace(/[^A-Za-z0-9_-]/g, "").substring(0, affixMaxLength)
}

// The next number: digits only, at most 12, written as its numeric value
// (leading zeros go; a lone zero stays). Worked on the digits as text, so
// no digit is lost to floating-point rounding.
function cleanNumber(input) {
    var digits = text(input).replace(/[^0-9]/g, "")
    if (digits.length === 0)
        return ""
    digits = digits.replace(/^0+/, "")
    if (digits.length === 0)
        digits = "0"
    return digits.substring(0, numberMaxLength)
}

// The line shown while the numbering frame is hidden.
function nextNumberLine(prefix, number, suffix) {
    var n = text(number).trim()
    return n.length > 0 ? " Next num: " + text(prefix).trim() + n + text(suffix).trim() : ""
}

// What leaving the page does with one numbering field: "keep" when the
// field still shows what was stored (the page never writes a value the
// user did not change), "write" with the trimmed text, or "remove" when
// the user emptied it.
function numberingAction(storedCleaned, fieldText) {
    var t = text(fieldText).trim()
    if (t === text(storedCleaned).trim())
        return "keep"
    return t.length > 0 ? "write" : "remove"
}

// ---- VAT box ---------------------------------------------------------------

// The VAT box counts in hundredths so that a stored 17.5 stays 17.5.
var vatScale = 100
var vatMaxPercent = 99

function vatBoxValue(stored) {
    var v = parseFloat(text(stored).replace(",", "."))
    if (isNaN(v) || v < 0)
        return 0
    return Math.round(Math.min(v, vatMaxPercent) * vatScale)
}

function vatText(boxValue) {
    var v = Math.round(Number(boxValue)) / vatScale
    return String(Math.round(v * 100) / 100)
}

// The box's number for a typed text; NaN when it is no number.
function vatFromText(typed) {
    var t = text(typed).trim().replace(",", ".").replace(/%$/, "").trim()
    if (!/^[0-9]+(\.[0-9]{0,2})?$/.test(t))
        return NaN
    return Math.round(parseFloat(t) * vatScale)
}

function vatPercent(boxValue) {
    return Math.round(Number(boxValue)) / vatScale
}

// ---- account fields --------------------------------------------------------

function normalisedEmail(input) {
    return text(input).trim().toLowerCase()
}

function normalisedUserId(input) {
    return text(input).trim().toLowerCase()
}

// Sign-in answers that name a success carry these letters; anything else is
// the reason it failed.
function signInSucceeded(answer) {
    return text(answer).indexOf("uccess") >= 0
}

// The catalogues shown with their dates: every listed one but "Local".
function centralCatalogues(list) {
    var out = []
    if (!list)
        return out
    for (var i = 0; i < list.length; ++i) {
        var name = text(list[i]).trim()
        if (name.length > 0 && name.toLowerCase() !== "local")
            out.push(name)
    }
    return out
}

function statusLine(saveInS3, ediEnabled) {
    return "Send orders to Vela Track = " + (saveInS3 === true) + (ediEnabled === true ? ", Send orders to EDI = true" : "")
}

// A stored value as a whole number in a box's range, else the default.
function boundedInt(stored, low, high, fallback) {
    var v = parseInt(text(stored), 10)
    if (isNaN(v))
        return fallback
    return Math.max(low, Math.min(high, v))
}
