.pragma library

// Rules of the capture page apart from its layout: what a typed size
// means, the labels and captions the page shows, which combo entry shows an
// item's value and what choosing a price band does to a hand-set price.

var blankEntry = " "
var addEntry = "add..."

// Sizes are whole millimetres held in an int; anything beyond is no
// measurement of a window.
var maxSizeMm = 2147483647

// A plain decimal number as typed: digits with at most one point. Signs,
// exponents and hexadecimal forms are not measurements.
function plainNumber(text) {
    var t = String(text).trim()
    if (t === "" || t === "." || !/^[0-9]*\.?[0-9]*$/.test(t))
        return NaN
    return Number(t)
}

function wholeMm(value) {
    if (!isFinite(value))
        return 0
    var mm = Math.round(value)
    return mm > 0 && mm <= maxSizeMm ? mm : 0
}

// What a size field's text stands for once its edit is finished, as
// { mm, text }: mm the whole millimetres stored in the item (0 for none),
// text the field's text in its own form. "120cm" is 1200 mm and "950mm"
// 950 mm in either mode; in inches mode any other text is inches, read by
// toMm (inch text to millimetre text) and shown again through toInches
// (millimetres to inch text), the order object's own conversions. Anything
// that is no positive size leaves the field empty.
function normaliseSize(text, inchesMode, toMm, toInches) {
    var t = String(text).trim()
    var mm = 0
    var lower = t.toLowerCase()
    if (lower.indexOf("cm") >= 0)
        mm = wholeMm(plainNumber(lower.replace(/cm/g, "")) * 10)
    else if (lower.indexOf("mm") >= 0)
        mm = wholeMm(plainNumber(lower.replace(/mm/g, "")))
    else if (inchesMode)
        mm = t === "" ? 0 : wholeMm(Number(toMm(t)))
    else
        mm = wholeMm(plainNumber(t))
    return { mm: mm, text: sizeText(mm, inchesMode, toInches) }
}

// The size a field holds when the item is written back: the item's own
// size while the field still shows it (inch text is in eighths, so reading
// it back could move a metric size by a millimetre), else what was typed.
function fieldSize(text, currentMm, inchesMode, toMm, toInches) {
    if (String(text) === sizeText(currentMm, inchesMode, toInches))
        return Number(currentMm) > 0 ? Number(currentMm) : 0
    return normaliseSize(text, inchesMode, toMm, toInches).mm
}

// How a stored size is shown: nothing for 0, inch text in inches mode.
function sizeText(mm, inchesMode, toInches) {
    var n = Number(mm)
    if (!(n > 0))
        return ""
    return inchesMode ? String(toInches(n)) : String(n)
}

// Products sold as loose slats, vanes or louvres are measured by their
// number instead of a width.
function widthLabel(product, slatsOnlyText) {
    var p = String(product).toLowerCase()
    var only = p.indexOf(" only") >= 0 || p.indexOf("only ") >= 0
    var loose = ["slats", "louvers", "vanes", "louvres"].some(function (w) { return p.indexOf(w) >= 0 })
    return only && loose ? slatsOnlyText : "Width"
}

// "Lounge #2 (x3)": the room, the item's place in it and how many alike.
function caption(room, position, multiple) {
    if (String(room) === "")
        return ""
    var text = room + " #" + position
    if (Number(multiple) > 1)
        text += " (x" + multiple + ")"
    return text
}

// The catalogues the user may switch between: the account's list without
// the partner catalogue, whose products the local list already offers.
// Nothing to choose (no entries, or "Local" alone) gives an empty list.
function catalogueEntries(list) {
    var entries = []
    for (var i = 0; list && i < list.length; ++i) {
        var name = String(list[i])
        if (name !== "Vela Partners" && entries.indexOf(name) < 0)
            entries.push(name)
    }
    if (entries.length === 0 || (entries.length === 1 && entries[0] === "Local"))
        return []
    return entries
}

// The item's catalogue when listed (an empty one is the local catalogue),
// else "Local", else the first entry.
function catalogueIndex(entries, itemCatalogue) {
    var own = String(itemCatalogue) === "" ? "Local" : String(itemCatalogue)
    var i = entries.indexOf(own)
    if (i < 0)
        i = entries.indexOf("Local")
    return i < 0 ? 0 : i
}

// The warning shown while the VAT rate in use is not the account's base
// rate; empty when they agree.
function vatWarning(base, current) {
    var b = Number(base)
    var c = Number(current)
    if (b === c)
        return ""
    return "\uf071 WARNING: VAT Rate is nonstandard" + "\n(base: %1%, current: %2%)".replace("%1", b).replace("%2", c)
}

// Row of an item's value in a combo list, -1 when it is not listed. Partner
// products are listed under a display prefix ("[P] Shade Pro") while the
// item keeps the name with "__" in front, or without any prefix; such a
// value matches the entry that is one prefix word and its bare name.
function comboIndexOf(list, value) {
    if (!list)
        return -1
    var v = String(value)
    var i = list.indexOf(v)
    if (i >= 0)
        return i
    var bare = v.replace(/^(__)+/, "")
    if (bare === "")
        return -1
    i = list.indexOf(bare)
    if (i >= 0)
        return i
    for (var j = 0; j < list.length; ++j) {
        var e = String(list[j])
        var gap = e.indexOf(" ")
        if (gap > 0 && e.slice(gap + 1) === bare)
            return j
    }
    return -1
}

function isAddText(text) {
    return String(text).toLowerCase() === addEntry
}

// The value a combo writes back into the item: the entry the user chose
// since the item was shown, else the item's own value. A combo that shows
// no entry, the add entry, or the item's own value (also when the list
// writes it differently) leaves the item's value as it is, so a value the
// lists no longer offer is never lost by merely looking at the item.
function comboValue(list, index, itemValue, chosen, caseInsensitive) {
    if (!chosen || !list || index < 0 || index >= list.length)
        return itemValue
    var text = String(list[index])
    if (isAddText(text))
        return itemValue
    var own = caseInsensitive ? indexOfIgnoringCase(list, itemValue) : comboIndexOf(list, itemValue)
    return own === index ? itemValue : text
}

function indexOfIgnoringCase(list, value) {
    var v = String(value).toLowerCase()
    for (var i = 0; list && i < list.length; ++i) {
        if (String(list[i]).toLowerCase() === v)
            return i
    }
    return -1
}

// A real choice: neither the empty entry, the blank placeholder nor "add...".
function isChoice(text) {
    var t = String(text)
    return t.trim() !== "" && t.toLowerCase() !== addEntry
}

function hasChoices(list) {
    for (var i = 0; list && i < list.length; ++i) {
        if (isChoice(list[i]))
            return true
    }
    return false
}

// The calculator needs a priced selection: product, supplier and range
// chosen, and the colour too unless its list offers none.
function calculatorEnabled(product, supplier, range, colour, colourList) {
    return isChoice(product) && isChoice(supplier) && isChoice(range)
            && (isChoice(colour) || !hasChoices(colourList))
}

// The band the band combo shows: the one chosen by hand, else the range's.
function shownBand(override, band) {
    return String(override) !== "" ? String(override) : String(band)
}

// "Original Band:" tells the range's own band while another one prices
// the item.
function originalBandShown(override, band) {
    var o = String(override).trim()
    var b = String(band).trim()
    return o !== "" && b !== "" && o !== b
}

// What choosing a band does, as { override, clearManual }. The first
// (blank) entry keeps a hand-set price as it is (the blank override is the
// mark of a hand price) and otherwise drops the override so the range's
// band prices the item again; no choice ever sets the price to 0. Any
// other band prices from its grid, so a hand-set price gives way.
function bandChoice(index, entry, manualPrice) {
    if (index <= 0)
        return { override: manualPrice ? blankEntry : "", clearManual: false }
    return { override: String(entry), clearManual: !!manualPrice }
}

// "Copy to All" copies over the whole order when it has more than one
// room, else within the room; it needs some other item to copy to.
function copyToAllTarget(roomCount, itemsInRoom) {
    return { enabled: roomCount > 1 || itemsInRoom > 1, wholeOrder: roomCount > 1 }
}

// The room dialog's choice: a new name, a room of the order, or a listed
// name without items yet.
function roomAction(selected, rooms) {
    if (String(selected).toLowerCase() === addEntry)
        return "new"
    if (!isChoice(selected))
        return "none"
    return rooms.indexOf(String(selected)) >= 0 ? "show" : "start"
}

// The number of identical items typed in its dialog: 1 to 100, an empty
// or unreadable field meaning 1.
function multipleValue(text) {
    var n = parseInt(String(text), 10)
    if (!isFinite(n) || n < 1)
        return 1
    return Math.min(n, 100)
}

function multipleText(multiple) {
    return Number(multiple) > 1 ? String(multiple) : ""
}

// Which item to show after removing row `removed` of a room that has
// `remaining` items left: the one before it, or the room's first; -1 when
// the room is gone.
function rowAfterRemove(removed, remaining) {
    if (remaining <= 0)
        return -1
    return Math.max(0, Math.min(removed - 1, remaining - 1))
}

// The room shown when the last item of `removedRoom` went: the room before
// it in the old list, else the new first room; "" when no room is left.
function roomAfterRemove(oldRooms, removedRoom, rooms) {
    if (!rooms || rooms.length === 0)
        return ""
    var i = oldRooms.indexOf(removedRoom)
    for (var j = i - 1; j >= 0; --j) {
        if (rooms.indexOf(oldRooms[j]) >= 0)
            return oldRooms[j]
    }
    return rooms[0]
}
