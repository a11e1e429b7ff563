import QtQuick 2.15
import QtTest 1.15
import "../../../qml/comps/formula.js" as Formula

// The price formula field's rules as tables.
TestCase {
    name: "FormulaJs"

    function test_acceptable_data() {
        return [
            { tag: "times with x", text: "12x3", ok: true, cleaned: "12x3" },
            { tag: "all operators", text: "(1+2)*3/4-5.5x2", ok: true, cleaned: "(1+2)*3/4-5.5x2" },
            { tag: "a letter", text: "12a3", ok: false, cleaned: "123" },
            { tag: "a blank", text: "12 x 3", ok: false, cleaned: "12x3" },
            { tag: "a capital X", text: "12X3", ok: false, cleaned: "123" },
            { tag: "a comma", text: "1,5", ok: false, cleaned: "15" },
            { tag: "empty", text: "", ok: true, cleaned: "" }
        ]
    }
    function test_acceptable(d) {
        compare(Formula.acceptable(d.text), d.ok)
        compare(Formula.cleaned(d.text), d.cleaned)
    }

    function test_cursor() {
        compare(Formula.cleanedCursor("12a3", 3), 2)
        compare(Formula.cleanedCursor("12a3", 4), 3)
        compare(Formula.cleanedCursor("123", 1), 1)
    }

    function test_priceChange_data() {
        return [
            { tag: "new price", value: "36.00", old: "", want: "36.00" },
            { tag: "same price", value: "36.00", old: "36", want: "" },
            { tag: "a cent more", value: "36.00", old: "35.99", want: "36.00" },
            { tag: "did not evaluate", value: "12+", old: "10.00", want: "" },
            { tag: "nothing typed", value: "", old: "10.00", want: "" },
            { tag: "zero for no price", value: "0.00", old: "", want: "0.00" },
            { tag: "more decimals", value: "12.345", old: "", want: "12.35" }
        ]
    }
    function test_priceChange(d) {
        compare(Formula.priceChange(d.value, d.old), d.want)
    }
}
