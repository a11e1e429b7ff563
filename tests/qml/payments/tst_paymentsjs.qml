import QtQuick 2.15
import QtTest 1.15
import "../../../qml/payments/payments.js" as P

TestCase {
    name: "PaymentsJs"

    function test_balance_data() {
        return [
            { tag: "no discount", parts: 100, fit: 20, disc: 0, paid: 50, want: 70 },
            { tag: "discount on parts and fitting", parts: 100, fit: 20, disc: 10, paid: 0, want: 108 },
            { tag: "overpaid", parts: 10, fit: 0, disc: 0, paid: 12.5, want: -2.5 },
            { tag: "text numbers", parts: "99.99", fit: "0", disc: "0", paid: "0.01", want: 99.98 }
        ]
    }
    function test_balance(d) {
        compare(P.balance(d.parts, d.fit, d.disc, d.paid), d.want)
    }

    function test_remains() {
        verify(!P.remains(0.004))
        verify(!P.remains(0))
        verify(P.remains(0.01))
    }

    function test_sortAndSave() {
        var rows = P.sortedEntries([{ a: "5.00", d: "2026-02-01T00:00:00.000" }, { n: "no amount" },
                                    { a: "1.00" }, { a: "7.00", d: "2026-01-01T00:00:00.000" }])
        compare(rows.length, 3)
        compare(rows[0].a, "7.00")
        compare(rows[2].a, "1.00")
        compare(P.totalPaid(rows), 13)
        compare(P.rowsToSave([{ a: "0" }, { a: "" }, { a: "0.004" }, { a: "2.50" }]).length, 1)
        compare(P.share(150, 33.33), 50)
        compare(P.amountText(3), "3.00")
    }

    // The amount field lets thousands commas through: a payment typed as
    // 1,250.50 counts, and is kept, as 1250.50.
    function test_amountsWithThousandsCommas() {
        var rows = [{ a: "1,250.50" }, { a: "10.00" }]
        compare(P.totalPaid(rows), 1260.5)
        compare(P.rowsToSave(rows).length, 2)
        compare(P.amountText(rows[0].a), "1250.50")
    }

    // An amount that is no finite number, typed or from an order made
    // elsewhere, is no amount: it neither adds to what is paid nor is kept.
    function test_amountsThatAreNoNumber_data() {
        return [
            { tag: "Infinity" }, { tag: "-Infinity" }, { tag: "1e999" }, { tag: "NaN" }, { tag: "abc" }
        ]
    }
    function test_amountsThatAreNoNumber(d) {
        var rows = [{ a: "10.00" }, { a: d.tag }]
        compare(P.totalPaid(rows), 10)
        compare(P.rowsToSave(rows).length, 1)
        compare(P.amountText(d.tag), "0.00")
    }
}
