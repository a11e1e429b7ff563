import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Pictures of the real window, for a person to look at, at its usual size
// and narrow: a first start without a network, Home with the window's
// dialogs, the laser-measure popup, the settings page with its dialogs and
// a log file in the web page state. They are kept in the build folder
// (screenshots/).
WindowCase {
    name: "Screens"

    function initTestCase() {
        accountWindow()
    }

    // The window of a device with an account and downloaded data.
    function accountWindow() {
        freshSettings(true)
        localSettings.setValue("busem_s", "orders@example.com")
        localSettings.setValue("catalogues_sl", ["Local", "Acme EDI"])
        localSettings.setValue("VelaCfg", new Date(Date.UTC(2026, 2, 1, 8, 30)))
        localSettings.setValue("V3VelaData", new Date(Date.UTC(2026, 2, 1, 8, 31)))
        localSettings.setValue("Acme EDI_adj", new Date(Date.UTC(2026, 1, 20, 14, 0)))
        localSettings.setValue("cuo_b", true)
        cloudRecorder.answer("restoreOrdersCheck", "Last backup: 01-03-2026 08:45")
        createWindow()
        win.width = 1024
        win.height = 600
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

    // A first start: no account yet and no version launched before, so
    // the settings page with the release notes over it; without a network
    // the notes cannot be fetched.
    function test_0_firstStartWithoutNetwork() {
        destroyWindow()
        freshSettings(false)
        localSettings.remove("lastlaunchversion")
        // A name that never resolves: the fetch fails as it does offline.
        localSettings.setValue("installerWebUrl_s", "https://vela-installer.invalid/")
        createWindow()
        atWidth(widths[0])
        compare(state(), "SettingsState")
        cloudRecorder.announceVersion([false])
        var loader = find("updateNotifyLoader")
        tryVerify(function () { return loader.item && loader.item.opened }, 5000, "release notes shown")
        var view = find("updateNotifyView")
        // Our own page says what happened, not the web engine's.
        tryCompare(loader.item, "unavailable", true, 20000)
        tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "load finished")
        picture("first-start-offline")
        atWidth(widths[1])
        picture("first-start-offline" + widths[1].suffix)
        atWidth(widths[0])
        click("updateNotifyClose")
        tryCompare(loader, "active", false)

        // An announcement that could not be fetched is shown again next time.
        localSettings.setValue("announce", true)
        win.openReleaseNotes()
        tryVerify(function () { return loader.item && loader.item.opened }, 5000, "announcement shown")
        compare(findIn(loader.item, "updateNotifyTitle").text, "Vela Mobile Announcement")
        tryCompare(loader.item, "unavailable", true, 20000)
        mouseClick(findIn(loader.item, "updateNotifyClose"))
        tryCompare(loader, "active", false)
        verify(localSettings.contains("announce"), "kept for next time")
        localSettings.remove("announce")
        localSettings.remove("installerWebUrl_s")
        destroyWindow()
        accountWindow()
    }

    // The window's usual size, then a narrow one (a tablet held upright, a
    // window beside another).
    readonly property var widths: [ { width: 1024, suffix: "" }, { width: 560, suffix: "-narrow" } ]

    function atWidth(w) {
        win.width = w.width
        win.height = 600
        tryCompare(win.contentItem, "width", w.width)
    }

    function test_1_home() {
        compare(state(), "Home")
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            tryCompare(find("homeButtons"), "columns", widths[i].width < 600 ? 1 : 3)
            picture("home" + widths[i].suffix)
        }
    }

    function test_1_homeWithNewData() {
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            cloudRecorder.announceNewData(3)
            tryCompare(find("newDataDialog"), "opened", true)
            picture("home-newdata" + widths[i].suffix)
            // The download under way, then its outcome: the answer beside
            // Yes keeps its size as its text changes.
            var dialog = find("newDataDialog")
            dialog.phase = 1
            picture("home-newdata-downloading" + widths[i].suffix)
            dialog.outcome = "Download complete!"
            dialog.success = true
            dialog.phase = 2
            picture("home-newdata-done" + widths[i].suffix)
            dialog.outcome = "Failed to download the product data file: the connection to the server was closed before the whole file arrived."
            dialog.success = false
            picture("home-newdata-failed" + widths[i].suffix)
            compare(find("newDataNo").width, find("newDataYes").width)
            mouseClick(find("newDataNo"))
            tryCompare(find("newDataDialog"), "visible", false)
        }
    }

    function test_1_updateOffer() {
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            cloudRecorder.announceVersion([true, false, "A new version (4.2.0) is available.\nYou are currently using version (4.1.4).\nYou have 5 days left with this version.\nPlease update now."])
            tryCompare(find("updatePopup"), "opened", true)
            picture("update-offer" + widths[i].suffix)
            mouseClick(find("laterButton"))
            tryCompare(find("updatePopup"), "visible", false)
        }
    }

    function test_1_errorMessage() {
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            find("errorPopup").show("The order could not be saved.\nIt is still open: check that the data folder can be written to, then try again.")
            tryCompare(find("errorPopup"), "opened", true)
            picture("error-message" + widths[i].suffix)
            find("errorPopup").close()
            tryCompare(find("errorPopup"), "visible", false)
        }
    }

    // The question an import of an order already saved asks, walked with
    // Tab: the keyboard goes round its choices and buttons and never to
    // the page behind it.
    function test_1_importQuestion() {
        var dlg = find("importOrderDialog")
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            dlg.ask("260302-anna-1", "/tmp/260302-anna-1", 2,
                    "Order ref <b>260302-anna-1</b> is already saved on this device, in progress.")
            tryCompare(dlg, "opened", true)
            picture("import-question" + widths[i].suffix)
            var reached = []
            for (var k = 0; k < 6; ++k) {
                reached.push(win.activeFocusItem ? win.activeFocusItem.objectName : "")
                keyClick(Qt.Key_Tab)
            }
            compare(reached.join(", "), "openChoice, replaceChoice, copyChoice, importOrderOk, importOrderCancel, openChoice")
            keyClick(Qt.Key_Escape)
            tryCompare(dlg, "visible", false)
        }
    }

    function test_1_laserMeasurePopup() {
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            click("bluetoothButton")
            var loader = find("bluetoothLoader")
            tryVerify(function () { return loader.item && loader.item.opened }, 5000, "popup open")
            picture("laser-measure" + widths[i].suffix)
            loader.item.close()
            tryCompare(loader, "active", false)
        }
    }

    function test_2_settings() {
        // The VAT box shows on the lower half.
        localSettings.setValue("vredit_b", true)
        localSettings.setValue("vr_d", 17.5)
        atWidth(widths[0])
        click("settingsButton")
        compare(state(), "SettingsState")
        tryCompare(find("restoreResult"), "text", "Last backup: 01-03-2026 08:45")
        click("ownNumbersLink")
        typeInto("prefixField", "AB20")
        typeInto("nextNumberField", "10000")
        for (var i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            find("settingsScrollBar").position = 0
            picture("settings" + widths[i].suffix)
            // The lower half of the page, with the own numbering open.
            find("settingsScrollBar").position = 1 - find("settingsScrollBar").size
            picture("settings-lower" + widths[i].suffix)
        }
        for (i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            var dialogs = [ { link: "restoreLink", popup: "restoreConfirm", name: "settings-restore-question" },
                            { link: "sendLogsLink", popup: "sendLogsDialog", name: "settings-send-logs" },
                            { link: "quickFixesLink", popup: "quickFixPopup", name: "settings-quick-fixes" } ]
            for (var k = 0; k < dialogs.length; ++k) {
                click(dialogs[k].link)
                tryCompare(find(dialogs[k].popup), "opened", true)
                picture(dialogs[k].name + widths[i].suffix)
                find(dialogs[k].popup).close()
                tryCompare(find(dialogs[k].popup), "visible", false)
            }
        }
        atWidth(widths[0])
        click("settingsButton")
        localSettings.remove("vredit_b")
        localSettings.remove("vr_d")
    }

    function test_3_webPageWithLog() {
        atWidth(widths[0])
        var log = testTools.dataFolder() + "/logs/diag0.txt"
        var lines = ["logs init"]
        for (var i = 0; i < 40; ++i)
            lines.push("2026-03-02 09:00:" + (10 + i) + " Info: checkForDataUpdates result 0 line " + i)
        verify(testTools.writeFile(log, lines.join("\n") + "\n"))
        for (i = 0; i < widths.length; ++i) {
            atWidth(widths[i])
            win.weburl = "file://" + log
            win.mainPage.state = "WebPage"
            var view = find("webViewPage")
            tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "log loaded")
            picture("webpage-log" + widths[i].suffix)
            click("homeButton")
        }
    }
}
