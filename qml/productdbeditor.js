.pragma library

// Rules of the editor of manually added products that are not layout: the
// names of the four levels, the texts of its dialog, and which entry a
// list selects after it was read again. Kept apart from
// ProductDbEditor.qml so that each can be checked as a table.

// The levels of the names, top down: a product holds suppliers, a supplier
// ranges, a range colours.
var Product = 0
var Supplier = 1
var Range = 2
var Colour = 3
var levelCount = 4

var levelNames = ["Product", "Supplier", "Range", "Colour"]
// The row labels; suppliers are shown as ranges on the capture screen.
var rowLabels = ["Product", "Supplier/Ranges", "Range", "Colour"]

var actions = ["Add", "Edit", "Remove"]

function levelName(level) {
    return levelNames[level] !== undefined ? levelNames[level] : ""
}

// "Add Product", "Edit Range", "Remove Colour" ...
function dialogTitle(action, level) {
    return action + " " + levelName(level)
}

function removeQuestion(name) {
    return String(name) + "?"
}

// A typed name as the database takes it; blanks around it are no part of it.
function cleanName(text) {
    return text === undefined || text === null ? "" : String(text).trim()
}

// Whether the dialog's text may be applied: add and edit need a name, and
// an edit that changes nothing is no edit.
function canApply(action, text, was) {
    if (action === "Remove")
        return true
    var name = cleanName(text)
    if (name === "")
        return false
    return action !== "Edit" || name !== String(was)
}

// The index to select in a list read again: the wanted name where it is
// listed, else the first entry, and none (-1) in an empty list.
function pickIndex(list, wanted) {
    if (!list || list.length === 0)
        return -1
    var i = wanted === undefined || wanted === null || wanted === "" ? -1 : list.indexOf(String(wanted))
    return i >= 0 ? i : 0
}

// The entry that takes the place of the one at `index` when it is removed:
// the one after it, the one before it when it was the last, and none ("")
// when it was the only one.
function successor(list, index) {
    if (!list || index < 0 || index >= list.length)
        return ""
    if (index + 1 < list.length)
        return String(list[index + 1])
    if (index > 0)
        return String(list[index - 1])
    return ""
}

// The names the lists are to select after an edit at `level`: the levels
// above keep theirs, the edited level gets `name`, and the levels below
// start again from their first entry.
function wantedAfter(current, level, name) {
    var wanted = []
    for (var i = 0; i < levelCount; ++i) {
        if (i < level)
            wanted.push(current[i] === undefined || current[i] === null ? "" : String(current[i]))
        else if (i === level)
            wanted.push(cleanName(name))
        else
            wanted.push("")
    }
    return wanted
}

// A row's buttons act below the names chosen above it, so they wait for a
// name on every level above.
function rowEnabled(level, currentIndexes) {
    for (var i = 0; i < level; ++i) {
        if (currentIndexes[i] === undefined || currentIndexes[i] < 0)
            return false
    }
    return true
}
