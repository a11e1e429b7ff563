.pragma library

// Text rules of the input fields of the control kit.

// A new entry of a combo list: letters A to Z, digits, underscore, space,
// hyphen and apostrophe. The entries name catalogue items and files.
var entryPattern = /[^A-Za-z0-9_ '\-]/g

// The text without the characters an entry may not hold; the allowed ones
// stay where they were.
function entryText(text) {
    return String(text).replace(entryPattern, "")
}

// Where the cursor belongs once entryText has removed characters: after the
// same allowed characters as before.
function entryCursor(text, cursor) {
    return entryText(String(text).substring(0, cursor)).length
}

// A typed figure without the thousands commas a person may type
// ("1,250.50"), which the figure fields let through: what is left is the
// number, so 1,250.50 is never read as 1 (or as no number at all).
function withoutThousandsCommas(text) {
    return String(text === undefined || text === null ? "" : text).replace(/,/g, "")
}

// A whole-number field's text in its number's own form: "007" is "7", and
// a zero (or nothing numeric) is the empty text. A lone "-" stays while a
// negative number is being typed.
function integerText(text) {
    var t = String(text).trim()
    if (t === "-")
        return t
    var n = parseInt(t, 10)
    if (isNaN(n) || n === 0)
        return ""
    return String(n)
}
