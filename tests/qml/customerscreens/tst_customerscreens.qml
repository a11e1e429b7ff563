import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Pictures of the customer page, its appointment dialog and the complete
// page with the customer document in the real web view, for a person to
// look at. They are kept in the build folder (screenshots/).
WindowCase {
    name: "CustomerScreens"

    readonly property string orderId: "260302-anna-7"

    function initTestCase() {
        freshSettings(true)
        testTools.setClock("2026-03-02T14:00:00")
        localSettings.setValue("list1_sl", "North,South,East,West")
        localSettings.setValue("list1lbl_s", "Area")
        localSettings.setValue("list2_sl", "Van A,Van B")
        localSettings.setValue("list2lbl_s", "Van")
        localSettings.setValue("ediRemote", "Blindata")
        localSettings.setValue("aptypes_sl", ["Survey", "Fitting", "Repair", "See notes"])
        verify(pageTools.installCatalogue())
        verify(pageTools.copyFixture("documents/quote.m", testTools.dataFolder() + "/VelaCfg/quote.m"))
        verify(pageTools.copyFixture("worksheet/job.m", testTools.dataFolder() + "/VelaCfg/job.m"))
        verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/edi.cfg", "[General]\nediEnabled=true\n"))
        verify(testTools.writeFile(testTools.dataFolder() + "/VelaCfg/bdaccounts.csv",
                                   "Code,Name\nA1,North Branch\nB2,South Branch\n"))
        verify(testTools.writeFile(testTools.dataFolder() + "/partner_suppliers.ini",
                                   "[General]\nquotables=Roller, roller blinds\n"))
        verify(testTools.writeFile(testTools.dataFolder() + "/jo@example.com_tags.ini",
                                   "[General]\nquick_partner_orders=boolean:::true\n"))
        verify(pageTools.copyFixture("orders/complete_order.json", testTools.ordersFolder() + orderId))
        // The advertisements of the customer page's panel.
        var ads = ["ad_data.ini", "ad_weights.ini", "img/summer_narrow.png", "img/summer_wide.png",
                   "img/shutters_narrow.png", "img/shutters_wide.png"]
        for (var i = 0; i < ads.length; ++i)
            verify(pageTools.copyFixture("ads/" + ads[i], testTools.dataFolder() + "/ad_data/" + ads[i]), ads[i])
        createWindow()
        win.width = 1024
        win.height = 700
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    function picture(name) {
        waitForRendering(win.contentItem, 5000)
        wait(300)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    function test_1_customerPage() {
        verify(_myOrder.loadOrder(orderId, 2, false))
        _myOrder.appointment = new Date(2026, 2, 5, 14, 30)
        _myOrder.apmins = 90
        _myOrder.apType = "Fitting"
        _myOrder.orderNotes = "Ring the bell twice; side gate is open."
        _myOrder.jobNotes = "Bring the long ladder for the stairs window."
        win.mainPage.state = "Customer"
        compare(find("customerAppointmentText").text, "Fitting Thu Mar 5 2:30 pm")
        var advertisement = findIn(find("customerAdvertisement"), "advertisementImage")
        tryCompare(advertisement, "status", Image.Ready)
        picture("customer")
    }

    function test_2_appointmentDialog() {
        click("customerAppointmentButton")
        var dialog = find("appointmentDialog")
        tryCompare(dialog, "opened", true)
        click("appointmentDate")
        tryCompare(find("appointmentCalendar"), "visible", true)
        picture("appointment")
        dialog.close()
        tryCompare(dialog, "visible", false)
    }

    function test_3_completePage() {
        click("completeButton")
        compare(state(), "Complete")
        picture("complete")
    }

    function test_4_completeDocument() {
        click("viewDocumentButton")
        var view = findIn(find("documentView"), "webViewPage")
        tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "document loaded")
        picture("complete-document")
        click("documentClose")
    }
}
