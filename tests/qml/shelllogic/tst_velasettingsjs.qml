import QtQuick 2.15
import QtTest 1.15
import "../../../qml/velasettings.js" as S

TestCase {
    name: "VelaSettingsJs"

    function test_cleanAffix_data() {
        return [
            { tag: "allowed", input: "AB_2-x", want: "AB_2-x" },
            { tag: "blank dropped", input: "AB 20", want: "AB20" },
            { tag: "path characters dropped", input: "../a/b", want: "ab" },
            { tag: "punctuation dropped", input: "a&b;c'd", want: "abcd" },
            { tag: "non-latin letter dropped", input: "Zoë", want: "Zo" },
            { tag: "eight at most", input: "ABCDEFGHIJ", want: "ABCDEFGH" },
            { tag: "empty", input: "", want: "" }
        ]
    }
    function test_cleanAffix(d) {
        compare(S.cleanAffix(d.input), d.want)
    }

    function test_cleanNumber_data() {
        return [
            { tag: "plain", input: "10000", want: "10000" },
            { tag: "leading zeros", input: "007", want: "7" },
            { tag: "letters refused", input: "12a3", want: "123" },
            { tag: "only letters", input: "abc", want: "" },
            { tag: "zero stays", input: "000", want: "0" },
            { tag: "twelve digits", input: "123456789012", want: "123456789012" },
            { tag: "thirteen typed", input: "1234567890123", want: "123456789012" },
            { tag: "no rounding", input: "999999999999", want: "999999999999" },
            { tag: "sign dropped", input: "-5", want: "5" },
            { tag: "empty", input: "", want: "" }
        ]
    }
    function test_cleanNumber(d) {
        compare(S.cleanNumber(d.input), d.want)
    }

    function test_nextNumberLine_data() {
        return [
            { tag: "all three", pre: "AB", num: "10000", post: "-xyz", want: " Next num: AB10000-xyz" },
            { tag: "number only", pre: "", num: "7", post: "", want: " Next num: 7" },
            { tag: "no number", pre: "AB", num: "", post: "-x", want: "" }
        ]
    }
    function test_nextNumberLine(d) {
        compare(S.nextNumberLine(d.pre, d.num, d.post), d.want)
    }

    function test_numberingAction_data() {
        return [
            { tag: "untouched", stored: "7", field: "7", want: "keep" },
            { tag: "never set, left empty", stored: "", field: "", want: "keep" },
            { tag: "changed", stored: "7", field: "8", want: "write" },
            { tag: "new", stored: "", field: "AB", want: "write" },
            { tag: "emptied", stored: "AB", field: "", want: "remove" },
            { tag: "emptied to blanks", stored: "AB", field: "  ", want: "remove" }
        ]
    }
    function test_numberingAction(d) {
        compare(S.numberingAction(d.stored, d.field), d.want)
    }

    function test_vatBox_data() {
        return [
            { tag: "whole", stored: "20", value: 2000, text: "20" },
            { tag: "decimal", stored: "17.5", value: 1750, text: "17.5" },
            { tag: "number", stored: 17.5, value: 1750, text: "17.5" },
            { tag: "two decimals", stored: "12.25", value: 1225, text: "12.25" },
            { tag: "zero", stored: "0", value: 0, text: "0" },
            { tag: "missing", stored: "", value: 0, text: "0" },
            { tag: "above range", stored: "120", value: 9900, text: "99" }
        ]
    }
    function test_vatBox(d) {
        compare(S.vatBoxValue(d.stored), d.value)
        compare(S.vatText(d.value), d.text)
    }

    function test_vatFromText_data() {
        return [
            { tag: "whole", text: "20", want: 2000 },
            { tag: "decimal", text: "17.5", want: 1750 },
            { tag: "comma", text: "17,5", want: 1750 },
            { tag: "percent sign", text: "5 %", want: 500 },
            { tag: "three decimals", text: "17.555", want: NaN },
            { tag: "letters", text: "abc", want: NaN },
            { tag: "negative", text: "-1", want: NaN }
        ]
    }
    function test_vatFromText(d) {
        var v = S.vatFromText(d.text)
        if (isNaN(d.want))
            verify(isNaN(v), String(v))
        else
            compare(v, d.want)
    }

    function test_signInSucceeded_data() {
        return [
            { tag: "success", text: "Successfully signed in as Anna", want: true },
            { tag: "unknown user", text: "Unknown user ID. Check that ...", want: false },
            { tag: "empty", text: "", want: false }
        ]
    }
    function test_signInSucceeded(d) {
        compare(S.signInSucceeded(d.text), d.want)
    }

    function test_normalised_data() {
        return [
            { tag: "capitals and blanks", input: "  Jo@Example.COM ", want: "jo@example.com" },
            { tag: "plain", input: "anna", want: "anna" }
        ]
    }
    function test_normalised(d) {
        compare(S.normalisedEmail(d.input), d.want)
        compare(S.normalisedUserId(d.input), d.want)
    }

    function test_centralCatalogues_data() {
        return [
            { tag: "local left out", list: ["Local", "Acme", "local", "", "Brite"], want: ["Acme", "Brite"] },
            { tag: "none", list: ["Local"], want: [] },
            { tag: "missing", list: undefined, want: [] }
        ]
    }
    function test_centralCatalogues(d) {
        compare(S.centralCatalogues(d.list), d.want)
    }

    function test_statusLine_data() {
        return [
            { tag: "neither", s3: false, edi: false, want: "Send orders to Vela Track = false" },
            { tag: "track", s3: true, edi: false, want: "Send orders to Vela Track = true" },
            { tag: "both", s3: true, edi: true, want: "Send orders to Vela Track = true, Send orders to EDI = true" },
            { tag: "missing", s3: "", edi: "", want: "Send orders to Vela Track = false" }
        ]
    }
    function test_statusLine(d) {
        compare(S.statusLine(d.s3, d.edi), d.want)
    }

    function test_boundedInt_data() {
        return [
            { tag: "stored", stored: "45", want: 45 },
            { tag: "missing", stored: "", want: 100 },
            { tag: "below", stored: "10", want: 30 },
            { tag: "above", stored: "500", want: 200 }
        ]
    }
    function test_boundedInt(d) {
        compare(S.boundedInt(d.stored, 30, 200, 100), d.want)
    }
}
