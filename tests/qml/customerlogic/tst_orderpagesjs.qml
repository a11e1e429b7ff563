import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/orderpages.js" as Pages

// The customer and complete pages' rules as tables.
TestCase {
    name: "OrderPagesJs"

    function test_documentKind_data() {
        return [
            { tag: "quote", confirmed: false, props: {}, words: ["", "", ""], kind: "Quote" },
            { tag: "order", confirmed: true, props: {}, words: ["", "", ""], kind: "Order" },
            { tag: "paid in full", confirmed: true, props: { pif: true }, words: ["", "", ""], kind: "Receipt" },
            { tag: "paid in full but not confirmed", confirmed: false, props: { pif: true }, words: ["", "", ""], kind: "Quote" },
            { tag: "not paid in full", confirmed: true, props: { pif: false }, words: ["", "", ""], kind: "Order" },
            { tag: "no properties", confirmed: true, props: undefined, words: ["", "", ""], kind: "Order" },
            { tag: "account's order word", confirmed: true, props: {}, words: ["Job", "Paid", "Estimate"], kind: "Job" },
            { tag: "account's receipt word", confirmed: true, props: { pif: true }, words: ["Job", "Paid", "Estimate"], kind: "Paid" },
            { tag: "account's quote word", confirmed: false, props: {}, words: ["Job", "Paid", "Estimate"], kind: "Estimate" }
        ]
    }
    function test_documentKind(row) {
        compare(Pages.documentKind(row.confirmed, row.props, row.words[0], row.words[1], row.words[2]), row.kind)
    }

    function test_pickEntries_data() {
        return [
            { tag: "comma-separated", setting: "Red,Blue", entries: ["", "Red", "Blue"] },
            { tag: "empty parts and blanks", setting: "Red,, Blue ,", entries: ["", "Red", "Blue"] },
            { tag: "list", setting: ["North", " South "], entries: ["", "North", "South"] },
            { tag: "repeats", setting: "A,A,B", entries: ["", "A", "B"] },
            { tag: "empty text", setting: "", entries: [] },
            { tag: "only commas", setting: ",,", entries: [] },
            { tag: "empty list", setting: [], entries: [] },
            { tag: "missing", setting: undefined, entries: [] }
        ]
    }
    function test_pickEntries(row) {
        compare(Pages.pickEntries(row.setting), row.entries)
    }

    function test_pickIndex_data() {
        return [
            { tag: "stored choice", chosen: "Blue", index: 2 },
            { tag: "choice no longer listed", chosen: "Green", index: 0 },
            { tag: "nothing chosen", chosen: "", index: 0 },
            { tag: "missing", chosen: undefined, index: 0 }
        ]
    }
    function test_pickIndex(row) {
        compare(Pages.pickIndex(["", "Red", "Blue"], row.chosen), row.index)
    }

    function test_queueAllowed_data() {
        return [
            { tag: "no lists", lists: [{ shown: false, index: 0 }, { shown: false, index: 0 }], allowed: true },
            { tag: "first shown, nothing chosen", lists: [{ shown: true, index: 0 }, { shown: false, index: 0 }], allowed: false },
            { tag: "first chosen", lists: [{ shown: true, index: 1 }, { shown: false, index: 0 }], allowed: true },
            { tag: "second still empty", lists: [{ shown: true, index: 2 }, { shown: true, index: 0 }], allowed: false },
            { tag: "both chosen", lists: [{ shown: true, index: 2 }, { shown: true, index: 1 }], allowed: true },
            { tag: "no selection at all", lists: [{ shown: true, index: -1 }], allowed: false }
        ]
    }
    function test_queueAllowed(row) {
        compare(Pages.queueAllowed(row.lists), row.allowed)
    }

    function test_exVatShown_data() {
        return [
            { tag: "default rate", vrB: "", vrD: 20, uae: "", shown: true },
            { tag: "VAT flag without rate", vrB: true, vrD: 0, uae: false, shown: true },
            { tag: "no VAT", vrB: "", vrD: 0, uae: "", shown: false },
            { tag: "rate as text", vrB: false, vrD: "17.5", uae: false, shown: true },
            { tag: "rate text zero", vrB: false, vrD: "0", uae: false, shown: false },
            { tag: "UAE invoices", vrB: true, vrD: 5, uae: true, shown: false }
        ]
    }
    function test_exVatShown(row) {
        compare(Pages.exVatShown(row.vrB, row.vrD, row.uae), row.shown)
    }

    function test_depositToDrop_data() {
        return [
            { tag: "none", deposit: 0, ask: false },
            { tag: "below half a penny", deposit: 0.004, ask: false },
            { tag: "a penny", deposit: 0.01, ask: true },
            { tag: "text", deposit: "50.00", ask: true },
            { tag: "empty", deposit: "", ask: false }
        ]
    }
    function test_depositToDrop(row) {
        compare(Pages.depositToDrop(row.deposit), row.ask)
    }

    function test_priorityShown_data() {
        return [
            { tag: "exporter's name", remote: "Blindata", shown: true },
            { tag: "any case", remote: "BLINDATA", shown: true },
            { tag: "longer name", remote: "blindata live", shown: true },
            { tag: "doubled letter", remote: "Blinddata", shown: false },
            { tag: "name inside another", remote: "My Blindata", shown: false },
            { tag: "other system", remote: "Acme", shown: false },
            { tag: "none", remote: "", shown: false },
            { tag: "missing", remote: undefined, shown: false }
        ]
    }
    function test_priorityShown(row) {
        compare(Pages.priorityShown(row.remote), row.shown)
    }

    function test_priorityIndex_data() {
        return [
            { tag: "standard", delType: "Standard", index: 0 },
            { tag: "priority", delType: "Priority", index: 1 },
            { tag: "same day", delType: "Same day", index: 2 },
            { tag: "not stored", delType: undefined, index: 0 },
            { tag: "unknown", delType: "Express", index: 0 }
        ]
    }
    function test_priorityIndex(row) {
        compare(Pages.priorityIndex(row.delType), row.index)
        compare(Pages.priorities, ["Standard", "Priority", "Same day"])
    }

    function test_documentBoxes_data() {
        return [
            { tag: "both off", perItem: false, hide: false, perItemOn: true, hideOn: true },
            { tag: "per item on", perItem: true, hide: false, perItemOn: true, hideOn: false },
            { tag: "discount hidden", perItem: false, hide: true, perItemOn: false, hideOn: true },
            { tag: "both on (an older order)", perItem: true, hide: true, perItemOn: true, hideOn: true }
        ]
    }
    function test_documentBoxes(row) {
        compare(Pages.perItemEnabled(row.perItem, row.hide), row.perItemOn)
        compare(Pages.hideDiscountEnabled(row.perItem, row.hide), row.hideOn)
    }

    function test_partnerChoice_data() {
        return [
            { tag: "neither", quote: false, order: false, value: 0 },
            { tag: "quote", quote: true, order: false, value: 1 },
            { tag: "order", quote: false, order: true, value: 2 }
        ]
    }
    function test_partnerChoice(row) {
        compare(Pages.partnerChoice(row.quote, row.order), row.value)
    }

    function test_partnerTexts() {
        compare(Pages.partnerQuoteText("shutters and awnings"),
                "You can save money on these shutters and awnings.\nRequest a quote from Vela Partners.")
        compare(Pages.partnerOrderText("shutters"), "Order these shutters\nusing my Vela Partner buying rates.")
    }

    function test_notesHeight_data() {
        return [
            { tag: "small page", height: 400, want: 120 },
            { tag: "tall page", height: 710, want: 200 }
        ]
    }
    function test_notesHeight(row) {
        compare(Pages.notesHeight(row.height), row.want)
    }
}
