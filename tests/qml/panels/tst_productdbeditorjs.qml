import QtQuick 2.15
import QtTest 1.15
import "../../../qml/productdbeditor.js" as R

TestCase {
    name: "ProductDbEditorJs"

    function test_dialogTitle_data() {
        return [
            { tag: "add product", action: "Add", level: R.Product, want: "Add Product" },
            { tag: "edit supplier", action: "Edit", level: R.Supplier, want: "Edit Supplier" },
            { tag: "remove range", action: "Remove", level: R.Range, want: "Remove Range" },
            { tag: "add colour", action: "Add", level: R.Colour, want: "Add Colour" }
        ]
    }
    function test_dialogTitle(d) {
        compare(R.dialogTitle(d.action, d.level), d.want)
    }

    function test_successor_data() {
        var abc = ["A", "B", "C"]
        return [
            { tag: "first goes, second follows", list: abc, index: 0, want: "B" },
            { tag: "middle goes, next follows", list: abc, index: 1, want: "C" },
            { tag: "last goes, the one before", list: abc, index: 2, want: "B" },
            { tag: "only entry goes, none", list: ["A"], index: 0, want: "" },
            { tag: "nothing selected", list: abc, index: -1, want: "" },
            { tag: "empty list", list: [], index: 0, want: "" }
        ]
    }
    function test_successor(d) {
        compare(R.successor(d.list, d.index), d.want)
    }

    function test_pickIndex_data() {
        return [
            { tag: "wanted listed", list: ["A", "B", "C"], wanted: "C", want: 2 },
            { tag: "nothing wanted, first", list: ["A", "B"], wanted: "", want: 0 },
            { tag: "wanted gone, first", list: ["A", "B"], wanted: "X", want: 0 },
            { tag: "case counts", list: ["Acme", "ACME"], wanted: "ACME", want: 1 },
            { tag: "empty list", list: [], wanted: "A", want: -1 }
        ]
    }
    function test_pickIndex(d) {
        compare(R.pickIndex(d.list, d.wanted), d.want)
    }

    function test_canApply_data() {
        return [
            { tag: "add a name", action: "Add", text: "Acme", was: "", want: true },
            { tag: "add blanks", action: "Add", text: "   ", was: "", want: false },
            { tag: "add nothing", action: "Add", text: "", was: "", want: false },
            { tag: "rename", action: "Edit", text: "Acme Ltd", was: "Acme", want: true },
            { tag: "rename to itself", action: "Edit", text: " Acme ", was: "Acme", want: false },
            { tag: "rename to blanks", action: "Edit", text: " ", was: "Acme", want: false },
            { tag: "remove", action: "Remove", text: "", was: "Acme", want: true }
        ]
    }
    function test_canApply(d) {
        compare(R.canApply(d.action, d.text, d.was), d.want)
    }

    function test_wantedAfter_data() {
        var cur = ["Roller", "Acme", "Classic", "White"]
        return [
            { tag: "product", level: R.Product, name: " Awning ", want: ["Awning", "", "", ""] },
            { tag: "range", level: R.Range, name: "Deluxe", want: ["Roller", "Acme", "Deluxe", ""] },
            { tag: "colour", level: R.Colour, name: "Ivory", want: ["Roller", "Acme", "Classic", "Ivory"] },
            { tag: "nothing in its place", level: R.Supplier, name: "", want: ["Roller", "", "", ""] }
        ]
    }
    function test_wantedAfter(d) {
        compare(R.wantedAfter(["Roller", "Acme", "Classic", "White"], d.level, d.name), d.want)
    }

    function test_rowEnabled_data() {
        return [
            { tag: "products always", level: R.Product, indexes: [-1, -1, -1, -1], want: true },
            { tag: "suppliers need a product", level: R.Supplier, indexes: [-1, -1, -1, -1], want: false },
            { tag: "suppliers with a product", level: R.Supplier, indexes: [0, -1, -1, -1], want: true },
            { tag: "ranges need a supplier", level: R.Range, indexes: [2, -1, -1, -1], want: false },
            { tag: "colours with a range", level: R.Colour, indexes: [0, 1, 0, -1], want: true }
        ]
    }
    function test_rowEnabled(d) {
        compare(R.rowEnabled(d.level, d.indexes), d.want)
    }
}
