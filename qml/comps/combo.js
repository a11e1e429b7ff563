.pragma library

// Rules of the combo box of the control kit, apart from the control.

// The entries of a combo list with a meaning of their own (the same texts
// as the combo box model's): the blank placeholder, and the entry that asks
// for a new value.
var blankEntry = " "
var addEntry = "add..."

function isAddEntry(text) {
    return String(text).toLowerCase() === addEntry
}

// A list that offers nothing to choose: no entries, or two entries that are
// only the blank, the empty text and "add...".
function isAddEmpty(list) {
    if (!list || list.length === 0)
        return true
    if (list.length !== 2)
        return false
    for (var i = 0; i < list.length; ++i) {
        var t = String(list[i]).toLowerCase()
        if (t !== addEntry && t !== "" && t !== blankEntry)
            return false
    }
    return true
}

// A popup wider than its combo is centred under it.
function popupX(width, popupWidth) {
    return popupWidth > width ? (width - popupWidth) / 2 : 0
}

// The search list's keys: Down stops at the last row, Up at the first.
function nextRow(current, count) {
    return current < count - 1 ? current + 1 : current
}

function previousRow(current) {
    return current > 0 ? current - 1 : current
}

// What a new entry added through a combo of the selection chain is, and the
// order object's call that selects it; null for the option lists (level -1)
// and any other level.
function levelAction(level) {
    switch (level) {
    case 0: return { type: "product", select: "productSelected" }
    case 1: return { type: "supplier", select: "supplierSelected" }
    case 2: return { type: "range", select: "rangeSelected" }
    case 3: return { type: "colour", select: "colourSelected" }
    }
    return null
}
