import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The Home page and the window's cloud-driven dialogs: the periodic backup
// and data check, the new-data dialog, the version check's popup, links to
// the browser, the Home buttons' columns.
WindowCase {
    name: "HomeWork"

    function init() {
        freshSettings(true)
        cloudRecorder.clearCalls()
        cloudRecorder.answer("checkForDataUpdates", 0)
        cloudRecorder.answer("asyncCheckForData", "No new data available.")
        urlRecorder.clear()
        // Minutes are counted rounded: 09:00:35 to 09:01:29 is one minute.
        testTools.setClock("2026-03-02T09:00:35Z")
        _myOrder.clear(true)
    }

    function cleanup() {
        destroyWindow()
    }

    function homeAgain() {
        click("viewOrdersButton")
        click("homeButton")
    }

    function test_backupEveryReturnDataCheckOncePerMinute() {
        createWindow()
        tryCompare(cloudRecorder, "calls", ["versionCheck", "backupOrders true", "checkForDataUpdates"])
        testTools.advanceClock(20)
        homeAgain()
        tryVerify(function () { return cloudRecorder.count("backupOrders") === 2 })
        wait(200)
        compare(cloudRecorder.count("checkForDataUpdates"), 1, "second return within the minute")
        testTools.advanceClock(60)
        homeAgain()
        tryVerify(function () { return cloudRecorder.count("checkForDataUpdates") === 2 })
        compare(cloudRecorder.count("backupOrders"), 3)
    }

    function test_checkThatDidNotRunIsTriedAgain() {
        cloudRecorder.answer("checkForDataUpdates", [-2, 0])
        createWindow()
        tryVerify(function () { return cloudRecorder.count("checkForDataUpdates") === 1 })
        homeAgain()
        tryVerify(function () { return cloudRecorder.count("checkForDataUpdates") === 2 }, 2000,
                  "a check that did not run records no time")
        homeAgain()
        wait(200)
        compare(cloudRecorder.count("checkForDataUpdates"), 2)
    }

    function test_leavingHomeBeforeTheTimerSkipsTheWork() {
        createWindow()
        tryVerify(function () { return cloudRecorder.count("checkForDataUpdates") === 1 })
        cloudRecorder.clearCalls()
        click("viewOrdersButton")
        click("homeButton")
        click("viewOrdersButton")
        wait(300)
        compare(cloudRecorder.calls, [])
    }

    function test_newDataDialog_data() {
        return [
            { tag: "settings, nothing new", n: 1, label: "Settings", msg: "No new data available.", outcome: "Completed", green: false },
            { tag: "both, success", n: 3, label: "Product and Settings", msg: "Successfully downloaded", outcome: "Download complete!", green: true },
            { tag: "product, failure", n: 4, label: "Product", msg: "Failed to save new data", outcome: "Failed to save new data", green: false }
        ]
    }
    function test_newDataDialog(d) {
        cloudRecorder.answer("asyncCheckForData", d.msg)
        createWindow()
        cloudRecorder.announceNewData(d.n)
        var dlg = find("newDataDialog")
        tryCompare(dlg, "opened", true)
        compare(find("newDataQuestion").text, "New " + d.label + " data is available. Download?")
        compare(find("newDataNo").text, "No")
        var yes = find("newDataYes")
        compare(yes.width, 150)
        mouseClick(yes)
        tryCompare(find("newDataOutcome"), "visible", true)
        verify(!yes.enabled)
        compare(find("newDataOutcome").text, d.outcome)
        compare(Qt.colorEqual(find("newDataOutcome").color, "green"), d.green)
        compare(find("newDataNo").text, "Close")
        compare(cloudRecorder.count("asyncCheckForData"), 1)
        mouseClick(find("newDataNo"))
        tryCompare(dlg, "visible", false)
    }

    function test_newDataDialogNoAndNothing() {
        createWindow()
        cloudRecorder.announceNewData(0)
        wait(50)
        verify(!find("newDataDialog").visible, "nothing new asks nothing")
        cloudRecorder.announceNewData(1)
        tryCompare(find("newDataDialog"), "opened", true)
        mouseClick(find("newDataNo"))
        tryCompare(find("newDataDialog"), "visible", false)
        compare(cloudRecorder.count("asyncCheckForData"), 0)
    }

    function test_failingWarningsBlockComplete() {
        var order = {
            orderID: "fw-1", custName: "Ann Able", custAddr: "Ann Able\n1 Acorn Road",
            items: [{ room: "Kitchen", width: 4200, drop: 1500, product: "Roller",
                      warnings: ["Fail: wider than the range allows"] }]
        }
        verify(testTools.writeFile(testTools.ordersFolder() + "fw-1", JSON.stringify(order)))
        createWindow()
        verify(_myOrder.loadOrder("fw-1", 2, false))
        win.mainPage.state = "Customer"
        verify(_myOrder.anyFailWarnings())
        click("completeButton")
        tryCompare(find("errorPopup"), "opened", true)
        compare(find("errorPopupText").text, "\n\nResolve all failing warnings to continue.\n\n")
        compare(state(), "Customer")
        find("errorPopup").close()

        win.mainPage.state = "Review"
        click("completeButton")
        compare(state(), "Review")
        tryCompare(find("errorPopup"), "opened", true)
        find("errorPopup").close()

        // Once the warning is acceptable the order completes.
        localSettings.setValue("ignoreFailWarnings", true)
        click("completeButton")
        compare(state(), "Complete")
        localSettings.remove("ignoreFailWarnings")
    }

    function test_errorPopupColours() {
        createWindow()
        var popup = find("errorPopup")
        popup.show("Cannot do that")
        tryCompare(popup, "opened", true)
        verify(Qt.colorEqual(find("errorPopupText").color, "red"))
        compare(popup.y, 50)
        popup.close()
        tryCompare(popup, "visible", false)
        popup.showOK("Done")
        tryCompare(popup, "opened", true)
        verify(Qt.colorEqual(find("errorPopupText").color, "blue"))
        var textWidth = find("errorPopupText").width
        verify(textWidth >= 300 && textWidth <= Math.max(400, win.width / 2), String(textWidth))
        popup.close()
    }

    function test_updatePopup_data() {
        return [
            { tag: "later", forced: false, second: "Later" },
            { tag: "forced", forced: true, second: "Okay" }
        ]
    }
    function test_updatePopup(d) {
        createWindow()
        cloudRecorder.announceVersion([true, d.forced, "A new version (4.2.0) is available."])
        var popup = find("updatePopup")
        tryCompare(popup, "opened", true)
        compare(find("updateMessage").text, "A new version (4.2.0) is available.")
        compare(find("laterButton").text, d.second)
        compare(popup.closePolicy, 0, "only its buttons close it")
        if (!d.forced) {
            mouseClick(find("laterButton"))
            tryCompare(popup, "visible", false)
            compare(cloudRecorder.count("installLatestVersion"), 0)
        }
        cloudRecorder.announceVersion([true, d.forced, "again"])
        tryCompare(popup, "opened", true)
        // What the popup shows while the installer is fetched; the recorded
        // call returns at once, as only a failed download does.
        var during = null
        function snapshot() {
            if (during === null)
                during = { text: find("updateMessage").text, update: find("updateButton").visible,
                           later: find("laterButton").visible }
        }
        cloudRecorder.callsChanged.connect(snapshot)
        mouseClick(find("updateButton"))
        cloudRecorder.callsChanged.disconnect(snapshot)
        compare(cloudRecorder.count("installLatestVersion"), 1)
        compare(during.text, "Downloading...")
        verify(!during.update)
        verify(!during.later)
    }

    // Enter takes the offered update, Escape puts it off; a forced update
    // is not put off by Escape.
    function test_updatePopupKeys_data() {
        return [
            { tag: "Escape, later", forced: false, key: Qt.Key_Escape, open: false, installs: 0 },
            { tag: "Escape, forced", forced: true, key: Qt.Key_Escape, open: true, installs: 0 },
            { tag: "Enter", forced: false, key: Qt.Key_Return, open: true, installs: 1 },
            { tag: "Enter, forced", forced: true, key: Qt.Key_Enter, open: true, installs: 1 }
        ]
    }
    function test_updatePopupKeys(d) {
        createWindow()
        cloudRecorder.announceVersion([true, d.forced, "A new version (4.2.0) is available."])
        var popup = find("updatePopup")
        tryCompare(popup, "opened", true)
        keyClick(d.key)
        compare(cloudRecorder.count("installLatestVersion"), d.installs)
        if (d.open) {
            wait(50)
            verify(popup.visible, "still asking")
            // The installer could not be fetched here: the offer stands.
            verify(find("updateButton").visible)
            popup.close()
        }
        tryCompare(popup, "visible", false)
    }

    // Enter answers Yes and then closes the outcome; Escape answers No.
    function test_newDataDialogKeys_data() {
        return [
            { tag: "Enter", key: Qt.Key_Return, downloads: 1 },
            { tag: "Escape", key: Qt.Key_Escape, downloads: 0 }
        ]
    }
    function test_newDataDialogKeys(d) {
        createWindow()
        cloudRecorder.announceNewData(4)
        var dlg = find("newDataDialog")
        tryCompare(dlg, "opened", true)
        keyClick(d.key)
        if (d.downloads) {
            tryCompare(find("newDataOutcome"), "visible", true)
            compare(find("newDataOutcome").text, "Completed")
            verify(dlg.visible, "the outcome shows")
            keyClick(d.key)
        }
        tryCompare(dlg, "visible", false)
        compare(cloudRecorder.count("asyncCheckForData"), d.downloads)
    }

    // Tab reaches the answers; the answer with the focus is the one a key gives.
    function test_newDataDialogTab_data() {
        return [
            { tag: "Tab to No, Enter", tabs: 2, key: Qt.Key_Return, downloads: 0 },
            { tag: "Tab to No, Space", tabs: 2, key: Qt.Key_Space, downloads: 0 },
            { tag: "Tab to Yes, Space", tabs: 1, key: Qt.Key_Space, downloads: 1 },
            { tag: "Tab to Yes, Enter", tabs: 1, key: Qt.Key_Return, downloads: 1 }
        ]
    }
    function test_newDataDialogTab(d) {
        createWindow()
        cloudRecorder.announceNewData(2)
        var dlg = find("newDataDialog")
        tryCompare(dlg, "opened", true)
        for (var i = 0; i < d.tabs; ++i)
            keyClick(Qt.Key_Tab)
        verify((d.tabs === 1 ? find("newDataYes") : find("newDataNo")).activeFocus, "the answer has the focus")
        keyClick(d.key)
        if (d.downloads) {
            tryCompare(find("newDataOutcome"), "visible", true)
            keyClick(Qt.Key_Escape)
        }
        tryCompare(dlg, "visible", false)
        compare(cloudRecorder.count("asyncCheckForData"), d.downloads)
    }

    function test_noUpdateNoPopup() {
        createWindow()
        cloudRecorder.announceVersion([false])
        wait(50)
        verify(!find("updatePopup").visible)
    }

    function test_releaseNotesOnceAfterAnUpdate() {
        localSettings.setValue("lastlaunchversion", "4.0.0")
        createWindow()
        cloudRecorder.announceVersion([false])
        compare(localSettings.value("lastlaunchversion"), Utils.getVersion())
        verify(find("updateNotifyLoader").active, "release notes asked for")
        find("updateNotifyLoader").active = false
        cloudRecorder.announceVersion([false])
        verify(!find("updateNotifyLoader").active, "only once")
    }

    function test_homeButtonsColumns_data() {
        return [
            { tag: "narrow", width: 560, columns: 1 },
            { tag: "wide", width: 1024, columns: 3 }
        ]
    }
    function test_homeButtonsColumns(d) {
        createWindow()
        win.width = d.width
        tryCompare(find("homePage"), "width", d.width)
        compare(find("homeButtons").columns, d.columns)
        var a = find("newOrderButton"), b = find("viewOrdersButton")
        waitForRendering(find("homePage"))
        if (d.columns === 1) {
            compare(a.x, b.x)
            verify(b.y >= a.y + a.height + 20)
        } else {
            compare(a.y, b.y)
            verify(b.x >= a.x + a.width + 20)
        }
        verify(a.width >= 190 && a.height >= 40)
    }

    function test_links_data() {
        return [
            { tag: "support portal", link: "supportPortalLink", settings: {}, url: "https://support.velamobile.app" },
            { tag: "contact us", link: "contactUsLink", settings: {}, url: "https://support.velamobile.app/support/tickets/new" },
            { tag: "help desk set", link: "contactUsLink", settings: { helpdesk_s: "https://help.example.org" },
              url: "https://help.example.org/support/tickets/new" },
            { tag: "partner site", link: "partnerSiteButton", settings: { cuo_b: true, cuo_s: "https://partner.example.org/" },
              url: "https://partner.example.org/" },
            { tag: "partner site not a web address", link: "partnerSiteButton",
              settings: { cuo_b: true, cuo_s: "file:///etc/passwd" }, url: "" }
        ]
    }
    function test_links(d) {
        for (var k in d.settings)
            localSettings.setValue(k, d.settings[k])
        createWindow()
        if (d.url === "")
            ignoreWarning(/not opened, not a web address/)
        click(d.link)
        compare(urlRecorder.urls, d.url === "" ? [] : [d.url])
    }

    function test_partnerButtonFollowsSetting() {
        createWindow()
        verify(!find("partnerSiteButton").visible)
        localSettings.setValue("cuo_b", true)
        homeAgain()
        verify(find("partnerSiteButton").visible)
    }

    function test_logsOpenTheNewestLog() {
        if (typeof _myOrder.recentLogFile !== "function")
            skip("the order object has no recentLogFile yet")
        createWindow()
        click("logsLink")
        compare(state(), "WebPage")
        var view = find("webViewPage")
        var path = _myOrder.recentLogFile()
        if (path.charAt(0) === "<")
            compare(view.loadedHtml, path)
        else
            compare(String(view.url), "file://" + path)
        click("homeButton")
        compare(String(view.url), "about:blank")
        localSettings.setValue("showlogs_b", false)
        homeAgain()
        verify(!find("logsLink").visible)
    }
}
