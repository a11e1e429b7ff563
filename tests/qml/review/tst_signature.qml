import QtQuick 2.15
import QtTest 1.15
import "../reviewcase"

// The signature page opened from the review page: drawing with the mouse,
// "OK" storing the drawing as a PNG data URL, "Clear", the agreement box,
// and Escape leaving the signature as it was.
ReviewCase {
    name: "Signature"

    function init() {
        freshReviewSettings()
        localSettings.setValue("cconf_s", "I accept the quotation above.")
        localSettings.setValue("terms_s", "Goods remain ours until paid for in full.")
        localSettings.setValue("agreechk_s", "I have read the terms.")
        testTools.setClock("2026-03-02T10:00:00")
    }

    function cleanup() {
        destroyWindow()
        page = null
    }

    function openSignature() {
        click("signatureButton")
        var loader = find("signatureLoader")
        tryVerify(function () { return loader.item && loader.item.opened }, 3000, "signature page open")
        return loader.item
    }

    // A zigzag across the signing area, as a hand draws it.
    function draw() {
        var pen = find("signingMouseArea")
        mousePress(pen, 20, 40)
        for (var i = 1; i <= 20; ++i)
            mouseMove(pen, 20 + i * 20, 40 + (i % 2 ? 60 : 0), -1, Qt.LeftButton)
        mouseRelease(pen, 420, 40)
        // A dot.
        mouseClick(pen, 480, 120)
    }

    function signedOrder() {
        makePricedOrder(1000)
        openReview()
        openSignature()
        draw()
        click("okButton")
        tryVerify(function () { return _myOrder.signature !== "" }, 5000, "signature stored")
        tryCompare(find("signatureLoader"), "active", false)
        return _myOrder.signature
    }

    function test_openingTheSignaturePage() {
        makePricedOrder(1000)
        openReview()

        verify(find("detailsBox").checked)
        var sig = openSignature()
        verify(!find("detailsBox").checked, "details off while signing")
        verify(!find("reviewList").interactive, "the review page stops scrolling")
        compare(sig.width, win.contentItem.width)
        compare(find("agreementText").text, "I accept the quotation above.")
        var terms = find("termsText").textarea
        compare(terms.getText(0, terms.length), "Goods remain ours until paid for in full.")
        compare(find("agreeText").text, "I have read the terms.")
        var area = find("signingArea")
        compare(area.width, Math.min(600, sig.width) - 40)
        compare(area.height, Math.round(area.width / 3))
        tryVerify(function () { return find("agreeBox").activeFocus }, 2000, "focus on the first field")
        verify(!sig.cleared)
    }

    // The terms come from the terms cell of the account's quote template,
    // closing tag and markup included; the customer reads them as the
    // document shows them.
    function test_termsShownAsTheDocumentShowsThem() {
        localSettings.setValue("terms_s", "Goods remain ours until <b>paid in full</b>.<br>No returns.</p>")
        makePricedOrder(1000)
        openReview()
        openSignature()
        var area = find("termsText").textarea
        var shown = area.getText(0, area.length)
        compare(shown, "Goods remain ours until paid in full.\u2028No returns.")
        verify(area.implicitHeight > 0)
    }

    function test_withoutTermsOrAgreement() {
        localSettings.remove("terms_s")
        localSettings.remove("agreechk_s")
        makePricedOrder(1000)
        openReview()
        openSignature()
        verify(!find("termsText").visible)
        verify(!find("agreeBox").visible)
        tryVerify(function () { return find("okButton").activeFocus }, 2000)
    }

    function test_drawingAndOKStoresAPng() {
        var url = signedOrder()
        verify(url.indexOf("data:image/png;base64,") === 0, url.substring(0, 40))
        compare(reviewFixture.imageOf(url), "png 240x80 blue")
        // The grabbed image was a scratch file of this one use.
        compare(reviewFixture.scratchFiles(), [])
        // A signed order is no quote.
        verify(!find("quoteOnlyBox").checked)
        compare(_myOrder.date.getTime(), new Date(2026, 2, 2, 10, 0).getTime())
        verify(find("reviewList").interactive)
        compare(String(find("signatureImage").source), url)
        leaveReview()
        var doc = reviewFixture.orderFile()
        compare(doc.sig, url)
        compare(doc.confirm, true)
    }

    function test_clearThenOKRemovesTheSignature() {
        signedOrder()
        var sig = openSignature()
        draw()
        click("clearButton")
        verify(sig.cleared)
        click("okButton")
        tryCompare(find("signatureLoader"), "active", false)
        compare(_myOrder.signature, "")
        leaveReview()
        compare(reviewFixture.orderFile().sig, undefined)
    }

    function test_clearThenDrawTakesTheNewOne() {
        var first = signedOrder()
        var sig = openSignature()
        click("clearButton")
        var pen = find("signingMouseArea")
        mousePress(pen, 100, 100)
        mouseMove(pen, 300, 60, -1, Qt.LeftButton)
        mouseRelease(pen, 300, 60)
        verify(!sig.cleared, "drawing after Clear")
        click("okButton")
        tryVerify(function () { return _myOrder.signature !== first }, 5000)
        compare(reviewFixture.imageOf(_myOrder.signature), "png 240x80 blue")
    }

    function test_untouchedOKKeepsTheSignature() {
        var first = signedOrder()
        openSignature()
        click("okButton")
        tryCompare(find("signatureLoader"), "active", false)
        compare(_myOrder.signature, first)
    }

    function test_escapeLeavesEverythingAsItWas() {
        makePricedOrder(1000)
        openReview()
        openSignature()
        draw()
        keyClick(Qt.Key_Escape)
        tryCompare(find("signatureLoader"), "active", false)
        compare(_myOrder.signature, "")
        verify(find("quoteOnlyBox").checked, "still a quote")
        verify(find("reviewList").interactive)
    }

    function test_enterAccepts() {
        makePricedOrder(1000)
        openReview()
        openSignature()
        draw()
        keyClick(Qt.Key_Return)
        tryVerify(function () { return _myOrder.signature !== "" }, 5000)
        tryCompare(find("signatureLoader"), "active", false)
    }

    function test_agreementBox() {
        makePricedOrder(1000)
        openReview()
        openSignature()
        verify(!find("agreeBox").checked)
        click("agreeBox")
        verify(_myOrder.agreeChk)
        // The sentence ticks the box too.
        click("agreeText")
        verify(!_myOrder.agreeChk)
        verify(!find("agreeBox").checked)
        click("agreeText")
        verify(find("agreeBox").checked)
        draw()
        click("okButton")
        tryCompare(find("signatureLoader"), "active", false)
        leaveReview()
        compare(reviewFixture.orderFile().agreeChk, true)
    }
}
