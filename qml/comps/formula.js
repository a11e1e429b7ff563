.pragma library

// The price formula field: what may be typed, and what an evaluated formula
// becomes. The evaluation itself is the order object's (evalStr), which
// gives the value with 2 decimals or the text unchanged when it does not
// evaluate.

// Digits, the point, brackets and the operators + - / x *.
var disallowed = /[^0-9+\-\/()x.*]/g

function acceptable(text) {
    return String(text).search(disallowed) < 0
}

// The text without the characters a formula may not hold; the others stay.
function cleaned(text) {
    return String(text).replace(disallowed, "")
}

// Where the cursor belongs once cleaned() has removed characters.
function cleanedCursor(text, cursor) {
    return cleaned(String(text).substring(0, cursor)).length
}

// A finite number, or NaN; "" and partial formulas are NaN.
function number(text) {
    var t = String(text).trim()
    if (t === "")
        return NaN
    var n = Number(t)
    return isFinite(n) ? n : NaN
}

// The price a closed popup asks for, as 2-decimal text, or "" when nothing
// is to change: the value is no number (a formula that did not evaluate) or
// equals the old price numerically.
function priceChange(value, oldPrice) {
    var v = number(value)
    if (isNaN(v))
        return ""
    var old = number(oldPrice)
    if (!isNaN(old) && Math.abs(old - v) < 0.005)
        return ""
    return v.toFixed(2)
}
