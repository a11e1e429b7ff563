import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "../reviewcase"

// The money grid of the review page in the window, on the real order:
// what the fields show as the user types, what goes into the order, and
// the quote, deposit and paid-in-full marks.
ReviewCase {
    name: "ReviewMoney"

    function init() {
        freshReviewSettings()
    }

    function cleanup() {
        destroyWindow()
        page = null
    }

    function test_focusLandsOnTheFirstField() {
        makePricedOrder(1000)
        openReview()
        tryVerify(function () { return find("additionsField").activeFocus }, 2000, "additions focused")
    }

    function test_focusWithoutDetailsLandsOnTheDeposit() {
        localSettings.setValue("revDet_b", false)
        makePricedOrder(1000)
        openReview()
        tryVerify(function () { return find("depositField").activeFocus }, 2000, "deposit focused")
        verify(!find("additionsField").visible)
        verify(!find("sortRow").visible)
        verify(!find("columnHeads").visible)
    }

    // parts 1000, additions 100, discount 10, deposit 90
    function test_workedOrder() {
        makePricedOrder(1000)
        openReview()
        compare(fieldText("totalField"), "1000.00")
        retype("additionsField", "100")
        compare(fieldText("totalField"), "1100.00")
        compare(fieldText("balanceField"), "1100.00")
        retype("discountField", "10")
        compare(fieldText("balanceField"), "990.00")
        retype("depositField", "90")
        compare(fieldText("balanceField"), "900.00")
        compare(_myOrder.fittingCost, 100)
        compare(_myOrder.discount, 10)
        compare(_myOrder.deposit, 90)
        compare(_myOrder.balance, 900)
        verify(_myOrder.confirmed, "a deposit makes an order")
        // Closing the window now saves all of it.
        verify(_myOrder.changed)
        // The short grid shows what is paid in all.
        click("detailsBox")
        compare(fieldText("priceField"), "990.00")
        verify(!find("totalField").visible)
        verify(find("priceField").visible)
    }

    function test_enterFormatsTheAmount() {
        makePricedOrder(1000)
        openReview()
        retype("additionsField", "1,00")
        keyClick(Qt.Key_Return)
        compare(fieldText("additionsField"), "100.00")
        retype("depositField", "12.345")
        keyClick(Qt.Key_Enter)
        compare(fieldText("depositField"), "12.35")
        compare(_myOrder.deposit, 12.35)
    }

    // Total 1100 (parts 1000, additions 100), deposit 90, and a discount of
    // 10 typed first, which a typed balance replaces.
    function test_discountFromTypedBalance_data() {
        return [
            { tag: "worked balance", balance: "800", discount: "19.09091", value: 19.09091, shown: "800.00" },
            { tag: "full price takes the discount away", balance: "1,010", discount: "", value: 0, shown: "1010.00" },
            { tag: "below nothing stops at all off", balance: "-500", discount: "100", value: 100, shown: "-90.00" },
            { tag: "above the price is a surcharge", balance: "1120", discount: "-10", value: -10, shown: "1120.00" },
            { tag: "letters count as 0", balance: "abc", discount: "91.81818", value: 91.81818, shown: "" },
            { tag: "infinity counts as 0", balance: "1e999", discount: "91.81818", value: 91.81818, shown: "" }
        ]
    }
    function test_discountFromTypedBalance(d) {
        makePricedOrder(1000)
        openReview()
        retype("additionsField", "100")
        retype("discountField", "10")
        retype("depositField", "90")
        retype("balanceField", d.balance)
        compare(fieldText("discountField"), d.discount)
        compare(_myOrder.discount, d.value)
        verify(isFinite(_myOrder.discount))
        // The typed balance stays as typed until the field is left.
        compare(fieldText("balanceField"), d.balance)
        keyClick(Qt.Key_Tab)
        compare(fieldText("balanceField"), d.shown)
    }

    function test_typedBalanceWithoutTotalKeepsTheDiscount() {
        makePricedOrder(0)
        openReview()
        compare(fieldText("totalField"), "")
        retype("discountField", "5")
        retype("balanceField", "50")
        compare(fieldText("discountField"), "5")
        compare(_myOrder.discount, 5)
    }

    function test_typedDiscount_data() {
        return [
            { tag: "above all becomes 100", text: "150", shown: "100", value: 100, balance: "" },
            { tag: "a zero on the way to 10.05 stays", text: "10.0", shown: "10.0", value: 10, balance: "900.00" },
            { tag: "a point on the way stays", text: "12.", shown: "12.", value: 12, balance: "880.00" },
            { tag: "a minus on the way stays", text: "-", shown: "-", value: 0, balance: "1000.00" },
            { tag: "five decimals", text: "10.05", shown: "10.05", value: 10.05, balance: "899.50" },
            { tag: "letters are dropped", text: "x", shown: "", value: 0, balance: "1000.00" }
        ]
    }
    function test_typedDiscount(d) {
        makePricedOrder(1000)
        openReview()
        retype("discountField", d.text)
        compare(fieldText("discountField"), d.shown)
        compare(_myOrder.discount, d.value)
        compare(fieldText("balanceField"), d.balance)
    }

    function test_discountAboveTheMostTurnsTheLabelRed() {
        localSettings.setValue("maxd_d", 15)
        makePricedOrder(1000)
        openReview()
        var label = find("discountLabel")
        retype("discountField", "15")
        compare(label.text, "Discount %")
        retype("discountField", "15.5")
        compare(label.text, "DISCOUNT %")
        compare(String(label.color), "#ff0000")
        compare(_myOrder.discount, 15.5, "accepted all the same")
    }

    function test_editsDateTheOrder() {
        testTools.setClock("2026-03-02T10:15:00")
        makePricedOrder(1000)
        openReview()
        testTools.setClock("2026-03-02T11:30:00")
        retype("additionsField", "20")
        compare(_myOrder.date.getTime(), new Date(2026, 2, 2, 11, 30).getTime())
    }

    function test_depositAndQuoteOnly() {
        testTools.setClock("2026-03-02T10:15:00")
        makePricedOrder(1000)
        openReview()
        var quote = find("quoteOnlyBox")
        var combo = find("depositTypeCombo")
        verify(quote.checked, "a new order is a quote")
        verify(quote.enabled)
        verify(!find("payButton").visible, "a quote is not paid")
        verify(!shown("depositTypeCombo"))

        retype("depositField", "50")
        verify(!quote.checked, "a deposit makes it an order")
        verify(!quote.enabled, "no quote while a deposit is set")
        verify(find("payButton").visible)
        verify(shown("depositTypeCombo"))
        compare(combo.currentIndex, -1)
        combo.currentIndex = combo.find("cheque")
        combo.activated(combo.currentIndex)
        compare(_myOrder.paytype, "cheque")

        retype("depositField", "")
        verify(quote.checked, "no deposit, not confirmed: a quote again")
        verify(quote.enabled)

        testTools.setClock("2026-03-02T12:00:00")
        mouseClick(quote)
        verify(!quote.checked)
        verify(_myOrder.confirmed)
        compare(_myOrder.date.getTime(), new Date(2026, 2, 2, 12, 0).getTime())
        mouseClick(quote)
        verify(quote.checked)
        verify(!_myOrder.confirmed)
    }

    function test_paymentTypeOfTheDepositIsPreselected() {
        localSettings.setValue("payments_sl", "cash,card,voucher")
        makePricedOrder(1000)
        _myOrder.deposit = 40
        _myOrder.paytype = "card"
        openReview()
        var combo = find("depositTypeCombo")
        compare(combo.count, 3)
        compare(combo.currentText, "card")
        compare(fieldText("depositField"), "40.00")
        compare(fieldText("balanceField"), "960.00")
    }

    function test_payMakesTheFieldsReadOnly() {
        makePricedOrder(1000)
        openReview()
        click("quoteOnlyBox")
        var pay = click("payButton")
        var dialog = find("payDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.question, "<b>Mark the order as paid in full?</b><p>The invoice document will become a receipt.")
        // Escape closes the question without an answer.
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        verify(!shown("balanceTypeCombo"))

        mouseClick(pay)
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        var names = ["additionsField", "discountField", "depositField", "balanceField"]
        for (var i = 0; i < names.length; ++i)
            verify(find(names[i]).readOnly, names[i] + " read-only")
        verify(shown("balanceTypeCombo"))
        compare(find("balanceLabel").text, "<b>Balance</b><br><i>Paid in full")
        verify(!find("quoteOnlyBox").enabled)
        compare(_myOrder.properties.pif, true)
        verify(_myOrder.confirmed)

        var combo = find("balanceTypeCombo")
        combo.currentIndex = combo.find("bank transfer")
        combo.activated(combo.currentIndex)
        compare(_myOrder.properties.pif_pt, "bank transfer")

        // The balance row came in and moved the rows below it: the click
        // goes where the page is drawn once it is laid out again.
        waitForRendering(pay)
        mouseClick(pay)
        tryCompare(dialog, "opened", true)
        compare(dialog.question, "Change to not paid?")
        mouseClick(dialog.standardButton(Dialog.Yes))
        tryCompare(dialog, "visible", false)
        for (var j = 0; j < names.length; ++j)
            verify(!find(names[j]).readOnly, names[j] + " editable again")
        verify(!shown("balanceTypeCombo"))
        compare(combo.currentIndex, -1)
        compare(_myOrder.properties.pif, undefined)
        compare(_myOrder.properties.pif_pt, undefined)
        compare(find("balanceLabel").text, "<b>Balance")
    }

    function test_tabFollowsTheGrid() {
        makePricedOrder(1000)
        _myOrder.deposit = 20
        openReview()
        tryVerify(function () { return find("additionsField").activeFocus })
        var order = ["discountField", "depositTypeCombo", "depositField", "payButton", "balanceField"]
        for (var i = 0; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            var name = order[i]
            tryVerify(function () { return find(name).activeFocus }, 1000, "Tab to " + name)
        }
    }

    function test_nothingFiniteNeverReachesTheFile() {
        makePricedOrder(1000)
        openReview()
        retype("discountField", "Infinity")
        retype("depositField", "Infinity")
        retype("additionsField", "-Infinity")
        leaveReview()
        compare(state(), "Customer")
        var doc = reviewFixture.orderFile()
        var keys = ["fitting", "discount", "deposit", "finalPrice", "partsPrice"]
        for (var i = 0; i < keys.length; ++i) {
            var v = String(doc[keys[i]]).toLowerCase()
            verify(v.indexOf("inf") < 0 && v.indexOf("nan") < 0, keys[i] + " is " + v)
        }
        compare(Number(doc.deposit), 0)
        compare(Number(doc.finalPrice), 1000)
    }

    // Every control shown, in each state of the page, can be found by
    // name and is named for a screen reader.
    function test_everyControlIsNamed() {
        localSettings.setValue("margins_b", true)
        localSettings.setValue("cconf_s", "I accept.")
        localSettings.setValue("terms_s", "Terms of sale.")
        localSettings.setValue("agreechk_s", "I agree.")
        makeOrder(threeItems())
        openReview()
        compare(testTools.unnamedControls(page), [])
        retype("depositField", "10")
        click("payButton")
        compare(testTools.unnamedControls(find("payDialog")), [])
        keyClick(Qt.Key_Return)
        tryCompare(find("payDialog"), "visible", false)
        compare(testTools.unnamedControls(page), [])
        click("detailsBox")
        compare(testTools.unnamedControls(page), [])
        click("signatureButton")
        var loader = find("signatureLoader")
        tryVerify(function () { return loader.item && loader.item.opened })
        compare(testTools.unnamedControls(loader.item), [])
    }
}
