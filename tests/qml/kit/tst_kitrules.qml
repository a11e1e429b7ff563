import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/comps/fields.js" as Fields
import "qrc:/qml/comps/combo.js" as Combo
import "qrc:/qml/comps/links.js" as Links

// The control kit's rules apart from the controls, as tables.
TestCase {
    name: "KitRules"

    function test_entryText_data() {
        return [
            { tag: "ampersand", text: "Roller & Co", clean: "Roller  Co" },
            { tag: "apostrophe, hyphen, digit", text: "O'Neill-2 blinds_x", clean: "O'Neill-2 blinds_x" },
            { tag: "inside, not only last", text: "a/b\\c", clean: "abc" },
            { tag: "markup", text: "<b>x</b>", clean: "bxb" },
            { tag: "accented letter", text: "caf\u00e9", clean: "caf" },
            { tag: "empty", text: "", clean: "" }
        ]
    }
    function test_entryText(row) {
        compare(Fields.entryText(row.text), row.clean)
    }

    function test_entryCursor_data() {
        return [
            { tag: "typed at the end", text: "ab&", cursor: 3, at: 2 },
            { tag: "typed in the middle", text: "a&bc", cursor: 2, at: 1 },
            { tag: "after a removed one", text: "a&bc", cursor: 4, at: 3 },
            { tag: "nothing removed", text: "abc", cursor: 1, at: 1 }
        ]
    }
    function test_entryCursor(row) {
        compare(Fields.entryCursor(row.text, row.cursor), row.at)
    }

    function test_integerText_data() {
        return [
            { tag: "leading zeros", text: "007", normal: "7" },
            { tag: "zero", text: "0", normal: "" },
            { tag: "zeros", text: "000", normal: "" },
            { tag: "plain", text: "1250", normal: "1250" },
            { tag: "empty", text: "", normal: "" },
            { tag: "minus being typed", text: "-", normal: "-" },
            { tag: "negative", text: "-05", normal: "-5" }
        ]
    }
    function test_integerText(row) {
        compare(Fields.integerText(row.text), row.normal)
    }

    function test_isAddEmpty_data() {
        return [
            { tag: "no entries", list: [], empty: true },
            { tag: "no list", list: null, empty: true },
            { tag: "blank and add", list: [" ", "add..."], empty: true },
            { tag: "empty and add in capitals", list: ["", "ADD..."], empty: true },
            { tag: "blank and empty", list: [" ", ""], empty: true },
            { tag: "one real entry and add", list: ["Roller", "add..."], empty: false },
            { tag: "one entry", list: ["Roller"], empty: false },
            { tag: "three entries", list: ["", " ", "add..."], empty: false }
        ]
    }
    function test_isAddEmpty(row) {
        compare(Combo.isAddEmpty(row.list), row.empty)
    }

    function test_isAddEntry_data() {
        return [
            { tag: "as stored", text: "add...", add: true },
            { tag: "other case", text: "Add...", add: true },
            { tag: "without dots", text: "add", add: false },
            { tag: "blank", text: " ", add: false }
        ]
    }
    function test_isAddEntry(row) {
        compare(Combo.isAddEntry(row.text), row.add)
    }

    function test_popupX_data() {
        return [
            { tag: "wider popup is centred", width: 200, popup: 300, x: -50 },
            { tag: "same width", width: 200, popup: 200, x: 0 },
            { tag: "narrower popup", width: 200, popup: 150, x: 0 }
        ]
    }
    function test_popupX(row) {
        compare(Combo.popupX(row.width, row.popup), row.x)
    }

    function test_rows_data() {
        return [
            { tag: "down from none", current: -1, count: 3, next: 0, previous: -1 },
            { tag: "down in the list", current: 0, count: 3, next: 1, previous: 0 },
            { tag: "down stops at the last row", current: 2, count: 3, next: 2, previous: 1 },
            { tag: "empty list", current: -1, count: 0, next: -1, previous: -1 }
        ]
    }
    function test_rows(row) {
        compare(Combo.nextRow(row.current, row.count), row.next)
        compare(Combo.previousRow(row.current), row.previous)
    }

    function test_levelAction_data() {
        return [
            { tag: "product", level: 0, type: "product", select: "productSelected" },
            { tag: "supplier", level: 1, type: "supplier", select: "supplierSelected" },
            { tag: "range", level: 2, type: "range", select: "rangeSelected" },
            { tag: "colour", level: 3, type: "colour", select: "colourSelected" },
            { tag: "option list", level: -1, type: "", select: "" },
            { tag: "unknown", level: 7, type: "", select: "" }
        ]
    }
    function test_levelAction(row) {
        var a = Combo.levelAction(row.level)
        compare(a ? a.type : "", row.type)
        compare(a ? a.select : "", row.select)
    }

    function test_isWebLink_data() {
        return [
            { tag: "https", url: "https://example.org/help", web: true },
            { tag: "http in capitals", url: "HTTP://example.org", web: true },
            { tag: "spaces around", url: "  https://example.org  ", web: true },
            { tag: "file", url: "file:///etc/passwd", web: false },
            { tag: "javascript", url: "javascript:alert(1)", web: false },
            { tag: "mailto", url: "mailto:a@example.org", web: false },
            { tag: "no host", url: "https://", web: false },
            { tag: "relative", url: "help.html", web: false },
            { tag: "empty", url: "", web: false }
        ]
    }
    function test_isWebLink(row) {
        compare(Links.isWebLink(row.url), row.web)
    }

    function test_fileUrl_data() {
        return [
            { tag: "unix path", path: "/home/ann/print/q.html", url: "file:///home/ann/print/q.html" },
            { tag: "windows path", path: "C:\\Users\\ann\\q.html", url: "file:///C:/Users/ann/q.html" },
            { tag: "already a URL", path: "file:///tmp/q.html", url: "file:///tmp/q.html" }
        ]
    }
    function test_fileUrl(row) {
        compare(Links.fileUrl(row.path), row.url)
    }
}
