import QtQuick 2.15
import QtTest 1.15
import "../../../qml/capture.js" as Logic

// The capture page's rules, each as a table.
TestCase {
    name: "CaptureJs"

    function toMm(t) { return _myOrder.inches2mm(t) }
    function toInches(mm) { return _myOrder.mm2Inches(mm) }

    function test_normaliseSize_data() {
        return [
            { tag: "centimetres", text: "120cm", inches: false, mm: 1200, shown: "1200" },
            { tag: "centimetres with a blank", text: "120 cm", inches: false, mm: 1200, shown: "1200" },
            { tag: "decimal centimetres", text: "12.5cm", inches: false, mm: 125, shown: "125" },
            { tag: "centimetres in capitals", text: "120CM", inches: false, mm: 1200, shown: "1200" },
            { tag: "millimetres", text: "950mm", inches: false, mm: 950, shown: "950" },
            { tag: "millimetres with a blank", text: " 950 mm ", inches: false, mm: 950, shown: "950" },
            { tag: "plain number", text: "1200", inches: false, mm: 1200, shown: "1200" },
            { tag: "leading zero", text: "0950", inches: false, mm: 950, shown: "950" },
            { tag: "decimal rounds down", text: "1200.4", inches: false, mm: 1200, shown: "1200" },
            { tag: "decimal rounds up", text: "1200.6", inches: false, mm: 1201, shown: "1201" },
            { tag: "letters", text: "abc", inches: false, mm: 0, shown: "" },
            { tag: "letters with cm", text: "abccm", inches: false, mm: 0, shown: "" },
            { tag: "empty", text: "", inches: false, mm: 0, shown: "" },
            { tag: "zero", text: "0", inches: false, mm: 0, shown: "" },
            { tag: "negative", text: "-5", inches: false, mm: 0, shown: "" },
            { tag: "exponent", text: "1e3", inches: false, mm: 0, shown: "" },
            { tag: "hexadecimal", text: "0x10", inches: false, mm: 0, shown: "" },
            { tag: "beyond an int", text: "99999999999", inches: false, mm: 0, shown: "" },
            { tag: "not finite", text: "1" + new Array(400).join("0"), inches: false, mm: 0, shown: "" },
            { tag: "inches with a fraction", text: "47 1/4", inches: true, mm: 1200, shown: "47 1/4" },
            { tag: "whole inches", text: "10", inches: true, mm: 254, shown: "10" },
            { tag: "half inch", text: "1 1/2", inches: true, mm: 38, shown: "1 1/2" },
            { tag: "centimetres in inches mode", text: "120cm", inches: true, mm: 1200, shown: "47 1/4" },
            { tag: "millimetres in inches mode", text: "950mm", inches: true, mm: 950, shown: "37 3/8" },
            { tag: "letters in inches mode", text: "abc", inches: true, mm: 0, shown: "" },
            { tag: "empty in inches mode", text: "", inches: true, mm: 0, shown: "" },
            { tag: "negative inches", text: "-5", inches: true, mm: 0, shown: "" }
        ]
    }
    function test_normaliseSize(d) {
        var r = Logic.normaliseSize(d.text, d.inches, toMm, toInches)
        compare(r.mm, d.mm)
        compare(r.text, d.shown)
        // What the field then shows is written back as the same size.
        compare(Logic.fieldSize(r.text, r.mm, d.inches, toMm, toInches), d.mm)
    }

    function test_sizeText_data() {
        return [
            { tag: "none", mm: 0, inches: false, want: "" },
            { tag: "millimetres", mm: 1200, inches: false, want: "1200" },
            { tag: "inches", mm: 1200, inches: true, want: "47 1/4" },
            { tag: "negative", mm: -3, inches: false, want: "" }
        ]
    }
    function test_sizeText(d) {
        compare(Logic.sizeText(d.mm, d.inches, toInches), d.want)
    }

    function test_fieldSize_data() {
        return [
            { tag: "untouched inch text keeps the size", text: "37 3/8", mm: 950, inches: true, want: 950 },
            { tag: "typed inches", text: "37 1/2", mm: 950, inches: true, want: 952 },
            { tag: "untouched millimetres", text: "950", mm: 950, inches: false, want: 950 },
            { tag: "typed over", text: "120cm", mm: 950, inches: false, want: 1200 },
            { tag: "emptied", text: "", mm: 950, inches: false, want: 0 },
            { tag: "empty stays empty", text: "", mm: 0, inches: true, want: 0 }
        ]
    }
    function test_fieldSize(d) {
        compare(Logic.fieldSize(d.text, d.mm, d.inches, toMm, toInches), d.want)
    }

    function test_widthLabel_data() {
        return [
            { tag: "slats ending in only", product: "Venetian Slats Only", want: "Number of slats" },
            { tag: "only first", product: "Only Slats", want: "Number of slats" },
            { tag: "only in the middle", product: "Slats only venetian", want: "Number of slats" },
            { tag: "louvres", product: "Vertical Louvres only", want: "Number of slats" },
            { tag: "louvers", product: "Louvers Only", want: "Number of slats" },
            { tag: "vanes", product: "Vanes only", want: "Number of slats" },
            { tag: "only without a loose part", product: "Roller only", want: "Width" },
            { tag: "slats without only", product: "Slats", want: "Width" },
            { tag: "plain", product: "Roller", want: "Width" }
        ]
    }
    function test_widthLabel(d) {
        compare(Logic.widthLabel(d.product, "Number of slats"), d.want)
    }

    function test_caption_data() {
        return [
            { tag: "one", room: "Lounge", pos: 2, mult: 1, want: "Lounge #2" },
            { tag: "several alike", room: "Lounge", pos: 1, mult: 3, want: "Lounge #1 (x3)" },
            { tag: "no room", room: "", pos: 1, mult: 1, want: "" }
        ]
    }
    function test_caption(d) {
        compare(Logic.caption(d.room, d.pos, d.mult), d.want)
    }

    function test_catalogues_data() {
        return [
            { tag: "local and partners", list: ["Local", "Vela Partners"], want: [] },
            { tag: "local alone", list: ["Local"], want: [] },
            { tag: "none", list: [], want: [] },
            { tag: "no list", list: null, want: [] },
            { tag: "a supplier catalogue", list: ["Local", "Acme EDI", "Vela Partners"], want: ["Local", "Acme EDI"] },
            { tag: "supplier alone", list: ["Acme EDI"], want: ["Acme EDI"] },
            { tag: "twice", list: ["Acme EDI", "Acme EDI", "Local"], want: ["Acme EDI", "Local"] }
        ]
    }
    function test_catalogues(d) {
        compare(Logic.catalogueEntries(d.list), d.want)
    }

    function test_catalogueIndex_data() {
        return [
            { tag: "the item's", entries: ["Local", "Acme EDI"], own: "Acme EDI", want: 1 },
            { tag: "empty is local", entries: ["Acme EDI", "Local"], own: "", want: 1 },
            { tag: "unknown goes local", entries: ["Acme EDI", "Local"], own: "Gone EDI", want: 1 },
            { tag: "unknown without local", entries: ["Acme EDI", "B EDI"], own: "Gone EDI", want: 0 }
        ]
    }
    function test_catalogueIndex(d) {
        compare(Logic.catalogueIndex(d.entries, d.own), d.want)
    }

    function test_vatWarning_data() {
        return [
            { tag: "standard", base: 20, current: 20, want: "" },
            { tag: "as text", base: 20, current: "20", want: "" },
            { tag: "other", base: 20, current: 17.5,
              want: "\uf071 WARNING: VAT Rate is nonstandard\n(base: 20%, current: 17.5%)" }
        ]
    }
    function test_vatWarning(d) {
        compare(Logic.vatWarning(d.base, d.current), d.want)
    }

    function test_comboIndexOf_data() {
        return [
            { tag: "listed", list: ["", "add...", "Roller"], value: "Roller", want: 2 },
            { tag: "not listed", list: ["", "add...", "Roller"], value: "Gone", want: -1 },
            { tag: "partner under its prefix", list: ["", "[P] Shade Pro", "Roller"], value: "__Shade Pro", want: 1 },
            { tag: "partner bare", list: ["", "Shade Pro"], value: "__Shade Pro", want: 1 },
            { tag: "bare name first", list: ["", "[N] Shade Pro", "Shade Pro"], value: "__Shade Pro", want: 2 },
            { tag: "partner name without its mark", list: ["", "[P] Shade Pro"], value: "Shade Pro", want: 1 },
            { tag: "one prefix word only", list: ["", "Big Blue Shade Pro"], value: "Shade Pro", want: -1 },
            { tag: "prefix alone", list: ["", "[P] "], value: "__", want: -1 }
        ]
    }
    function test_comboIndexOf(d) {
        compare(Logic.comboIndexOf(d.list, d.value), d.want)
    }

    function test_comboValue_data() {
        return [
            { tag: "not chosen keeps the item's", list: ["", "A", "B"], index: 2, value: "A", chosen: false, ci: false, want: "A" },
            { tag: "no entry shown", list: ["", "A", "B"], index: -1, value: "Gone", chosen: true, ci: false, want: "Gone" },
            { tag: "add entry", list: ["", "add...", "A"], index: 1, value: "A", chosen: true, ci: false, want: "A" },
            { tag: "chosen entry", list: ["", "A", "B"], index: 2, value: "A", chosen: true, ci: false, want: "B" },
            { tag: "the blank chosen", list: [" ", "A"], index: 0, value: "A", chosen: true, ci: true, want: " " },
            { tag: "partner shown", list: ["", "[P] Shade Pro"], index: 1, value: "__Shade Pro", chosen: true, ci: false, want: "__Shade Pro" },
            { tag: "other case kept", list: ["Recess", "Exact"], index: 0, value: "recess", chosen: true, ci: true, want: "recess" }
        ]
    }
    function test_comboValue(d) {
        compare(Logic.comboValue(d.list, d.index, d.value, d.chosen, d.ci), d.want)
    }

    function test_calculatorEnabled_data() {
        return [
            { tag: "all chosen", p: "Roller", s: "Acme", r: "Alpha", c: "White", colours: ["", "White"], want: true },
            { tag: "no colour chosen", p: "Roller", s: "Acme", r: "Alpha", c: "", colours: ["", "White"], want: false },
            { tag: "only add for colours", p: "Roller", s: "Acme", r: "Alpha", c: "", colours: ["", "add..."], want: true },
            { tag: "no colours at all", p: "Roller", s: "Acme", r: "Alpha", c: "", colours: [""], want: true },
            { tag: "supplier add entry", p: "Roller", s: "add...", r: "Alpha", c: "White", colours: ["White"], want: false },
            { tag: "blank product", p: " ", s: "Acme", r: "Alpha", c: "White", colours: ["White"], want: false },
            { tag: "no range", p: "Roller", s: "Acme", r: "", c: "White", colours: ["White"], want: false }
        ]
    }
    function test_calculatorEnabled(d) {
        compare(Logic.calculatorEnabled(d.p, d.s, d.r, d.c, d.colours), d.want)
    }

    function test_bands_data() {
        return [
            { tag: "another band", override: "B", band: "A", shown: "B", original: true },
            { tag: "no override", override: "", band: "A", shown: "A", original: false },
            { tag: "hand price mark", override: " ", band: "A", shown: " ", original: false },
            { tag: "same band", override: "A", band: "A", shown: "A", original: false },
            { tag: "range has none", override: "B", band: "", shown: "B", original: false }
        ]
    }
    function test_bands(d) {
        compare(Logic.shownBand(d.override, d.band), d.shown)
        compare(Logic.originalBandShown(d.override, d.band), d.original)
    }

    function test_bandChoice_data() {
        return [
            { tag: "blank keeps a hand price", index: 0, entry: " ", manual: true, override: " ", clear: false },
            { tag: "blank reprices from the range", index: 0, entry: " ", manual: false, override: "", clear: false },
            { tag: "a band drops a hand price", index: 2, entry: "B", manual: true, override: "B", clear: true },
            { tag: "a band", index: 2, entry: "B", manual: false, override: "B", clear: false }
        ]
    }
    function test_bandChoice(d) {
        var c = Logic.bandChoice(d.index, d.entry, d.manual)
        compare(c.override, d.override)
        compare(c.clearManual, d.clear)
    }

    function test_copyToAll_data() {
        return [
            { tag: "one room, three items", rooms: 1, items: 3, enabled: true, whole: false },
            { tag: "two rooms", rooms: 2, items: 1, enabled: true, whole: true },
            { tag: "nothing to copy to", rooms: 1, items: 1, enabled: false, whole: false }
        ]
    }
    function test_copyToAll(d) {
        var t = Logic.copyToAllTarget(d.rooms, d.items)
        compare(t.enabled, d.enabled)
        compare(t.wholeOrder, d.whole)
    }

    function test_roomAction_data() {
        return [
            { tag: "add", selected: "add...", want: "new" },
            { tag: "a room of the order", selected: "Lounge", want: "show" },
            { tag: "a listed name", selected: "Hall", want: "start" },
            { tag: "empty", selected: "", want: "none" },
            { tag: "blank", selected: " ", want: "none" }
        ]
    }
    function test_roomAction(d) {
        compare(Logic.roomAction(d.selected, ["Lounge", "Kitchen"]), d.want)
    }

    function test_multiple_data() {
        return [
            { tag: "empty is one", text: "", want: 1, shown: "" },
            { tag: "three", text: "3", want: 3, shown: "3" },
            { tag: "zero is one", text: "0", want: 1, shown: "" },
            { tag: "at most a hundred", text: "250", want: 100, shown: "100" },
            { tag: "letters", text: "abc", want: 1, shown: "" }
        ]
    }
    function test_multiple(d) {
        compare(Logic.multipleValue(d.text), d.want)
        compare(Logic.multipleText(Logic.multipleValue(d.text)), d.shown)
    }

    function test_afterRemove_data() {
        return [
            { tag: "first of two", removed: 0, remaining: 2, want: 0 },
            { tag: "last of three", removed: 2, remaining: 2, want: 1 },
            { tag: "middle", removed: 1, remaining: 2, want: 0 },
            { tag: "room gone", removed: 0, remaining: 0, want: -1 }
        ]
    }
    function test_afterRemove(d) {
        compare(Logic.rowAfterRemove(d.removed, d.remaining), d.want)
    }

    function test_roomAfterRemove_data() {
        return [
            { tag: "the room before", old: ["A", "B", "C"], removed: "B", rooms: ["A", "C"], want: "A" },
            { tag: "first room gone", old: ["A", "B"], removed: "A", rooms: ["B"], want: "B" },
            { tag: "no room left", old: ["A"], removed: "A", rooms: [], want: "" }
        ]
    }
    function test_roomAfterRemove(d) {
        compare(Logic.roomAfterRemove(d.old, d.removed, d.rooms), d.want)
    }
}
