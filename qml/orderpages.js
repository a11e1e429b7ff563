.pragma library

// Rules of the customer and complete pages, apart from the pages: which
// word names the order's document, what the account's pick lists offer,
// when "Queue For Sending" may be pressed, which boxes are shown or
// enabled, and what the partner boxes and the ex-VAT box store.

// A setting read as a flag: the settings store gives booleans for stored
// "true"/"false" texts and an empty text for a missing key.
function isTrue(value) {
    return value === true || String(value).toLowerCase() === "true"
}

function textOr(value, fallback) {
    var t = value === undefined || value === null ? "" : String(value).trim()
    return t !== "" ? t : fallback
}

// The word for the order's document: a confirmed order is an order, or a
// receipt once it is paid in full; an unconfirmed one is a quote. Each
// word comes from the account's settings, the default when it is empty.
function documentKind(confirmed, properties, orderWord, receiptWord, quoteWord) {
    if (!isTrue(confirmed))
        return textOr(quoteWord, "Quote")
    var pif = properties ? properties.pif : undefined
    return isTrue(pif) ? textOr(receiptWord, "Receipt") : textOr(orderWord, "Order")
}

// The entries of a pick list setting (a list, or a comma-separated text):
// the empty entry that means "nothing chosen yet", then the setting's
// entries; no entries at all when the setting gives none.
function pickEntries(setting) {
    var raw = []
    if (typeof setting === "string")
        raw = setting.split(",")
    else if (setting && typeof setting.length === "number")
        raw = setting
    var out = []
    for (var i = 0; i < raw.length; ++i) {
        var t = String(raw[i]).trim()
        if (t !== "" && out.indexOf(t) < 0)
            out.push(t)
    }
    return out.length > 0 ? [""].concat(out) : []
}

// Where a pick list starts: the stored choice, else the empty entry.
function pickIndex(entries, chosen) {
    var c = chosen === undefined || chosen === null ? "" : String(chosen)
    var i = c === "" ? -1 : entries.indexOf(c)
    return i > 0 ? i : 0
}

// "Queue For Sending" waits until every shown pick list has a choice past
// its empty entry. Each element: { shown, index }.
function queueAllowed(lists) {
    for (var i = 0; i < lists.length; ++i) {
        if (lists[i].shown && !(lists[i].index > 0))
            return false
    }
    return true
}

// The ex-VAT box is offered where VAT applies and the account does not
// follow the UAE invoice rules (which always show the VAT).
function exVatShown(vrB, vrD, uaeCompliant) {
    var rate = Number(vrD)
    return (isTrue(vrB) || (!isNaN(rate) && rate !== 0)) && !isTrue(uaeCompliant)
}

// A change of the ex-VAT choice changes every price, so the deposit is
// dropped; one worth asking about is at least half a penny.
function depositToDrop(deposit) {
    var d = Number(deposit)
    return !isNaN(d) && Math.abs(d) > 0.005
}

// The delivery priorities of the supplier order export, and when they are
// offered: for the supplier systems the exporter handles, whose names
// start with "Blindata" in any case.
var priorities = ["Standard", "Priority", "Same day"]

function priorityShown(ediRemote) {
    return String(ediRemote === undefined || ediRemote === null ? "" : ediRemote).toLowerCase().indexOf("blindata") === 0
}

function priorityIndex(delType) {
    var i = priorities.indexOf(String(delType === undefined || delType === null ? "" : delType))
    return i >= 0 ? i : 0
}

// A price per item and a hidden discount contradict each other on the
// document: each box is disabled while the other is on, unless it is on
// itself (so it can always be switched off).
function perItemEnabled(perItemPrice, hideDiscount) {
    return !isTrue(hideDiscount) || isTrue(perItemPrice)
}

function hideDiscountEnabled(perItemPrice, hideDiscount) {
    return !isTrue(perItemPrice) || isTrue(hideDiscount)
}

// What the order stores for the partner boxes: 1 a quote, 2 an order.
function partnerChoice(quote, order) {
    return (quote ? 1 : 0) + (order ? 2 : 0)
}

// The texts of the partner boxes for the partners' display names.
function partnerQuoteText(names) {
    return "You can save money on these " + names + ".\nRequest a quote from Vela Partners."
}

function partnerOrderText(names) {
    return "Order these " + names + "\nusing my Vela Partner buying rates."
}

// Each notes area takes a third of the page below its labels, but never
// less than a usable height.
function notesHeight(pageHeight) {
    return Math.max(120, (Number(pageHeight) - 110) / 3)
}
